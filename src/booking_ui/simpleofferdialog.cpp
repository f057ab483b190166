/*
 * Shows a form prefilled from a booking and today's date and turns its inputs into an Offer. The
 * constructor builds the rows once, and the dialog frame gets a callback that leads to
 * acceptOffer. That method reads the widgets, hands the offer to the store if there is one, then
 * emits offerSaved and closes the dialog.
 */
#include "booking_ui/simpleofferdialog.h"

#include "booking_ui/recorddialogframe.h"
#include "documents/invoicelinebuilder.h"
#include "model/datastore.h"
#include "model/documentrecords.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "ui/amountspinbox.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

SimpleOfferDialog::SimpleOfferDialog(DataStore *store, const Booking &booking, QWidget *parent)
    : RecordFormDialog(store, &booking, parent)
{
    setWindowTitle(tr("Angebot erstellen"));
    setupUi();
    setMinimumWidth(500);
}

// Booking 42 on 5 March 2025 gives "OFF-20250305-0042". Four digits are a minimum width, so 12345
// is written in full. The same booking on the same day gives the same number.
QString SimpleOfferDialog::proposedNumber(int bookingId, const QDate &today)
{
    return QStringLiteral("OFF-%1-%2")
        .arg(today.toString(QStringLiteral("yyyyMMdd")))
        .arg(bookingId, 4, 10, QLatin1Char('0'));
}

void SimpleOfferDialog::setupUi()
{
    QFormLayout *form = RecordDialogFrame::build(this, [this] { acceptOffer(); });
    const Guest *guest = m_store ? m_store->guestService().guestById(m_record.guest_id) : nullptr;
    const Room *room = m_store ? m_store->reference().roomById(m_record.room_id) : nullptr;
    const QString format = QStringLiteral("dd.MM.yyyy");
    // The four texts go into one arg call, which replaces all places in a single pass. Chained
    // calls would treat a "%2" inside a guest's name as a place to fill.
    form->addRow(QString(), new QLabel(tr("Buchung: %1\nZimmer: %2\nZeitraum: %3 - %4")
                                           .arg(guest ? guest->first_name + QLatin1Char(' ') + guest->last_name
                                                      : tr("Unbekannt"),
                                                room ? room->name : tr("Unbekannt"),
                                                m_record.start_date.toString(format),
                                                m_record.end_date.toString(format)),
                                       this));
    form->addRow(new QLabel(this));

    // Read once, so that the number and both dates agree even when midnight passes during setup.
    const QDate today = QDate::currentDate();
    m_numberEdit = new QLineEdit(proposedNumber(m_record.id, today), this);
    form->addRow(tr("Angebotsnummer:"), m_numberEdit);
    m_issueDateEdit = RecordDialogFrame::dateField(today, this);
    form->addRow(tr("Angebotsdatum:"), m_issueDateEdit);
    m_validUntilEdit = RecordDialogFrame::dateField(today.addDays(14), this);
    form->addRow(tr("Gültig bis:"), m_validUntilEdit);
    m_totalSpin = RecordDialogFrame::euroField(0.01, InvoiceLineBuilder::bookingTotal(m_store, m_record), this);
    form->addRow(tr("Gesamtbetrag:"), m_totalSpin);
    m_notesEdit = RecordDialogFrame::textField(80, this);
    form->addRow(tr("Notizen:"), m_notesEdit);
}

void SimpleOfferDialog::acceptOffer()
{
    Offer offer;
    offer.booking_id = m_record.id;
    offer.offer_number = m_numberEdit->text();
    offer.issue_date = QDateTime(m_issueDateEdit->date(), QTime(0, 0));
    offer.valid_until = QDateTime(m_validUntilEdit->date(), QTime(0, 0));
    offer.setTotalAmount(m_totalSpin->value());
    offer.notes = m_notesEdit->toPlainText();
    if (m_store)
        m_store->documents().addOffer(offer);
    // Emitted after the store has been given the offer, so a slot that reads the store runs after
    // the addition.
    emit offerSaved(offer);
    accept();
}
