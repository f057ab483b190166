/*
 * Edits a booking's stay in a form and builds the page around it. The booking last handed in is
 * kept as a base, and the form's values are laid over a copy of it whenever a price, a total or a
 * result is needed. User input runs through the change handlers, may be priced again by the room's
 * rates, refreshes the texts and ends in valuesChanged. Values set by code go through setInputs,
 * which keeps all of that silent. The price state must be set before setInputs, because the
 * refreshed total already uses it.
 */
#include "booking_ui/stayform.h"

#include "documents/currencyformat.h"
#include "model/bookingaccount.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "model/room.h"
#include "ui/amountspinbox.h"
#include "ui/forminput.h"
#include "ui/iconfont.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimeEdit>

#include <algorithm>
#include <vector>
#include <utility>

namespace {

// Upper limit for a typed price. setInputs raises the input's maximum when a booking brings a
// higher one.
constexpr double kUsualPriceMaximum = 10000.0;

// Keeps a row's widgets at their size, left-aligned, so that a longer text
// elsewhere never moves them.
QHBoxLayout *fieldRow(std::initializer_list<QWidget *> widgets)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : widgets)
        row->addWidget(widget);
    // Takes up the spare width, which the widgets would otherwise share among themselves.
    row->addStretch();
    return row;
}

QDateEdit *dateInput(QWidget *parent, const QString &name)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(FormInput::dayFormat());
    edit->setMinimumWidth(120);
    return edit;
}

QTimeEdit *timeInput(QWidget *parent, const QString &name)
{
    auto *edit = new QTimeEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setMinimumWidth(80);
    return edit;
}

// Picks the time to show: the booking's own, else the stay's time of day, else the house's. A stay
// starting at 14:30 without an own time shows 14:30; one starting at 00:00 shows the house's time,
// because midnight counts as no time given.
QTime shownTime(const QTime &own, const QDateTime &stay, const QTime &house)
{
    if (own.isValid())
        return own;
    if (stay.isValid() && stay.time() != QTime(0, 0))
        return stay.time();
    return house;
}

} // namespace

bool StayValues::operator==(const StayValues &other) const
{
    return roomId == other.roomId && arrival == other.arrival && departure == other.departure
           && checkIn == other.checkIn && checkOut == other.checkOut && status == other.status
           && adults == other.adults && children == other.children
           && qRound64(pricePerNight * 100.0) == qRound64(other.pricePerNight * 100.0);
}

// Each time falls back separately: a property with only an arrival time set still gets the
// departure time of a default-constructed Property. Room id 0, an unknown room and a null store
// end at the defaults for both.
HouseTimes HouseTimes::forRoom(const DataStore *store, int roomId)
{
    const Property fresh;
    HouseTimes times{fresh.check_in_from, fresh.check_out_until};
    const Room *room = store && roomId > 0 ? std::as_const(*store).reference().roomById(roomId) : nullptr;
    const Property *property = room && room->property_id > 0 ? std::as_const(*store).reference().propertyById(room->property_id)
                                                            : nullptr;
    if (property && property->check_in_from.isValid())
        times.checkIn = property->check_in_from;
    if (property && property->check_out_until.isValid())
        times.checkOut = property->check_out_until;
    return times;
}

Booking newStay(const DataStore *store, int roomId, const QDate &arrival, const QDate &departure)
{
    const HouseTimes times = HouseTimes::forRoom(store, roomId);
    Booking stay;
    stay.room_id = roomId;
    stay.guest_id = 0;
    stay.start_date = QDateTime(arrival, times.checkIn);
    stay.end_date = QDateTime(departure, times.checkOut);
    stay.status = BookingStatus::Tentative;
    stay.adults = 1;
    stay.children = 0;
    return stay;
}

