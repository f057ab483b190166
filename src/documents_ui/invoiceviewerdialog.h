#pragma once

#include "documents/invoicedocumenthtml.h"
#include "documents_ui/documentviewerdialog.h"

#include <functional>

// One stored invoice as its complete document, under a line with its
// payment state; printed, saved as PDF and mailed from here. It holds
// copies of the records, taken when it opens.
class InvoiceViewerDialog : public DocumentViewerDialog<InvoiceDocumentHtml::Records>
{
    Q_OBJECT

public:
    // How "Zahlungen…" opens the payments of the invoice: that window lives
    // in an area above this one, so its user hands it in. Without one the
    // button says the function is not available.
    using PaymentsOpener = std::function<void(DataStore *store, int invoiceId, QWidget *parent)>;

    InvoiceViewerDialog(DataStore *store, int invoiceId, QWidget *parent = nullptr,
                        PaymentsOpener paymentsOpener = {});
    // An invoice not saved yet, shown as its document with only "Schließen":
    // the preview of the invoice window.
    InvoiceViewerDialog(DataStore *store, const InvoiceDocumentHtml::Records &draft, QWidget *parent = nullptr);

    // The paper page: what is printed, saved and mailed.
    QString html() const { return generateHtml(); }

    void printInvoice();
    void exportPdf();
    void sendEmail();
    void showPayments();

private:
    void setupUi();
    QString statusLine() const;

    bool m_preview = false;
    int m_invoiceId = 0;
    PaymentsOpener m_paymentsOpener;
};
