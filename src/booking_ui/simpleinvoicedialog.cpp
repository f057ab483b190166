/*
 * Creates a simple invoice or down payment invoice for a booking. The form proposes dates and the
 * booking's price; on OK acceptInvoice checks the edit right, builds the invoice with its
 * positions, adds it to the store under a number and then emits it. The order matters, since the
 * positions take their amounts from the invoice total and the signal carries the id the store
 * gave.
 */
#include "booking_ui/simpleinvoicedialog.h"
#include "ui/editaccess.h"

#include "booking_ui/recorddialogframe.h"
#include "documents/invoicelinebuilder.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "model/invoicevat.h"
#include "model/referencedata.h"
#include "ui/amountspinbox.h"

#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QTextEdit>

SimpleInvoiceDialog::SimpleInvoiceDialog(DataStore *store, const Booking &booking, bool isDownPayment,
                                         QWidget *parent)
    : RecordFormDialog(store, &booking, parent)
    , m_isDownPayment(isDownPayment)
{
    setWindowTitle(isDownPayment ? tr("Anzahlungsrechnung erstellen") : tr("Rechnung erstellen"));
    setupUi();
}

void SimpleInvoiceDialog::setupUi()
{
    QFormLayout *form = RecordDialogFrame::build(this, [this] { acceptInvoice(); });
    const QDate today = QDate::currentDate();
    m_issueDateEdit = RecordDialogFrame::dateField(today, this);
    form->addRow(tr("Ausstellungsdatum:"), m_issueDateEdit);
    // Proposed once from today; changing the issue date later does not move it.
    m_dueDateEdit = RecordDialogFrame::dateField(today.addDays(14), this);
    form->addRow(tr("Fälligkeitsdatum:"), m_dueDateEdit);
    // The minimum of one cent rules out a zero invoice, so a booking priced at 0 starts at 0.01.
    m_totalSpin = RecordDialogFrame::euroField(0.01, m_record.totalPrice(), this);
    form->addRow(tr("Gesamtbetrag:"), m_totalSpin);
    m_notesEdit = RecordDialogFrame::textField(100, this);
    form->addRow(tr("Notizen:"), m_notesEdit);
}

void SimpleInvoiceDialog::acceptInvoice()
{
    // A refusal leaves the dialog open with the entries kept, before anything is built or stored.
    if (!EditAccess::allowed(this, m_store, EditArea::Invoices))
        return;
    Invoice invoice;
    invoice.booking_id = m_record.id;
    invoice.issue_date = QDateTime(m_issueDateEdit->date(), QTime(0, 0));
    invoice.due_date = QDateTime(m_dueDateEdit->date(), QTime(0, 0));
    invoice.setTotalAmount(m_totalSpin->value());
    invoice.notes = m_notesEdit->toPlainText();
    invoice.is_down_payment = m_isDownPayment;

    const Room *room = m_store ? m_store->reference().roomById(m_record.room_id) : nullptr;
    InvoicePosition position;
    position.label = room ? room->name : tr("Unterkunft");
    if (m_isDownPayment)
        position.label = QStringLiteral("Anzahlung");
    // One line carries the whole total, so with an amount of 1 the unit price equals it. Both are
    // copied from the invoice and not from the spin box, which keeps them equal to the total that
    // setTotalAmount stored.
    position.total_amount = invoice.total_amount;
    position.unit_price = invoice.total_amount;
    position.vat_rate = m_record.vat_rate;
    position.amount = 1;
    position.people_count = 0;
    invoice.positions = {position};
    // A down payment over items of several rates is billed per rate, in
    // the proportion of the stay's items.
    if (m_isDownPayment && m_store) {
        QList<InvoicePosition> shares =
            InvoiceVat::scaledTo(InvoiceLineBuilder::fromBooking(m_store, m_record), invoice.total_amount);
        // The shares come from the stay's items, but each is labelled as the down payment and not
        // as the item it was taken from.
        for (InvoicePosition &share : shares)
            share.label = position.label;
        // With one share or none, the single line built above stays, at the booking's own VAT
        // rate.
        if (shares.size() > 1)
            invoice.positions = shares;
    }

    if (m_store) {
        // With a store, the invoice is already saved when the signal goes out, so a receiver must
        // not add it again.
        invoice.id = m_store->invoicing().addNumberedInvoice(invoice);
    }
    emit invoiceSaved(invoice);
    accept();
}
