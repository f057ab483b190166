// The compact form of an existing booking: guest lines, stay details, the
// nights and the total, loading and resetting.

#include "booking/bookingdialog.h"
#include "booking/guestlines.h"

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

namespace {

// Starting upper limit of the price input, in euros. It is no hard cap, since showPriceInForm
// raises it when a dearer price has to be shown.
constexpr double kUsualPriceMaximum = 10000.0;

// Selects the entry whose item data equals value. findData gives -1 when there is none, and the
// combo then keeps its current entry, so a caller that must show the value has to add it first.
void selectData(QComboBox *combo, int value)
{
    const int index = combo->findData(value);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

// Keeps the time of day of a stamp while its day moves.
QDateTime onDay(const QDateTime &stamp, const QDate &day)
{
    // A stamp of 3 May 14:00 moved to 5 May becomes 5 May 14:00. An invalid stamp has no time to
    // keep and starts at midnight.
    return QDateTime(day, stamp.isValid() ? stamp.time() : QTime(0, 0));
}

} // namespace

// Builds the page and wires it, but leaves the stay's values to loadBooking. The connections come
// last, after the rooms are filled in and the ranges set, because both can change an input's value
// and would otherwise write widget defaults into booking.
QWidget *BookingDialog::createEditForm()
{
    auto *page = new QWidget(generalTab);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);

    headerLabel = new QLabel(page);
    layout->addWidget(headerLabel);

    guestInfoBox = new QGroupBox(tr("Gast-Informationen"), page);
    auto *guestForm = new QFormLayout(guestInfoBox);
    const Guest *guest = dataStore ? dataStore->guestService().guestById(booking.guest_id) : nullptr;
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
    auto *form = new QFormLayout(detailsBox);
    editRoomCombo = new QComboBox(detailsBox);
    populateRooms();
    form->addRow(tr("Zimmer:"), editRoomCombo);
    editArrivalDateEdit = new QDateEdit(detailsBox);
    editArrivalDateEdit->setCalendarPopup(true);
    editArrivalDateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    form->addRow(tr("Anreise:"), editArrivalDateEdit);
    editDepartureDateEdit = new QDateEdit(detailsBox);
    editDepartureDateEdit->setCalendarPopup(true);
    editDepartureDateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    form->addRow(tr("Abreise:"), editDepartureDateEdit);
    editCheckInTimeEdit = new QTimeEdit(QTime(0, 0), detailsBox);
    form->addRow(tr("Check-in Zeit:"), editCheckInTimeEdit);
    editCheckOutTimeEdit = new QTimeEdit(QTime(0, 0), detailsBox);
    form->addRow(tr("Check-out Zeit:"), editCheckOutTimeEdit);

    editStatusCombo = new QComboBox(detailsBox);
    const std::pair<const char *, BookingStatus> statuses[] = {
        {QT_TR_NOOP("Vorgemerkt"), BookingStatus::Tentative},
        {QT_TR_NOOP("Bestätigt"), BookingStatus::Confirmed},
        {QT_TR_NOOP("Garantiert"), BookingStatus::Guaranteed},
        {QT_TR_NOOP("Eingecheckt"), BookingStatus::CheckedIn},
        {QT_TR_NOOP("Ausgecheckt"), BookingStatus::CheckedOut},
        {QT_TR_NOOP("Storniert"), BookingStatus::Cancelled},
    };
    // The status number is stored as item data, so loadBooking can select by value whatever the
    // language or the order of the entries. QT_TR_NOOP only marks the texts; tr() translates them
    // here.
    for (const auto &entry : statuses)
        editStatusCombo->addItem(tr(entry.first), static_cast<int>(entry.second));
    form->addRow(tr("Status:"), editStatusCombo);

