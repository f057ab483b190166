#pragma once

#include "documents/documentprinter.h"
#include "documents/invoicedocumenthtml.h"

#include <functional>

#include <QDialog>

#include <memory>

class DataStore;
class QLabel;
class QTextEdit;

// One stored invoice as its complete document, under a line with its
// payment state; printed, saved as PDF and mailed from here. It holds
// copies of the records, taken when it opens.
class InvoiceViewerDialog : public QDialog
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
    ~InvoiceViewerDialog() override;

    QString html() const;
    // The paper page: light colours, whatever the theme; what is printed,
    // saved and mailed.
    QString generateHtml() const;
    // The page as the view shows it, in the window theme's colours.
    QString screenHtml() const;

    void printInvoice();
    void exportPdf();
    void sendEmail();
    void showPayments();

private:
    void setupUi();
    void loadInvoice();
    QString statusLine() const;
    bool m_preview = false;

    DataStore *m_store = nullptr;
    int m_invoiceId = 0;
    PaymentsOpener m_paymentsOpener;
    InvoiceDocumentHtml::Records m_records;
    std::unique_ptr<DocumentPrinter> m_printer;
    QLabel *m_status = nullptr;
    QTextEdit *m_view = nullptr;
};
