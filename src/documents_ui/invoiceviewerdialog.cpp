/*
 * Shows an invoice document in the shared viewer frame, either loaded from the store by id or
 * handed in as an unsaved draft. The draft constructor sets m_preview, which leaves out the status
 * line and every button but the closing one. The actions work on m_records, the copy taken on
 * opening; showPayments alone reads the invoice again and replaces it. Mailing renders the page to
 * a PDF in a temporary folder, asks the user and then sends it.
 */
#include "documents_ui/invoiceviewerdialog.h"
#include "documents/documentfilename.h"

#include "documents/currencyformat.h"
#include "documents_ui/documentprintdialogs.h"
#include "documents_ui/documentviewerframe.h"
#include "documents_ui/mailsending.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "documents/invoicestatus.h"
#include "ui/bankdetailscheck.h"
#include "ui/iconfont.h"
#include "ui/messageprompt.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QVBoxLayout>


InvoiceViewerDialog::InvoiceViewerDialog(DataStore *store, int invoiceId, QWidget *parent,
                                         PaymentsOpener paymentsOpener)
    : DocumentViewerDialog(store, InvoiceDocumentHtml::load(store, invoiceId), parent)
    , m_invoiceId(invoiceId)
    , m_paymentsOpener(std::move(paymentsOpener))
{
    // The invoice is optional, as the id may match none in the store. The title then gets an empty
    // number and showPage is told that there is nothing to show.
    setDocumentTitle(QStringLiteral("Rechnung"), m_records.invoice ? m_records.invoice->invoice_number : QString());
    setupUi();
    showPage(m_records.invoice.has_value(), QStringLiteral("Rechnung"));
}

// m_invoiceId stays 0 here, since a draft has no stored record to look up.
InvoiceViewerDialog::InvoiceViewerDialog(DataStore *store, const InvoiceDocumentHtml::Records &draft, QWidget *parent)
    : DocumentViewerDialog(store, draft, parent)
    , m_preview(true)
{
    setWindowTitle(QStringLiteral("Rechnungsvorschau"));
    setupUi();
    showPage(m_records.invoice.has_value(), QStringLiteral("Rechnung"));
}

void InvoiceViewerDialog::setupUi()
{
    QHBoxLayout *buttons = buildFrame();
    // statusLine dereferences the invoice, so it may be called only when there is one.
    if (m_records.invoice && !m_preview) {
        m_status->setText(statusLine());
        m_status->setStyleSheet(QStringLiteral("padding: 8px; background-color: #2d2d30; border-radius: 4px;"));
    }
    // A preview is printed and sent from the invoice window itself.
    if (!m_preview) {
        DocumentViewerFrame::addButton(this, buttons, QStringLiteral("Drucken"), &InvoiceViewerDialog::printInvoice);
        DocumentViewerFrame::addButton(this, buttons, QStringLiteral("PDF Export"), &InvoiceViewerDialog::exportPdf);
        DocumentViewerFrame::addButton(this, buttons, QStringLiteral("E-Mail senden"), &InvoiceViewerDialog::sendEmail);
        DocumentViewerFrame::addButton(this, buttons, QStringLiteral("Zahlungen…"), &InvoiceViewerDialog::showPayments);
    }
    DocumentViewerFrame::addCloseButton(this, buttons);
}

// Requires m_records.invoice to be set; both callers make sure of it.
QString InvoiceViewerDialog::statusLine() const
{
    const Invoice &invoice = *m_records.invoice;
    // Without a store the account is worked out from the invoice alone.
    const InvoiceAccount account = m_store ? m_store->invoicing().account(invoice) : InvoiceAccount(invoice);
    const QString glyph = IconFont::html(account.isPaid() ? IconFont::Icon::Check : IconFont::Icon::Warning);
    // The label shows HTML, so the status text is escaped, while the glyph is markup already and
    // must not be. All three values go into one arg call, so a percent sign in one of them is not
    // taken for a placeholder.
    return QStringLiteral("<b>Status:</b> <span style='color: %1;'>%2%3</span>")
        .arg(InvoiceStatus::color(account).name(), glyph + QStringLiteral("  "),
             InvoiceStatus::text(account, CurrencyFormat::fromDataStore(m_store)).toHtmlEscaped());
}

void InvoiceViewerDialog::printInvoice()
{
    printPaper(m_records.invoice);
}

