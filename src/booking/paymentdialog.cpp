/*
 * Records a payment toward a booking. The constructor copies the booking, works out what is still
 * open and offers that as the amount. OK runs acceptPayment, which checks the edit right, stores
 * the payment, announces it by signal and closes the dialog.
 */
#include "booking/paymentdialog.h"
#include "ui/editaccess.h"

#include "booking/recorddialogframe.h"
#include "documents/currencyformat.h"
#include "model/bookingaccount.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/bookingrecords.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "foundation/money.h"
#include "ui/amountspinbox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QTextEdit>

#include <algorithm>

PaymentDialog::PaymentDialog(DataStore *store, const Booking *booking, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
{
    if (booking)
        m_booking = *booking;
    setWindowTitle(tr("Zahlung hinzufügen"));
    QFormLayout *form = RecordDialogFrame::build(this, [this] { acceptPayment(); });

    const Guest *guest = m_store ? m_store->guestService().guestById(m_booking.guest_id) : nullptr;
    // What the booking costs in full: the stay and its extra services.
    const BookingAmounts amounts = m_store ? BookingAccount::amounts(*m_store, m_booking) : BookingAmounts{};
    // Without a store the extra services cannot be looked up, so the booking's own total stands
    // in.
    const double total = m_store ? amounts.total : m_booking.totalPrice();
    const double paid = amounts.paid;
    form->addRow(new QLabel(tr("Buchung: %1\nGesamtbetrag: %2\nBereits gezahlt: %3")
                                .arg(guest ? guestDisplayName(*guest) : tr("Unbekannt"),
                                     CurrencyFormat::fromDataStore(m_store).format(total), CurrencyFormat::fromDataStore(m_store).format(paid)),
                            this));
    form->addRow(new QLabel(this));

    const double open = total - paid;
    m_amountSpin = new AmountSpinBox(this);
    m_amountSpin->setDecimals(2);
    // The range comes before the value, since a spin box clamps to the range it has. With 300 in
    // total and 120 paid, 180 is offered and is the maximum; with nothing open, both limits are
    // 0.01 and so is the amount.
    m_amountSpin->setRange(0.01, std::max(open, 0.01));
    m_amountSpin->setSuffix(QStringLiteral(" €"));
    // Should the payments sum to less than zero, open exceeds the total; the offer still stops at
    // the total.
    m_amountSpin->setValue(std::min(open, total));
    form->addRow(tr("Betrag:"), m_amountSpin);

    m_dateEdit = new QDateEdit(QDate::currentDate(), this);
    m_dateEdit->setCalendarPopup(true);
    m_dateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    form->addRow(tr("Zahlungsdatum:"), m_dateEdit);

    m_methodCombo = new QComboBox(this);
    m_methodCombo->addItems({tr("Bar"), tr("Karte"), tr("Überweisung"), tr("PayPal"), tr("Andere")});
    form->addRow(tr("Zahlungsart:"), m_methodCombo);

    m_notesEdit = new QTextEdit(this);
    m_notesEdit->setMaximumHeight(80);
    form->addRow(tr("Notizen:"), m_notesEdit);
}

void PaymentDialog::acceptPayment()
{
    // A refusal leaves the dialog open with the input kept.
    if (!EditAccess::allowed(this, m_store, EditArea::Payments))
        return;
    Payment payment;
    payment.booking_id = m_booking.id;
    payment.setAmount(m_amountSpin->value());
    payment.payment_date = QDateTime(m_dateEdit->date(), QTime(0, 0));
    payment.method = m_methodCombo->currentText();
    payment.notes = m_notesEdit->toPlainText();
    if (m_store)
        payment.id = m_store->records().addPayment(payment);
    // Sent after the store has given the id and before accept, so directly connected receivers run
    // while the dialog is still open.
    emit paymentSaved(payment);
    accept();
}