StayForm::StayForm(DataStore *store, QWidget *parent)
    : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("stayForm"));
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);

    m_room = new QComboBox(this);
    m_room->setObjectName(QStringLiteral("roomCombo"));
    m_room->setMinimumWidth(250);
    // Must stay the first entry: setInputs falls back to index 0 for a room the list does not
    // hold, and its data 0 is the id for no room.
    m_room->addItem(tr("Nicht zugewiesen"), 0);
    if (m_store) {
        for (const Room &room : m_store->rooms()) {
            if (room.is_active)
                m_room->addItem(room.name, room.id);
        }
    }
    form->addRow(tr("Zimmer:"), m_room);

    m_arrival = dateInput(this, QStringLiteral("arrivalDate"));
    m_checkIn = timeInput(this, QStringLiteral("checkInTime"));
    form->addRow(tr("Anreise:"), fieldRow({m_arrival, m_checkIn, new QLabel(tr("Uhr"), this)}));
    m_departure = dateInput(this, QStringLiteral("departureDate"));
    m_checkOut = timeInput(this, QStringLiteral("checkOutTime"));
    form->addRow(tr("Abreise:"), fieldRow({m_departure, m_checkOut, new QLabel(tr("Uhr"), this)}));
    m_nights = new QLabel(this);
    m_nights->setObjectName(QStringLiteral("nightsLabel"));
    form->addRow(tr("Nächte:"), m_nights);

    m_chip = new QLabel(this);
    m_chip->setFixedSize(20, 20);
    m_status = new QComboBox(this);
    m_status->setObjectName(QStringLiteral("statusCombo"));
    m_status->setMinimumWidth(200);
    // QT_TR_NOOP only marks the texts for translation; the tr call in the loop below translates
    // them. The status travels as the item's data, so values() reads it back whatever the language
    // or the order of the entries.
    const std::pair<const char *, BookingStatus> statuses[] = {
        {QT_TR_NOOP("Vorgemerkt"), BookingStatus::Tentative},
        {QT_TR_NOOP("Bestätigt"), BookingStatus::Confirmed},
        {QT_TR_NOOP("Garantiert"), BookingStatus::Guaranteed},
        {QT_TR_NOOP("Eingecheckt"), BookingStatus::CheckedIn},
        {QT_TR_NOOP("Ausgecheckt"), BookingStatus::CheckedOut},
        {QT_TR_NOOP("Storniert"), BookingStatus::Cancelled},
    };
    for (const auto &entry : statuses)
        m_status->addItem(tr(entry.first), static_cast<int>(entry.second));
    form->addRow(tr("Status:"), fieldRow({m_chip, m_status}));

    m_adults = new QSpinBox(this);
    m_adults->setObjectName(QStringLiteral("adultsSpin"));
    m_adults->setRange(1, 50);
    m_adults->setMinimumWidth(70);
    m_children = new QSpinBox(this);
    m_children->setObjectName(QStringLiteral("childrenSpin"));
    m_children->setRange(0, 50);
    m_children->setMinimumWidth(70);
    m_capacity = new QLabel(this);
    m_capacity->setObjectName(QStringLiteral("capacityLabel"));
    form->addRow(tr("Erwachsene:"), fieldRow({m_adults, new QLabel(tr("Kinder:"), this), m_children, m_capacity}));

    m_price = new AmountSpinBox(this);
    m_price->setObjectName(QStringLiteral("pricePerNight"));
    m_price->setRange(0.0, kUsualPriceMaximum);
    m_price->setSuffix(QStringLiteral(" €"));
    m_price->setMinimumWidth(120);
    form->addRow(tr("Preis pro Nacht:"), m_price);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("totalPrice"));
    form->addRow(tr("Gesamtpreis:"), m_total);

    const QDate today = QDate::currentDate();
    // Gives the form valid dates from the start, as a one-night stay without a room. This has to
    // follow the creation of every input and label, because load writes to them through setInputs
    // and refreshTexts.
    m_base = newStay(m_store, 0, today, today.addDays(1));
    load(m_base);

    connect(m_room, &QComboBox::currentIndexChanged, this, &StayForm::roomChanged);
    // New dates price a stay priced by the rates again.
    const auto datesChanged = [this] {
        // The price is proposed before inputChanged, so that the one valuesChanged signal already
        // carries the price for the new dates.
        if (!m_loading)
            proposePrice();
        inputChanged();
    };
    connect(m_arrival, &QDateEdit::dateChanged, this, datesChanged);
    connect(m_departure, &QDateEdit::dateChanged, this, datesChanged);
    connect(m_checkIn, &QTimeEdit::timeChanged, this, [this] {
        // Only a change by the user marks the time as edited. applied() then writes it as the
        // booking's own time, and roomChanged no longer replaces it.
        if (!m_loading)
            m_checkInEdited = true;
        inputChanged();
    });
    connect(m_checkOut, &QTimeEdit::timeChanged, this, [this] {
        if (!m_loading)
            m_checkOutEdited = true;
        inputChanged();
    });
    connect(m_status, &QComboBox::currentIndexChanged, this, &StayForm::inputChanged);
    connect(m_adults, &QSpinBox::valueChanged, this, &StayForm::inputChanged);
    connect(m_children, &QSpinBox::valueChanged, this, &StayForm::inputChanged);
    connect(m_price, &QDoubleSpinBox::valueChanged, this, [this] {
        // A typed price is the user's: every night at it, whatever the dates.
        if (!m_loading) {
            m_priceFromRates = false;
            // Without this, changing the price and then typing the old mean again would make
            // applied() bring the nights' separate prices back.
            m_nightPrices.clear();
        }
        inputChanged();
    });
}