void InvoiceViewerDialog::exportPdf()
{
    if (m_records.invoice)
        savePdf(generateHtml(), QStringLiteral("Rechnung"), m_records.invoice->invoice_number);
}

// Runs its checks before any rendering and writes the PDF before asking, so the user is never
// asked to confirm a mail whose attachment could not be made.
void InvoiceViewerDialog::sendEmail()
{
    if (!m_records.invoice || !m_store || !m_records.guest)
        return;
    // Read once and used for both the check and the sending, so both see the same settings.
    const QVariantMap settings = m_store->settings(ModelData::EmailSettings);
    if (!MailSending::isConfigured(settings)) {
        MessagePrompt::warning(this, QStringLiteral("SMTP nicht konfiguriert"),
                               QStringLiteral("Bitte konfigurieren Sie zuerst die E-Mail-Einstellungen unter "
                                              "Einstellungen > E-Mail."));
        return;
    }
    const Guest &guest = *m_records.guest;
    if (guest.email.isEmpty()) {
        MessagePrompt::warning(this, QStringLiteral("Keine E-Mail-Adresse"),
                               QStringLiteral("Der Gast hat keine E-Mail-Adresse hinterlegt."));
        return;
    }
    // A refusal ends the sending without a further message.
    if (!BankDetailsCheck::confirmMissing(this, m_store))
        return;
    const QString document = generateHtml();
    if (document.isEmpty()) {
        MessagePrompt::warning(this, QStringLiteral("Fehler"), QStringLiteral("Rechnung konnte nicht generiert werden."));
        return;
    }
    // A folder only this user can read, gone with everything in it when
    // the send is over.
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("quelmont-mail-XXXXXX")));
    const Invoice &invoice = *m_records.invoice;
    // The invoice number is free text, so it passes through safePart before it becomes part of a
    // path. The time stamp for 5 March 2025, 14:07:09 is 20250305_140709.
    const QString path = folder.filePath(
        QStringLiteral("Rechnung_%1_%2.pdf")
            .arg(DocumentFileName::safePart(invoice.invoice_number),
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"))));
    QString error;
    // The folder is tested first, so nothing is written when it could not be created.
    if (!folder.isValid() || !m_printer.writePdf(document, path, &error)) {
        MessagePrompt::warning(this, QStringLiteral("Fehler"), QStringLiteral("Rechnung konnte nicht generiert werden."));
        return;
    }
    const QString subject = QStringLiteral("Ihre Rechnung %1").arg(invoice.invoice_number);
    const QString body = MailSending::guestMailBody(&guest, m_store->settings(ModelData::SenderSettings),
                                                    QStringLiteral("anbei finden Sie Ihre Rechnung."));
    // Any answer but Yes leaves here, and the folder's destructor removes the PDF.
    if (MessagePrompt::question(this, QStringLiteral("Rechnung per E-Mail senden"),
                                QStringLiteral("Rechnung %1 an %2 senden?").arg(invoice.invoice_number, guest.email),
                                QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;
    // The attachment is passed as a path, so the folder has to live until this call returns.
    // Moving the sending to the background would need the folder to be kept longer.
    if (MailSending::send(settings, guest.email, subject, body, path, &error))
        MessagePrompt::information(this, QStringLiteral("Erfolg"),
                                   QStringLiteral("Rechnung wurde erfolgreich an %1 gesendet.").arg(guest.email));
    else
        MessagePrompt::critical(this, QStringLiteral("Fehler beim Senden"),
                                QStringLiteral("E-Mail konnte nicht gesendet werden:\n%1").arg(error));
}

void InvoiceViewerDialog::showPayments()
{
    if (!m_store || !m_records.invoice)
        return;
    if (m_paymentsOpener)
        m_paymentsOpener(m_store, m_invoiceId, this);
    else
        MessagePrompt::information(this, QStringLiteral("Info"),
                                   QStringLiteral("Diese Funktion ist noch nicht verfügbar."));
    // Read again because payments may have been changed in the opened window. This runs as soon as
    // the opener returns, so the opener has to block until its window closes for the line to show
    // the new state.
    const Invoice *current = m_store->invoicing().invoiceById(m_invoiceId);
    if (!current) {
        // The invoice is gone from the store. With the copy cleared, exportPdf, sendEmail and this
        // method return at once from now on.
        m_records.invoice.reset();
        return;
    }
    // Copied by value, so m_records does not depend on how long the store's pointer stays valid.
    m_records.invoice = *current;
    m_status->setText(statusLine());
}
