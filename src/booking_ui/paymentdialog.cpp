#include "booking_ui/paymentdialog.h"
#include "ui/editaccess.h"

#include "booking_ui/recorddialogframe.h"
#include "documents/currencyformat.h"
#include "model/bookingaccount.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/bookingrecords.h"
#include "model/guestservice.h"
#include "ui/paymentform.h"

#include <QFormLayout>
#include <QLabel>

PaymentDialog::PaymentDialog(DataStore *store, const Booking *booking, QWidget *parent)
    : RecordFormDialog(store, booking, parent)
{
    setWindowTitle(tr("Zahlung hinzufügen"));
    QFormLayout *form = RecordDialogFrame::build(this, [this] { acceptPayment(); });

    const Guest *guest = m_store ? m_store->guestService().guestById(m_record.guest_id) : nullptr;
    // What the booking costs in full: the stay, its extra services and the
    // city tax its invoices bill; paid counts its invoices' payments too.
    const BookingAmounts amounts = m_store ? BookingAccount::amounts(*m_store, m_record) : BookingAmounts{};
    const double total = m_store ? amounts.total : m_record.totalPrice();
    const double paid = amounts.paid;
    const CurrencyFormat money = CurrencyFormat::fromDataStore(m_store);
    form->addRow(new QLabel(tr("Buchung: %1\nGesamtbetrag: %2\nBereits gezahlt: %3")
                                .arg(guest ? guestDisplayName(*guest) : tr("Unbekannt"), money.format(total),
                                     money.format(paid)),
                            this));
    form->addRow(new QLabel(this));

    // What is open is proposed; more is taken as typed, as a credit. A
    // paid-up booking offers 0,00 €, which is refused.
    m_form = new PaymentForm(m_store, this);
    m_form->setDateLabel(tr("Zahlungsdatum:"));
    m_form->setOpenAmount(amounts.open());
    form->addRow(m_form);
}

void PaymentDialog::acceptPayment()
{
    if (!EditAccess::allowed(this, m_store, EditArea::Payments) || !m_form->mayStore())
        return;
    Payment payment = m_form->bookingPayment(m_record.id);
    if (m_store)
        payment.id = m_store->records().addPayment(payment);
    emit paymentSaved(payment);
    accept();
}
