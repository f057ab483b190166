#pragma once

#include "documents/invoicedocumenthtml.h"
#include "documents_ui/mailprogram.h"
#include "model/booking.h"
#include "model/documents.h"

#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>

class DataStore;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTextEdit;
class QLabel;
class RecordWatch;

// The window in which an invoice for one booking is put together: the
// booking's open items are moved into the items to invoice, the payment
// data and the texts are set, and the invoice is saved and numbered or
// printed, exported and mailed. Created for one use and run modally.
class InvoiceDialog : public QDialog
{
    Q_OBJECT

public:
    InvoiceDialog(DataStore *store, const Booking &booking, QWidget *parent = nullptr,
                  Invoice *invoice = nullptr, bool downPayment = false);
    ~InvoiceDialog() override;

    // Where this window hands a "mailto:" link; tests put their own in.
    // An empty opener brings the desktop's mail program back.
    void setMailOpener(MailProgram::Opener opener) { m_mailOpener = std::move(opener); }

    // The link for the mail program: the address as it is, subject and text
    // percent-encoded as UTF-8. Empty when the address is not a plain one.
    static QUrl mailtoUrl(const QString &address, const QString &subject, const QString &body);

    QMenu *createActionMenu();

    // The invoice being written as it stands, with the number it would get.
    Invoice draftInvoice() const;
    // The whole document of that invoice, as the viewer renders it.
    QString documentHtml() const;

signals:
    void invoiceSaved(const Invoice &invoice);

public slots:
    void saveInvoice();
    void previewInvoice();
    void printInvoice();
    void createPdf();
    void createEmail();
    void createEmailWithPdf();
    void toggleAllOpenItems(Qt::CheckState state);
    void toggleAllSelectedItems(Qt::CheckState state);
    void moveItemsToSelected();
    void moveItemsFromSelected();
    void updateSelectedTotal();

private:
    void setupUi();
    QWidget *createServicesTab();
    QWidget *createTextsTab();
    QWidget *createOptionsTab();
    void loadOpenItems();
    void loadInvoice();
    // The lines the invoice would bill; alreadyInvoiced when nothing is
    // picked and the booking's invoices cover it.
    QList<InvoicePosition> composeLines(bool *alreadyInvoiced) const;
    double fallbackTotal() const;
    Invoice buildRecord(const QList<InvoicePosition> &lines) const;
    InvoiceDocumentHtml::Records documentRecords() const;
    // The edited invoice as the form would store it.
    Invoice formRecord() const;
    void followStoredInvoice();

    DataStore *m_store = nullptr;
    MailProgram::Opener m_mailOpener;
    Booking m_booking;
    Invoice *m_invoice = nullptr;
    bool m_editing = false;
    bool m_downPayment = false;

    QComboBox *m_recipientCombo = nullptr;
    QLineEdit *m_debtorEdit = nullptr;
    QTableWidget *m_openItems = nullptr;
    QTableWidget *m_openDownPayments = nullptr;
    QTableWidget *m_selectedItems = nullptr;
    QTableWidget *m_selectedDownPayments = nullptr;
    QLineEdit *m_openTotal = nullptr;
    QLineEdit *m_selectedTotal = nullptr;
    QComboBox *m_paymentMethod = nullptr;
    QDateEdit *m_issueDate = nullptr;
    QRadioButton *m_zeroDays = nullptr;
    QDateEdit *m_dueDate = nullptr;
    QCheckBox *m_paid = nullptr;
    QDateEdit *m_paidDate = nullptr;
    // The paid state an edited invoice was shown with; stored again only
    // when the user changes it.
    bool m_shownPaid = false;
    QDate m_shownPaidDate;
    QComboBox *m_templateCombo = nullptr;
    QLineEdit *m_salutation = nullptr;
    QTextEdit *m_introText = nullptr;
    QTextEdit *m_closingText = nullptr;
    QPushButton *m_actionButton = nullptr;
    QLabel *m_stateNote = nullptr;
    // While editing: the form as loaded, and the stored invoice followed.
    Invoice m_formBase;
    RecordWatch *m_watch = nullptr;
};

// The same window for a down-payment invoice of 30 %.
class DownPaymentInvoiceDialog : public InvoiceDialog
{
public:
    DownPaymentInvoiceDialog(DataStore *store, const Booking &booking, QWidget *parent = nullptr,
                             Invoice *invoice = nullptr)
        : InvoiceDialog(store, booking, parent, invoice, true)
    {
    }
};