    adultsSpinBox = new QSpinBox(detailsBox);
    adultsSpinBox->setRange(1, 50);
    form->addRow(tr("Erwachsene:"), adultsSpinBox);
    childrenSpinBox = new QSpinBox(detailsBox);
    childrenSpinBox->setRange(0, 50);
    form->addRow(tr("Kinder:"), childrenSpinBox);
    editPricePerNightSpinBox = new AmountSpinBox(detailsBox);
    editPricePerNightSpinBox->setRange(0.0, kUsualPriceMaximum);
    editPricePerNightSpinBox->setDecimals(2);
    editPricePerNightSpinBox->setSuffix(QStringLiteral(" €"));
    form->addRow(tr("Preis pro Nacht:"), editPricePerNightSpinBox);
    editNightsLabel = new QLabel(detailsBox);
    form->addRow(tr("Nächte:"), editNightsLabel);
    editTotalPriceLabel = new QLabel(detailsBox);
    form->addRow(tr("Gesamtpreis:"), editTotalPriceLabel);
    layout->addWidget(detailsBox);
    layout->addStretch();
    // Found by name where the members are out of reach (the main window's tests).
    editArrivalDateEdit->setObjectName(QStringLiteral("editArrivalDate"));
    editDepartureDateEdit->setObjectName(QStringLiteral("editDepartureDate"));
    editPricePerNightSpinBox->setObjectName(QStringLiteral("editPricePerNight"));

    // Slots run in the order they were connected, so for dates and price the totals are computed
    // before the handlers below update booking. That is why updateEditFormTotals reads the inputs
    // themselves.
    connect(editArrivalDateEdit, &QDateEdit::dateChanged, this, &BookingDialog::updateEditFormTotals);
    connect(editDepartureDateEdit, &QDateEdit::dateChanged, this, &BookingDialog::updateEditFormTotals);
    connect(editPricePerNightSpinBox, &QDoubleSpinBox::valueChanged, this, &BookingDialog::updateEditFormTotals);

    // The working copy follows the form, so that the services page, the
    // price rule and the payment form see the stay as it now stands.
    connect(editArrivalDateEdit, &QDateEdit::dateChanged, this, [this](const QDate &day) {
        booking.start_date = onDay(booking.start_date, day);
        refreshServicesTable();
    });
    connect(editDepartureDateEdit, &QDateEdit::dateChanged, this, [this](const QDate &day) {
        booking.end_date = onDay(booking.end_date, day);
        refreshServicesTable();
    });
    connect(editRoomCombo, &QComboBox::currentIndexChanged, this, [this] {
        // With no entry selected, currentData() is an invalid variant and the room id becomes 0.
        booking.room_id = editRoomCombo->currentData().toInt();
        refreshServicesTable();
    });
    connect(editPricePerNightSpinBox, &QDoubleSpinBox::valueChanged, this, [this](double euros) {
        booking.setPricePerNight(euros);
        // Only a price that does not come from the price rule becomes the new base. If the rule's
        // own result were stored here, the next run would start from an already adjusted price.
        if (!applyingPriceRule)
            priceBaseCents = booking.price_per_night;
        refreshServicesTable();
    });
    connect(adultsSpinBox, &QSpinBox::valueChanged, this, [this](int adults) {
        booking.adults = adults;
        refreshServicesTable();
    });
    connect(childrenSpinBox, &QSpinBox::valueChanged, this, [this](int children) {
        booking.children = children;
        refreshServicesTable();
    });
    // The times are only marked as touched here, not written to booking. Both inputs start at
    // 00:00, so the flags are what tells a midnight someone entered from a stay that has no time.
    connect(editCheckInTimeEdit, &QTimeEdit::timeChanged, this, [this] { checkInTimeEdited = true; });
    connect(editCheckOutTimeEdit, &QTimeEdit::timeChanged, this, [this] { checkOutTimeEdited = true; });
    return page;
}