// The order matters: the room needs its entry before setInputs selects it, and takePrice must
// precede setInputs because the total is computed there. The edited flags are cleared for the new
// booking before proposePrice lays the inputs over it.
void StayForm::load(const Booking &booking)
{
    m_base = booking;
    if (m_room->findData(booking.room_id) < 0 && m_store) {
        // An inactive room a stored stay still holds stays choosable for it.
        const Room *room = std::as_const(*m_store).reference().roomById(booking.room_id);
        // An id above 0 marks a stored booking. A new stay in a room missing from the list gets no
        // entry and shows as not assigned.
        if (room && booking.id > 0) {
            const QSignalBlocker blocker(m_room);
            m_room->addItem(room->name, room->id);
        }
    }
    const HouseTimes house = HouseTimes::forRoom(m_store, booking.room_id);
    StayValues values;
    values.roomId = booking.room_id;
    values.arrival = booking.start_date.date();
    values.departure = booking.end_date.date();
    values.checkIn = shownTime(booking.check_in_time, booking.start_date, house.checkIn);
    values.checkOut = shownTime(booking.check_out_time, booking.end_date, house.checkOut);
    values.status = booking.status;
    values.adults = booking.adults;
    values.children = booking.children;
    values.pricePerNight = booking.pricePerNight();
    takePrice(booking);
    setInputs(values);
    m_checkInEdited = false;
    m_checkOutEdited = false;
    if (m_priceFromRates)
        proposePrice();
}

// A booking without a price counts as priced by the rates too, so a proposal can fill it in. The
// mean is remembered beside the nights' prices so that applied() can tell whether the input still
// shows the price they belong to.
void StayForm::takePrice(const Booking &booking)
{
    const bool unpriced = booking.isUnpriced();
    m_priceFromRates = unpriced || (m_store && m_store->reference().pricedByRates(booking));
    m_nightPrices = booking.night_prices;
    m_nightPricesMean = booking.price_per_night;
}

// Lays the inputs over the base booking, lets the rates price that copy and shows the result. If
// the rates give no price, the shown one stays.
void StayForm::proposePrice()
{
    if (!m_store || !m_priceFromRates)
        return;
    Booking stay = applied(m_base);
    if (!m_store->reference().priceByRates(stay))
        return;
    // Set before setInputs, whose refresh of the total calls applied() and needs the matching
    // nights' prices. The price input is blocked there, so m_priceFromRates stays true and later
    // date changes are priced again.
    m_nightPrices = stay.night_prices;
    m_nightPricesMean = stay.price_per_night;
    StayValues now = values();
    now.pricePerNight = stay.pricePerNight();
    setInputs(now);
}

