#include "booking_ui/bookingdetailwindow.h"
#include "booking_ui/stayform.h"
#include "ui/editaccess.h"
#include "ui/recordwatch.h"

#include "booking_ui/guestchooser.h"
#include "ui/messageprompt.h"
#include "model/recordtextlimits.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimeEdit>

#include <cmath>

QString BookingDetailWindow::formProblem() const
{
    const Booking stay = m_stay->applied(m_booking);
    if (stay.end_date <= stay.start_date)
        return tr("Die Abreise muss nach der Anreise liegen.");
    const int roomId = stay.room_id;
    if (roomId <= 0 || (m_store && !m_store->reference().roomById(roomId)))
        return tr("Bitte eine Mieteinheit auswählen.");
    return RecordTextLimits::firstTooLong(formBooking());
}

Booking BookingDetailWindow::formBooking() const
{
    Booking form = m_stay->applied(m_booking);
    form.currency_code = m_currencyCombo->currentData().toString();
    if (form.currency_code.isEmpty())
        form.currency_code = QStringLiteral("EUR");
    form.notes = StayPage::joinNotes(m_notesEdit->toPlainText(), m_furtherNotesEdit->toPlainText());
    if (m_vatCombo) {
        const QVariant data = m_vatCombo->currentData();
        if (data.isValid()) {
            form.vat_rate = data.toDouble();
        } else {
            QString text = m_vatCombo->currentText();
            text.remove(QLatin1Char('%')).replace(QLatin1Char(','), QLatin1Char('.'));
            form.vat_rate = text.trimmed().toDouble();
        }
    }
    return form;
}

bool BookingDetailWindow::hasEdits() const
{
    return !(formBooking() == m_formBase);
}

void BookingDetailWindow::showStateNote(const QString &text)
{
    if (!m_stateNoteLabel)
        return;
    m_stateNoteLabel->setText(text);
    m_stateNoteLabel->setVisible(!text.isEmpty());
}

bool BookingDetailWindow::saveBooking(bool automatic)
{
    if (m_watch && m_watch->isGone())
        return m_watch->mayWrite(this, automatic);
    if (!EditAccess::allowed(this, m_store, EditArea::Bookings))
        return false;
    const QString problem = formProblem();
    if (!problem.isEmpty()) {
        MessagePrompt::warning(this, tr("Speichern nicht möglich"), problem);
        return false;
    }
    if (m_watch && !m_watch->mayWrite(this, automatic))
        return false;

    const Booking form = formBooking();
    if (m_store && !m_store->bookingService().updateBooking(form)) {
        const QString why = m_store->bookingService().bookingById(form.id)
                                ? tr("Die Änderungen wurden nicht übernommen.")
                                : tr("Die Buchung ist nicht mehr vorhanden.");
        MessagePrompt::warning(this, tr("Speichern fehlgeschlagen"),
                               tr("Die Buchung konnte nicht gespeichert werden.\n%1").arg(why));
        return false;
    }
    m_booking = form;
    m_stay->load(m_booking);
    m_formBase = formBooking();
    if (m_watch)
        m_watch->loaded();
    emit bookingUpdated(m_booking);
    checkOverbooking();
    return true;
}

void BookingDetailWindow::saveAndClose()
{
    if (saveBooking())
        accept();
}

void BookingDetailWindow::checkOverbooking()
{
    if (!m_overbookingLabel || !m_store)
        return;
    const Booking stay = m_stay->applied(m_booking);
    const QDateTime start = stay.start_date;
    const QDateTime end = stay.end_date;
    const int roomId = stay.room_id;
    const QVariantMap settings = m_store->settings(ModelData::BookingSettings);
    // The stay rule decides what is in the way; the per-status switches
    // only decide whether that is worth the warning.
    const int otherId = m_store->bookingService().blockingBookingId(roomId, start, end, m_booking.id);
    const Booking *other = otherId > 0 ? m_store->bookingService().bookingById(otherId) : nullptr;
    bool overbooked = false;
    if (other) {
        const QString key = bookingStatusSettingsKey(other->status);
        overbooked = key.isEmpty() || settings.value(QStringLiteral("overbooking_") + key, true).toBool();
    }
    m_overbookingLabel->setText(overbooked ? tr("Überbuchung") : QString());
    m_overbookingLabel->setVisible(overbooked);
}

void BookingDetailWindow::warnOnPriceChange(double price)
{
    if (!m_store || !m_stay)
        return;
    if (!settingOn(QStringLiteral("warn_on_price_change_tentative"), false)
        || m_booking.status != BookingStatus::Tentative || qFuzzyCompare(price, m_booking.pricePerNight()))
        return;
    MessagePrompt::information(this, tr("Preisänderung"), tr("Der Preis einer vorläufigen Buchung wurde geändert."));
}

void BookingDetailWindow::selectMainContact()
{
    if (!m_store)
        return;
    GuestChooser::Request request;
    request.store = m_store;
    request.editor = this;
    request.bookingId = m_booking.id;
    request.bookingLabel = GuestChooser::bookingLabel(m_store, m_booking);
    // The guest window may outlive this window.
    QPointer<BookingDetailWindow> self(this);
    m_services.chooseGuest(request, [self](const Guest &guest) {
        if (self)
            self->setMainContact(guest);
    });
}

void BookingDetailWindow::setMainContact(const Guest &guest)
{
    if (guest.id <= 0)
        return;
    m_booking.guest_id = guest.id;
    m_mainContactEdit->setText(QStringLiteral("%1 %2").arg(guest.first_name, guest.last_name).trimmed());
    applyContactDiscount();
}

void BookingDetailWindow::applyContactDiscount()
{
    if (!m_store || m_booking.guest_id <= 0)
        return;
    const Guest *guest = m_store->guestService().guestById(m_booking.guest_id);
    if (!guest)
        return;
    QString key;
    switch (m_booking.status) {
    case BookingStatus::Tentative: key = QStringLiteral("tentative"); break;
    case BookingStatus::Confirmed: key = QStringLiteral("confirmed"); break;
    case BookingStatus::Guaranteed: key = QStringLiteral("guaranteed"); break;
    case BookingStatus::CheckedIn: key = QStringLiteral("checked_in"); break;
    case BookingStatus::Offer: key = QStringLiteral("offer"); break;
    default: return;
    }
    if (!settingOn(QStringLiteral("discount_contact_") + key, false) || guest->discount == 0)
        return;
    if (m_discountSpin)
        m_discountSpin->setValue(guest->discount);
    updateSummary();
}