// Rebuilds the guest rows for the given guest, or shows a notice when guest is null and the choose
// button exists. It can be called repeatedly, since the old rows are removed first.
void BookingDialog::fillGuestInfo(const Guest *guest)
{
    auto *form = guestInfoBox ? qobject_cast<QFormLayout *>(guestInfoBox->layout()) : nullptr;
    if (!form)
        return;
    // The button stays: it may be the one whose click brought us here.
    for (int row = form->rowCount() - 1; row >= 0; --row) {
        // Rows are visited from the bottom up, so a removal does not shift those still to come.
        // removeRow also deletes the row's widgets, which is why the button's row has to be
        // skipped. Label and field rows have no spanning item and go.
        const QLayoutItem *spanning = form->itemAt(row, QFormLayout::SpanningRole);
        if (!spanning || spanning->widget() != chooseGuestButton)
            form->removeRow(row);
    }
    // Inserting from row 0 puts the new lines above the button that was kept: with a guest they
    // take rows 0 to 3 and the button moves to row 4.
    int row = 0;
    if (guest) {
        form->insertRow(row++, tr("Name:"),
                        new QLabel(guest->first_name + QLatin1Char(' ') + guest->last_name, guestInfoBox));
        form->insertRow(row++, tr("E-Mail:"), new QLabel(GuestLines::orDash(guest->email), guestInfoBox));
        form->insertRow(row++, tr("Telefon:"), new QLabel(GuestLines::orDash(guest->phone), guestInfoBox));
        form->insertRow(row++, tr("Adresse:"), new QLabel(GuestLines::addressLine(*guest), guestInfoBox));
    } else if (chooseGuestButton) {
        form->insertRow(row++, new QLabel(tr("Dieser Buchung ist noch kein Gast zugeordnet."), guestInfoBox));
    }
    if (chooseGuestButton)
        chooseGuestButton->setText(guest ? tr("Anderen Gast wählen...") : tr("Gast auswählen..."));
}

QString BookingDialog::editTitle() const
{
    const Room *room = dataStore ? dataStore->reference().roomById(booking.room_id) : nullptr;
    // mainGuest wins over the stored guest, so the title can name a guest held in the dialog
    // before the data store knows of the assignment.
    const Guest *guest = mainGuest.id > 0 ? &mainGuest : nullptr;
    if (!guest && dataStore)
        guest = dataStore->guestService().guestById(booking.guest_id);
    // A booking in a group shows the group's number: group 12 and booking 57 give "Nr. 12". The
    // two names go in through one arg() call, so a "%3" inside a room name is not taken for a
    // placeholder.
    return QStringLiteral("Nr. %1 / %2 / %3 / TSE Status - TSE nicht verfügbar")
        .arg(booking.group_id > 0 ? booking.group_id : booking.id)
        .arg(room ? room->name : tr("Nicht zugewiesen"),
             guest ? guest->first_name + QLatin1Char(' ') + guest->last_name : tr("Unbekannt"));
}

void BookingDialog::showPriceInForm(double euros)
{
    if (!editPricePerNightSpinBox)
        return;
    // The maximum must rise before the value is set, or the spin box would cut 12500 down to 10000
    // and its handler would write that lower price into booking.
    if (euros > editPricePerNightSpinBox->maximum())
        editPricePerNightSpinBox->setMaximum(euros);
    editPricePerNightSpinBox->setValue(euros);
}