// Leaves the price state and the edited flags alone as well; only the texts are computed anew.
void StayForm::setBaseBooking(const Booking &booking)
{
    m_base = booking;
    refreshTexts();
}

void StayForm::showPeriodAndPrice(const Booking &booking)
{
    // Starts from the current inputs, so that whatever is not overwritten below, the adults
    // included, stays as entered. The booking's price is taken as it is, without a new proposal
    // from the rates.
    StayValues now = values();
    now.arrival = booking.start_date.date();
    now.departure = booking.end_date.date();
    now.children = booking.children;
    now.pricePerNight = booking.pricePerNight();
    m_base = booking;
    takePrice(booking);
    setInputs(now);
}

StayValues StayForm::values() const
{
    StayValues values;
    values.roomId = m_room->currentData().toInt();
    values.arrival = m_arrival->date();
    values.departure = m_departure->date();
    values.checkIn = m_checkIn->time();
    values.checkOut = m_checkOut->time();
    values.status = static_cast<BookingStatus>(m_status->currentData().toInt());
    values.adults = m_adults->value();
    values.children = m_children->value();
    values.pricePerNight = m_price->value();
    return values;
}

void StayForm::setValues(const StayValues &values)
{
    // Read before setInputs overwrites the inputs, since the comparisons below need the old state.
    // With 90.00 shown, values with a later departure and still 90.00 are priced again by the
    // rates if the price came from them; with 95.00 the new price stands.
    const StayValues before = this->values();
    const bool newPrice = qRound64(values.pricePerNight * 100.0) != qRound64(before.pricePerNight * 100.0);
    if (newPrice) {
        m_priceFromRates = false;
        m_nightPrices.clear();
    }
    setInputs(values);
    if (!newPrice
        && (values.roomId != before.roomId || values.arrival != before.arrival || values.departure != before.departure))
        proposePrice();
}

void StayForm::setInputs(const StayValues &values)
{
    // The flag silences this form's own handlers, while the blockers also keep other listeners on
    // the inputs from seeing a half-set form.
    m_loading = true;
    {
        const QList<QWidget *> inputs = {m_room,   m_arrival, m_departure, m_checkIn, m_checkOut,
                                         m_status, m_adults,  m_children,  m_price};
        std::vector<QSignalBlocker> blockers;
        // The inner scope ends the blockers' life, and with it the blocking, before the flag is
        // cleared.
        blockers.reserve(inputs.size());
        for (QWidget *input : inputs)
            blockers.emplace_back(input);

        // findData gives -1 for an unknown room, which becomes 0, the entry for no room.
        m_room->setCurrentIndex(std::max(0, m_room->findData(values.roomId)));
        m_arrival->setDate(values.arrival);
        m_departure->setDate(values.departure);
        m_checkIn->setTime(values.checkIn);
        m_checkOut->setTime(values.checkOut);
        selectStatus(values.status);
        m_adults->setValue(values.adults);
        m_children->setValue(values.children);
        // A spin box cuts values to its range, so 12000 would otherwise turn into 10000 and be
        // saved that way. The widened range remains for later bookings.
        if (values.pricePerNight > m_price->maximum())
            m_price->setMaximum(values.pricePerNight);
        m_price->setValue(values.pricePerNight);
    }
    m_loading = false;
    refreshTexts();
}

void StayForm::selectStatus(BookingStatus status)
{
    // A status the list does not offer gets an entry of its own, so that a
    // save keeps it instead of the first entry.
    const int value = static_cast<int>(status);
    if (m_status->findData(value) < 0)
        m_status->addItem(bookingStatusDisplayName(status), value);
    m_status->setCurrentIndex(m_status->findData(value));
}

