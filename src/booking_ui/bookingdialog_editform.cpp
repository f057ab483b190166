// The compact form of an existing booking: guest lines, stay details, the
// nights and the total, loading and resetting.

#include "booking_ui/bookingdialog.h"
#include "booking_ui/guestlines.h"
#include "booking_ui/stayform.h"

#include "ui/messageprompt.h"
#include "documents/currencyformat.h"
#include "foundation/money.h"
#include "model/bookingaccount.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "ui/amountspinbox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>


QWidget *BookingDialog::createEditForm()
{
    auto *page = new QWidget(generalTab);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);

    headerLabel = new QLabel(page);
    layout->addWidget(headerLabel);

    // The guest lines are built once; a chosen guest changes their texts
    // only, so the rows below never move.
    guestInfoBox = new QGroupBox(tr("Gast-Informationen"), page);
    auto *guestForm = new QFormLayout(guestInfoBox);
    const char *captions[] = {QT_TR_NOOP("Name:"), QT_TR_NOOP("E-Mail:"), QT_TR_NOOP("Telefon:"),
                              QT_TR_NOOP("Adresse:")};
    for (int line = 0; line < 4; ++line) {
        guestLineLabels[line] = new QLabel(guestInfoBox);
        guestForm->addRow(tr(captions[line]), guestLineLabels[line]);
    }
    const Guest *guest = dataStore ? std::as_const(*dataStore).guestService().guestById(booking.guest_id) : nullptr;
    if (!guest) {
        // A stay without a guest (one drawn on the calendar, say) gets its
        // guest here; the choice is stored with Save.
        chooseGuestButton = new QPushButton(guestInfoBox);
        chooseGuestButton->setObjectName(QStringLiteral("chooseGuestButton"));
        connect(chooseGuestButton, &QPushButton::clicked, this, &BookingDialog::addNewGuest);
        guestForm->addRow(chooseGuestButton);
    }
    fillGuestInfo(guest);
    layout->addWidget(guestInfoBox);

    auto *detailsBox = new QGroupBox(tr("Buchungsdetails"), page);
    auto *details = new QVBoxLayout(detailsBox);
    stayForm = new StayForm(dataStore, detailsBox);
    details->addWidget(stayForm);
    layout->addWidget(detailsBox);
    layout->addStretch();
    // Found by name where the members are out of reach (the main window's tests).
    stayForm->arrivalEdit()->setObjectName(QStringLiteral("editArrivalDate"));
    stayForm->departureEdit()->setObjectName(QStringLiteral("editDepartureDate"));
    stayForm->priceEdit()->setObjectName(QStringLiteral("editPricePerNight"));

    connect(stayForm, &StayForm::valuesChanged, this, &BookingDialog::followStay);
    return page;
}

void BookingDialog::followStay()
{
    if (!stayForm)
        return;
    // The working copy follows the form, so that the services page, the
    // price rule and the payment form see the stay as it now stands.
    const qint64 pricedBefore = booking.price_per_night;
    booking = stayForm->applied(booking);
    // A typed price is the new base of the price rule.
    if (booking.price_per_night != pricedBefore)
        priceBaseCents = booking.price_per_night;
    stayForm->setBaseBooking(booking);
    refreshServicesTable();
}

void BookingDialog::fillGuestInfo(const Guest *guest)
{
    if (!guestLineLabels[0])
        return;
    const QString texts[] = {
        guest ? guest->first_name + QLatin1Char(' ') + guest->last_name
              : tr("Dieser Buchung ist noch kein Gast zugeordnet."),
        guest ? GuestLines::orDash(guest->email) : GuestLines::orDash(QString()),
        guest ? GuestLines::orDash(guest->phone) : GuestLines::orDash(QString()),
        guest ? GuestLines::addressLine(*guest) : GuestLines::orDash(QString()),
    };
    for (int line = 0; line < 4; ++line)
        guestLineLabels[line]->setText(texts[line]);
    if (chooseGuestButton)
        chooseGuestButton->setText(guest ? tr("Anderen Gast wählen...") : tr("Gast auswählen..."));
}

QString BookingDialog::editTitle() const
{
    const Room *room = dataStore ? std::as_const(*dataStore).reference().roomById(booking.room_id) : nullptr;
    const Guest *guest = mainGuest.id > 0 ? &mainGuest : nullptr;
    if (!guest && dataStore)
        guest = dataStore->guestService().guestById(booking.guest_id);
    return QStringLiteral("Nr. %1 / %2 / %3 / TSE Status - TSE nicht verfügbar")
        .arg(booking.group_id > 0 ? booking.group_id : booking.id)
        .arg(room ? room->name : tr("Nicht zugewiesen"),
             guest ? guest->first_name + QLatin1Char(' ') + guest->last_name : tr("Unbekannt"));
}

void BookingDialog::loadBooking()
{
    if (!editMode)
        return;
    if (dataStore && booking.vat_rate <= 0)
        booking.vat_rate = dataStore->reference().vatRateForBooking(booking);

    const Guest *guest = dataStore ? std::as_const(*dataStore).guestService().guestById(booking.guest_id) : nullptr;
    if (guest)
        mainGuest = *guest;
    const QString title = editTitle();
    if (headerLabel)
        headerLabel->setText(title);
    setWindowTitle(title);

    // A booking that has no price yet (made on the calendar or in the new
    // form) takes the room type's rate for its stay here.
    if (dataStore)
        booking = dataStore->reference().pricedStay(booking);
    priceBaseCents = booking.price_per_night;
    formBaseline = booking;
    if (stayForm) {
        stayForm->load(booking);
        // The inputs' limits must not change what was loaded beyond what they show.
        booking.adults = stayForm->values().adults;
        booking.children = stayForm->values().children;
        formBaseline = booking;
    }
    refreshServicesTable();
    leaveBaseline = formBooking();
    // A guest chosen before a reset is still not stored.
    leaveBaseline.guest_id = guest ? guest->id : 0;
}

void BookingDialog::resetForm()
{
    if (!editMode)
        return;
    if (MessagePrompt::question(this, tr("Zurücksetzen"), tr("Möchten Sie alle Änderungen verwerfen?"))
        != QMessageBox::Yes)
        return;
    // The working copy follows the form's stay inputs as they change; what
    // the services page set on it (price unit, VAT, city tax, discount)
    // stays.
    booking.room_id = formBaseline.room_id;
    booking.start_date = formBaseline.start_date;
    booking.end_date = formBaseline.end_date;
    booking.adults = formBaseline.adults;
    booking.children = formBaseline.children;
    booking.price_per_night = formBaseline.price_per_night;
    booking.night_prices = formBaseline.night_prices;
    booking.status = formBaseline.status;
    booking.check_in_time = formBaseline.check_in_time;
    booking.check_out_time = formBaseline.check_out_time;
    loadBooking();
}