// Fills gaps in booking, puts it into the inputs and records the result as the baseline for
// resetForm, which calls this again after restoring the stay.
void BookingDialog::loadBooking()
{
    if (!editMode)
        return;
    // A rate of 0 or less counts as not set and is looked up for this booking.
    if (dataStore && booking.vat_rate <= 0)
        booking.vat_rate = dataStore->reference().vatRateForBooking(booking);

    const Guest *guest = dataStore ? dataStore->guestService().guestById(booking.guest_id) : nullptr;
    // Must happen before editTitle, which prefers mainGuest.
    if (guest)
        mainGuest = *guest;
    const QString title = editTitle();
    if (headerLabel)
        headerLabel->setText(title);
    setWindowTitle(title);

    // A booking that has no price yet (made on the calendar or in the new
    // form) takes the room type's rate for its stay here.
    if (booking.price_per_night <= 0 && dataStore)
        booking.price_per_night =
            dataStore->reference().stayRateCents(booking.room_id, booking.start_date.date(), booking.end_date.date());
    // Taken once the missing VAT rate and price are filled in. The inputs below are set from this
    // copy, because their handlers change booking while the form is only half loaded.
    const Booking loaded = booking;

    // Without the inputs the load ends here: title, VAT rate and price are set, but no baseline is
    // recorded.
    if (!editRoomCombo || !editArrivalDateEdit || !editDepartureDateEdit || !editCheckInTimeEdit
        || !editCheckOutTimeEdit || !editStatusCombo || !adultsSpinBox || !childrenSpinBox
        || !editPricePerNightSpinBox)
        return;

    selectData(editRoomCombo, loaded.room_id);
    editArrivalDateEdit->setDate(loaded.start_date.date());
    editDepartureDateEdit->setDate(loaded.end_date.date());
    {
        // Loading a time is not an edit, so the inputs stay silent while they are set. The block
        // ends with this scope.
        const QSignalBlocker inBlocker(editCheckInTimeEdit);
        const QSignalBlocker outBlocker(editCheckOutTimeEdit);
        if (loaded.check_in_time.isValid())
            editCheckInTimeEdit->setTime(loaded.check_in_time);
        if (loaded.check_out_time.isValid())
            editCheckOutTimeEdit->setTime(loaded.check_out_time);
    }
    // A reset comes through here too, so marks left by earlier typing have to go.
    checkInTimeEdited = false;
    checkOutTimeEdited = false;

    // A status the list does not offer gets an entry of its own, so that
    // the save keeps it instead of the first entry.
    const int status = static_cast<int>(loaded.status);
    if (editStatusCombo->findData(status) < 0)
        editStatusCombo->addItem(bookingStatusDisplayName(loaded.status), status);
    selectData(editStatusCombo, status);

    adultsSpinBox->setValue(loaded.adults);
    childrenSpinBox->setValue(loaded.children);
    showPriceInForm(loaded.pricePerNight());

    // The form's signals wrote the values back one by one; the limits of
    // the inputs must not change what was loaded beyond what they show.
    booking = loaded;
    // The inputs limit the counts: 0 stored adults show as 1, and 60 as 50. Taking the shown
    // values keeps booking in step with the form.
    booking.adults = adultsSpinBox->value();
    booking.children = childrenSpinBox->value();
    // Set explicitly, because a spin box that already shows the price emits no signal and the base
    // would keep its old value.
    priceBaseCents = booking.price_per_night;
    // Recorded after the counts were limited, so an untouched form and its baseline agree.
    formBaseline = booking;
    updateEditFormTotals();
    refreshServicesTable();
}

// Works out nights and total from what the inputs show, on a copy, so booking itself is not
// changed. Without a data store the total is the booking's own totalPrice().
void BookingDialog::updateEditFormTotals()
{
    if (!editNightsLabel || !editTotalPriceLabel || !editArrivalDateEdit || !editDepartureDateEdit
        || !editPricePerNightSpinBox)
        return;
    const QDate arrival = editArrivalDateEdit->date();
    const QDate departure = editDepartureDateEdit->date();
    // Counts calendar days: 3 May to 6 May gives 3, the same day gives 0, and a departure before
    // the arrival gives a negative number.
    editNightsLabel->setText(QString::number(arrival.daysTo(departure)));

    Booking copy = booking;
    copy.start_date = onDay(copy.start_date, arrival);
    copy.end_date = onDay(copy.end_date, departure);
    copy.setPricePerNight(editPricePerNightSpinBox->value());
    if (adultsSpinBox && childrenSpinBox) {
        copy.adults = adultsSpinBox->value();
        copy.children = childrenSpinBox->value();
    }
    // A blank unit is priced per night, in this copy only.
    if (copy.price_unit.trimmed().isEmpty())
        copy.price_unit = QStringLiteral("pro Nacht");
    // The booking's whole total, services and discount included, as every
    // other tab and list shows it.
    editTotalPriceLabel->setText(CurrencyFormat::fromDataStore(dataStore).format(
        dataStore ? BookingAccount::total(*dataStore, copy) : copy.totalPrice()));
}

// Puts the stay values back from formBaseline after a confirmation; any answer but Yes leaves
// everything as it is.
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
    // This also undoes a price set by the price rule, and loadBooking then makes the restored
    // price the rule's base again.
    booking.price_per_night = formBaseline.price_per_night;
    // Brings the restored values into the inputs. The status is reloaded from booking as well,
    // which the connections made in createEditForm do not change.
    loadBooking();
}