// Works on a copy and changes neither the form nor the given booking. Proposals, the total and
// callers all get the form's state through here.
Booking StayForm::applied(const Booking &booking) const
{
    const StayValues now = values();
    Booking result = booking;
    result.room_id = now.roomId;
    result.start_date = QDateTime(now.arrival, now.checkIn);
    result.end_date = QDateTime(now.departure, now.checkOut);
    // An own time is written only if the booking had one or the user set one. Otherwise a time
    // merely shown from the house would become the booking's own.
    if (booking.check_in_time.isValid() || m_checkInEdited)
        result.check_in_time = now.checkIn;
    if (booking.check_out_time.isValid() || m_checkOutEdited)
        result.check_out_time = now.checkOut;
    result.status = now.status;
    result.adults = now.adults;
    result.children = now.children;
    result.setPricePerNight(now.pricePerNight);
    // Cleared first, so that nights' prices in the given booking cannot outlive a changed price.
    // They return only while the price equals the remembered mean: nights at 80 and 100 with 90
    // shown are kept, but at 95 they are dropped.
    result.night_prices.clear();
    if (!m_nightPrices.isEmpty() && result.price_per_night == m_nightPricesMean)
        result.night_prices = m_nightPrices;
    return result;
}

void StayForm::roomChanged()
{
    // The times of a new stay follow the house of the chosen room until
    // someone sets them; a stored stay keeps the times it has.
    if (!m_loading && m_base.id <= 0) {
        const HouseTimes house = HouseTimes::forRoom(m_store, m_room->currentData().toInt());
        // Without the blockers, setTime would run the time handlers with m_loading false. They
        // would mark the house's time as edited by the user, and the next room could no longer
        // replace it.
        const QSignalBlocker inBlocker(m_checkIn);
        const QSignalBlocker outBlocker(m_checkOut);
        if (!m_checkInEdited && !m_base.check_in_time.isValid())
            m_checkIn->setTime(house.checkIn);
        if (!m_checkOutEdited && !m_base.check_out_time.isValid())
            m_checkOut->setTime(house.checkOut);
    }
    // Comes after the times, because the proposal prices the stay with the times the inputs then
    // hold.
    if (!m_loading)
        proposePrice();
    inputChanged();
}

// Common end of all input handlers. Texts are refreshed before the signal, so a receiver that
// reads the labels finds them up to date.
void StayForm::inputChanged()
{
    if (m_loading)
        return;
    refreshTexts();
    emit valuesChanged(values());
}

void StayForm::refreshTexts()
{
    // From 10 to 13 March gives 3. A departure before the arrival shows 0 instead of a negative
    // number.
    m_nights->setText(QString::number(std::max<qint64>(0, m_arrival->date().daysTo(m_departure->date()))));

    const int roomId = m_room->currentData().toInt();
    const Room *room = m_store && roomId > 0 ? std::as_const(*m_store).reference().roomById(roomId) : nullptr;
    const RoomType *type = room ? std::as_const(*m_store).reference().roomTypeById(room->room_type_id) : nullptr;
    // Without a room or a known room type, 4 is shown. The number only informs: the person inputs
    // keep their own ranges.
    m_capacity->setText(tr("(max. %1)").arg(type ? type->max_capacity : 4));

    // The status colour applies unless the base booking has a label with a readable colour; an
    // empty or invalid label colour leaves the status colour in place.
    QColor colour = bookingStatusColor(m_status->currentData().toInt());
    if (m_store && m_base.label_id > 0) {
        if (const BookingLabel *label = m_store->bookingService().bookingLabelById(m_base.label_id)) {
            const QColor labelColour(label->color);
            if (!label->color.isEmpty() && labelColour.isValid())
                colour = labelColour;
        }
    }
    m_chip->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 4px;").arg(colour.name()));

    // The total is reckoned on a copy with the current inputs, so it follows edits that are not
    // saved yet. The substitute price unit below stays in that copy and never reaches the base
    // booking.
    Booking stay = applied(m_base);
    if (stay.price_unit.trimmed().isEmpty())
        stay.price_unit = QStringLiteral("pro Nacht");
    // The booking's whole total, services and discount included, as every
    // other page and list shows it.
    const double total = m_store ? BookingAccount::total(*m_store, stay) : stay.totalPrice();
    m_total->setText(CurrencyFormat::fromDataStore(m_store).format(total));
}

// The page must not have a layout yet, because this installs its own. The returned struct only
// points at the parts: the page owns them through Qt's parent relation, so the pointers are valid
// no longer than the page. No signals are connected here.
StayPage StayPage::build(QWidget *page, DataStore *store)
{
    StayPage parts;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(15, 15, 15, 15);
    pageLayout->setSpacing(15);

    auto *card = new QFrame(page);
    card->setObjectName(QStringLiteral("card"));
    card->setFrameShape(QFrame::NoFrame);
    auto *cardLayout = new QHBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(10);
    cardLayout->addWidget(new QLabel(StayForm::tr("Hauptkontakt:"), card));
    // The text padding of a plain button cut a "+" to a stub at this size.
    parts.contactButton = new QPushButton(card);
    parts.contactButton->setObjectName(QStringLiteral("mainContactButton"));
    parts.contactButton->setFlat(true);
    IconFont::setupButton(parts.contactButton, IconFont::glyph(IconFont::Icon::AddGuest), 32, 32, 11);
    cardLayout->addWidget(parts.contactButton);
    parts.contactEdit = new QLineEdit(card);
    parts.contactEdit->setReadOnly(true);
    parts.contactEdit->setPlaceholderText(StayForm::tr("Hauptkontakt hinzufügen"));
    cardLayout->addWidget(parts.contactEdit);
    cardLayout->addStretch();
    pageLayout->addWidget(card);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(20);
    parts.left = new QVBoxLayout;
    parts.left->setSpacing(10);
    parts.right = new QVBoxLayout;
    parts.right->setSpacing(12);
    // Equal stretch factors give both columns the same share of the width.
    columns->addLayout(parts.left, 1);
    columns->addLayout(parts.right, 1);
    pageLayout->addLayout(columns);

    // A new stay until a booking is loaded: today to tomorrow at the house's times.
    parts.form = new StayForm(store, page);
    parts.left->addWidget(parts.form);
    return parts;
}

// Needs the struct that build returned, as it uses the left column. Editors are appended below the
// stay form in the order of the calls.
QTextEdit *StayPage::addNotesEdit(const QString &placeholder, QWidget *page) const
{
    auto *edit = new QTextEdit(page);
    edit->setMinimumHeight(100);
    edit->setPlaceholderText(placeholder);
    left->addWidget(edit);
    return edit;
}

namespace {

// Joining and splitting depend on exactly this text. It is not translated, since notes joined
// under one language must split under another, and changing it would leave notes joined earlier in
// one piece.
const QString kFurtherNotesSeparator = QStringLiteral("\n\n--- Weitere Notizen ---\n");

} // namespace

// The separator is written only when there are further notes, so plain notes stay unchanged. Empty
// notes with further notes "B" give the separator followed by "B", which splitNotes turns back
// into an empty text and "B".
QString StayPage::joinNotes(const QString &notes, const QString &further)
{
    return further.isEmpty() ? notes : notes + kFurtherNotesSeparator + further;
}

std::pair<QString, QString> StayPage::splitNotes(const QString &notes)
{
    // The first separator divides the text; a later one stays within the further notes. For "A",
    // the separator and "B", it is found at 1, so left(1) gives "A" and everything after the
    // separator gives "B".
    const qsizetype at = notes.indexOf(kFurtherNotesSeparator);
    if (at < 0)
        return {notes, QString()};
    return {notes.left(at), notes.mid(at + kFurtherNotesSeparator.size())};
}
