/*
 * Fills a data store with a large, repeatable hotel data set for benchmarks. buildTenYearModel()
 * adds the room type and rooms through the store itself, takes a snapshot, fills its lists and
 * commits the result once. One random sequence, one set of used seconds and one running id counter
 * are shared by the kinds of records, so an extra draw or a moved loop changes what comes after
 * it. Guests come first, then stays, then the documents that look both up by list position; groups
 * come last because they rewrite stays and invoices already built. The helpers in Detail supply
 * the numbers, stamps, filler text and settings.
 */
#pragma once

// The ten-year fixture of the benchmarks: a 100-room house with 50,000
// guests, 110,000 stays from about ten years ago to some months ahead and
// 100,000 invoices, with the rest of what such a house keeps: offers,
// confirmations, letters, payments, services, the guests' contact entries
// and notes, group stays whose documents are still to be folded, and every
// settings group. Each stay has its own arrival and departure time to the
// minute; the created and changed stamps of the records are distinct to
// the second. The guests carry the names and towns of a real register
// (fixturenames.h), a third of the stays are the regulars'. Everything is
// drawn from a fixed seed counted from today, so every run of a day builds
// the same house.

#include "model/datastore.h"
#include "model/referencedata.h"
#include "persistence/jsonpersistence.h"

#include "fixturenames.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <type_traits>

namespace BenchFixture {

namespace Detail {

// splitmix64: small, fast and the same on every platform.
class Draw
{
public:
    // The seed is the whole state: two objects with the same seed give the same numbers in the
    // same order.
    explicit Draw(quint64 seed) : m_state(seed) {}
    // The state itself only moves on by a fixed odd step, wrapping at 64 bits; the shifts and
    // multiplications mix a copy. The n-th number therefore depends on the seed and on n alone,
    // which is why the number of draws made before a record decides what that record holds.
    quint64 next()
    {
        quint64 z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // 0 .. bound - 1
    int below(int bound) { return int(next() % quint64(bound)); }
    // The array's length is the bound, so a word added to a list changes the picks made from it,
    // yet still costs one draw. An empty array would divide by zero in below().
    template<std::size_t N>
    const char *pick(const std::array<const char *, N> &words) { return words[std::size_t(below(int(N)))]; }

private:
    // Copying a Draw would fork the sequence and repeat numbers, so the helpers take it by
    // reference.
    quint64 m_state;
};

// Created and changed stamps, each second handed out once: a stamp already
// taken moves on to the next free second.
class Stamps
{
public:
    QDateTime take(qint64 secsSinceEpoch)
    {
        // Linear probing: with 100, 101 and 102 taken, a request for 100 gives 103. A caller gets
        // its second or a later one, never an earlier one, so a stamp asked for after another
        // stays after it.
        while (m_taken.contains(secsSinceEpoch))
            ++secsSinceEpoch;
        m_taken.insert(secsSinceEpoch);
        return QDateTime::fromSecsSinceEpoch(secsSinceEpoch);
    }
    QDateTime take(const QDate &day, int secondOfDay)
    {
        // Counting from midnight UTC gives each day 86,400 usable seconds, with no hour lost or
        // doubled by a clock change. The result comes back as local time, so its date can be the
        // neighbouring day when the second lies close to midnight.
        return take(QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch() + secondOfDay);
    }

private:
    QSet<qint64> m_taken;
};

// Makes filler text from randomly picked words, one draw per word, so the length asked for also
// decides how far the shared sequence moves. Words can repeat. Nine characters per word is a
// reserve for the buffer and no limit.
inline QString sentence(Draw &draw, int words)
{
    static const std::array<const char *, 24> vocabulary = {
        "Zimmer",   "ruhig",    "Frühstück", "Anreise", "spät",      "Parkplatz", "Allergie", "Nüsse",
        "Balkon",   "Blick",    "See",       "Kinder",  "Bett",      "Hund",      "Rechnung", "Firma",
        "bitte",    "wieder",   "gerne",     "Termin",  "Abholung",  "Bahnhof",   "Wellness", "Geburtstag",
    };
    QString text;
    text.reserve(words * 9);
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            text += QLatin1Char(' ');
        text += QString::fromUtf8(draw.pick(vocabulary));
    }
    text += QLatin1Char('.');
    return text;
}

inline QString hexCode(Draw &draw)
{
    // Two 64-bit draws, each padded with zeros to 16 hex digits, always give 32 characters.
    // Without the padding a small number would shorten the code.
    return QStringLiteral("%1%2").arg(draw.next(), 16, 16, QLatin1Char('0')).arg(draw.next(), 16, 16, QLatin1Char('0'));
}

// Assigns each settings group as a whole map, replacing what the snapshot held under that key. It
// draws no random numbers, so settings can be changed without changing any guest or stay.
inline void fillSettings(ModelData &data)
{
    auto &s = data.settings;
    QVariantMap occupancy{{QStringLiteral("transparency"), 60},
                          {QStringLiteral("booking_font_size"), 10},
                          {QStringLiteral("timeline_font_size"), 11},
                          {QStringLiteral("show_labels"), true},
                          {QStringLiteral("ignore_offer"), true},
                          {QStringLiteral("show_occupancy_eval"), false},
                          {QStringLiteral("show_guest_count"), true}};
    const std::array<std::pair<const char *, const char *>, 5> colours = {{{"tentative", "#ff9800"},
                                                                          {"confirmed", "#2196f3"},
                                                                          {"guaranteed", "#1976d2"},
                                                                          {"checked_in", "#9c27b0"},
                                                                          {"checked_out", "#9e9e9e"}}};
    // The colours are stored flat in the occupancy map, with the group as part of the key, such as
    // "status_colors/tentative", and not as a nested map.
    for (const auto &colour : colours)
        occupancy.insert(QStringLiteral("status_colors/") + QLatin1String(colour.first), QLatin1String(colour.second));
    s[ModelData::OccupancySettings] = occupancy;
    s[ModelData::BookingSettings] = {{QStringLiteral("auto_save_on_close"), false},
                                     {QStringLiteral("duplicate_status"), QStringLiteral("original")},
                                     {QStringLiteral("split_extra_items"), QStringLiteral("standard")},
                                     {QStringLiteral("arrival_price_for_stay"), false}};
    s[ModelData::TaxSettings] = {{QStringLiteral("default_vat_rate"), 19.0},
                                 {QStringLiteral("city_tax_enabled"), false}};
    s[ModelData::PaymentSettings] = {{QStringLiteral("default_method"), QStringLiteral("Überweisung")}};
    s[ModelData::CurrencySettings] = {{QStringLiteral("currency"), QStringLiteral("EUR (€)")},
                                      {QStringLiteral("decimals"), 2},
                                      {QStringLiteral("symbol_position"), 0},
                                      {QStringLiteral("thousands_separator"), true},
                                      {QStringLiteral("base_currency"), QStringLiteral("EUR")}};
    s[ModelData::EmailSettings] = {{QStringLiteral("smtp_server"), QStringLiteral("mail.example.org")},
                                   {QStringLiteral("smtp_port"), 587},
                                   {QStringLiteral("email_user"), QStringLiteral("rezeption@example.org")},
                                   {QStringLiteral("email_tls"), true},
                                   {QStringLiteral("email_encryption"), QStringLiteral("auto")}};
    s[ModelData::PrintSettings] = {{QStringLiteral("letterhead"), QStringLiteral("Hotel am See · Seestraße 1 · 12345 Seedorf")},
                                   {QStringLiteral("footer"), QStringLiteral("Sparkasse Seedorf · IBAN DE02 1203 0000 0000 2020 51")},
                                   {QStringLiteral("font_family"), QStringLiteral("Arial")},
                                   {QStringLiteral("font_size"), 11},
                                   {QStringLiteral("margin"), 15},
                                   {QStringLiteral("paper_size"), QStringLiteral("A4")}};
    s[ModelData::InvoiceSettings] = {{QStringLiteral("invoice_prefix"), QStringLiteral("RE-")},
                                     {QStringLiteral("invoice_year"), true},
                                     {QStringLiteral("invoice_start"), 1},
                                     {QStringLiteral("show_vat"), true},
                                     {QStringLiteral("show_bank_details"), true},
                                     {QStringLiteral("payment_due_days"), 14},
                                     {QStringLiteral("invoice_subject"), QStringLiteral("Ihre Rechnung")},
                                     {QStringLiteral("invoice_footer"), QStringLiteral("Vielen Dank für Ihren Aufenthalt.")},
                                     {QStringLiteral("bank_details"), QStringLiteral("IBAN DE02 1203 0000 0000 2020 51")}};
    s[ModelData::BackupSettings] = {{QStringLiteral("auto_backup"), true}, {QStringLiteral("backup_interval"), 5}};
    s[ModelData::GuestSettings] = {{QStringLiteral("auto_create_guest"), false},
                                   {QStringLiteral("duplicate_detection"), true},
                                   {QStringLiteral("default_address_format"), QStringLiteral("Deutschland")}};
    s[ModelData::SenderSettings] = {{QStringLiteral("company"), QStringLiteral("Hotel am See GmbH")},
                                    {QStringLiteral("street"), QStringLiteral("Seestraße 1")},
                                    {QStringLiteral("zip"), QStringLiteral("12345")},
                                    {QStringLiteral("city"), QStringLiteral("Seedorf")},
                                    {QStringLiteral("phone"), QStringLiteral("+49 30 1234567")},
                                    {QStringLiteral("email"), QStringLiteral("info@example.org")}};
    // One nested map per country code, unlike the flat groups around it. The \n in the template is
    // a real line break between street and town.
    s[ModelData::AddressFormatSettings] = {
        {QStringLiteral("DE"), QVariantMap{{QStringLiteral("template"), QStringLiteral("{street}\n{zip} {city}")},
                                           {QStringLiteral("zip_before_city"), true}}}};
    s[ModelData::ConfirmationSettings] = {{QStringLiteral("auto_confirmation"), false},
                                          {QStringLiteral("template_text"), QStringLiteral("Wir bestätigen Ihre Buchung.")}};
    s[ModelData::DownPaymentSettings] = {{QStringLiteral("default_rate"), 30.0},
                                         {QStringLiteral("due_days_before_arrival"), 14},
                                         {QStringLiteral("reminder_enabled"), false}};
    s[ModelData::UpdateSettings] = {{QStringLiteral("auto_check"), false}, {QStringLiteral("beta_channel"), false}};
    s[ModelData::ProxySettings] = {{QStringLiteral("enabled"), false},
                                   {QStringLiteral("host"), QStringLiteral("proxy.example.org")},
                                   {QStringLiteral("port"), 8080}};
    s[ModelData::AccountingExportSettings] = {{QStringLiteral("format"), QStringLiteral("DATEV")},
                                              {QStringLiteral("chart_of_accounts"), QStringLiteral("SKR03")}};
    s[ModelData::TseSettings] = {{QStringLiteral("enabled"), false}, {QStringLiteral("serial_number"), QStringLiteral("TSE-0001")}};
    s[ModelData::RksvSettings] = {{QStringLiteral("enabled"), false}, {QStringLiteral("cash_register_id"), QStringLiteral("K1")}};
    s[ModelData::MeldescheinSettings] = {{QStringLiteral("enabled"), false}, {QStringLiteral("property_id"), QStringLiteral("4711")}};
    s[ModelData::LockSystemSettings] = {{QStringLiteral("system_type"), QStringLiteral("keine")},
                                        {QStringLiteral("room_mapping"), QString()}};
    s[ModelData::PosSystemSettings] = {{QStringLiteral("system_type"), QStringLiteral("keine")},
                                       {QStringLiteral("article_mapping"), QString()}};
}

} // namespace Detail

// The stays run from about ten years back to some months ahead of today, as
// a house's do: the calendar opens on a full week and the reports' years
// around today hold bookings.
inline QDate firstDay()
{
    // 3,800 days fit the way stays are laid out: each of the 100 rooms gets 1,100 stays, and a
    // stay takes 3 nights plus half a free day on average, about 3,850 days. The average room is
    // thus booked some 50 days past today. Change the number of stays, their length or the gaps
    // and this number has to follow.
    return QDate::currentDate().addDays(-3800);
}

// Expects a store that holds no guests, stays or invoices yet: the new records are appended to the
// snapshot's lists, and later steps find them by positions counted from zero.
inline void buildTenYearModel(DataStore &store)
{
    using namespace Detail;
    Draw draw(20150101);
    Stamps stamps;
    // Read once, so a run that passes midnight keeps one base date. The qualified name is needed
    // because the local variable already hides the function inside its own initialiser.
    const QDate firstDay = BenchFixture::firstDay();
    RoomType roomType;
    roomType.name = QStringLiteral("Doppelzimmer");
    roomType.base_capacity = 2;
    roomType.max_capacity = 3;
    roomType.base_price = 8900;
    const int roomTypeId = store.reference().addRoomType(roomType);

    // Keeps the ids in the order the rooms are made, so a position here also tells the name and
    // floor: position 0 is "Zimmer 101" on floor 0, position 99 is "Zimmer 200" on floor 4.
    QList<int> roomIds;
    for (int i = 0; i < 100; ++i) {
        Room room;
        room.name = QStringLiteral("Zimmer %1").arg(101 + i);
        room.room_type_id = roomTypeId;
        room.floor = QString::number(i / 20);
        room.building = QStringLiteral("Haupthaus");
        roomIds << store.reference().addRoom(room);
    }

    // Everything else goes in as a whole through a commit, as a load does:
    // adding records one by one writes an audit entry and an undo step each.
    ModelData data = JsonPersistence::snapshot(store);
    // From here on ids come from this local counter, not from the store, and it is written back
    // into the data just before the commit.
    int nextId = store.nextId();
    fillSettings(data);

    // Guests as a register has them: common surnames hundreds of times,
    // first names by gender, real towns; a tenth are companies.
    const Names::RankDraw surnameDraw(std::size(Names::surnames), 25);
    const Names::RankDraw womanDraw(std::size(Names::womenFirstNames), 8);
    const Names::RankDraw manDraw(std::size(Names::menFirstNames), 8);
    static const std::array<const char *, 8> trades = {"Bau", "Elektro", "Consulting", "Logistik",
                                                       "Gerätebau", "Software", "Sanitär", "Messebau"};
    data.guests.reserve(50000);
    QList<int> guestIds;
    for (int i = 0; i < 50000; ++i) {
        Guest guest;
        // Nothing else takes an id inside this loop, so guest ids run without gaps. fullName() and
        // the later lookups rely on that when they turn an id into a list position by subtraction.
        guest.id = nextId++;
        const bool woman = draw.below(2) == 0;
        // Either branch takes exactly one draw, so the gender does not shift the numbers that
        // follow.
        guest.first_name = QString::fromUtf8(woman ? Names::womenFirstNames[womanDraw.rankOf(draw.next() % womanDraw.total())]
                                                   : Names::menFirstNames[manDraw.rankOf(draw.next() % manDraw.total())]);
        guest.last_name = QString::fromUtf8(Names::surnames[surnameDraw.rankOf(draw.next() % surnameDraw.total())]);
        guest.gender = woman ? QStringLiteral("Frau") : QStringLiteral("Herr");
        guest.salutation = woman ? QStringLiteral("Sehr geehrte Frau") : QStringLiteral("Sehr geehrter Herr");
        // A company keeps its person's name and salutation as the contact; the company name is
        // built from that surname, a trade and the legal form.
        if (i % 10 == 0) {
            guest.is_company = true;
            guest.company_name = guest.last_name + QLatin1Char(' ') + QString::fromUtf8(draw.pick(trades))
                                 + QStringLiteral(" GmbH");
            guest.department = QStringLiteral("Einkauf");
        }
        const Names::Town &town = Names::towns[std::size_t(draw.below(int(std::size(Names::towns))))];
        guest.street = QStringLiteral("%1 %2")
                           .arg(QString::fromUtf8(Names::streets[std::size_t(draw.below(int(std::size(Names::streets))))]))
                           .arg(1 + draw.below(120));
        guest.zip = QString::fromUtf8(town.zip);
        guest.city = QString::fromUtf8(town.name);
        guest.country = QStringLiteral("DE");
        guest.email = QStringLiteral("gast%1@example.org").arg(i);
        guest.phone = QStringLiteral("+49 30 %1").arg(1000000 + i);
        // Days stop at 28 so that the date exists in every month, February included. Guest 27, for
        // example, is born on 28 April 1977.
        guest.birthday = QDate(1950 + i % 50, 1 + i % 12, 1 + i % 28);
        // At most 3,649 days after the first day, so every first contact lies at least 151 days
        // before today.
        guest.first_contact = firstDay.addDays(draw.below(3650));
        guest.standard_language = i % 5 ? QStringLiteral("de") : QStringLiteral("en");
        guest.notes = i % 3 == 0 ? sentence(draw, 6 + draw.below(10)) : QString();
        guest.debtor_account = QString::number(10000 + i);
        // Created between 08:00 and 20:00 UTC on the day of first contact, unless a taken second
        // pushes it on; the update follows one to 900 days later.
        guest.created_at = stamps.take(guest.first_contact, 8 * 3600 + draw.below(12 * 3600));
        guest.updated_at = stamps.take(guest.created_at.toSecsSinceEpoch() + 86400 * (1 + draw.below(900)));
        guestIds << guest.id;
        data.guests << guest;
    }
    // The first id is the offset between guest ids and positions in data.guests. If it were 201,
    // guest 205 would sit at position 4.
    const int firstGuestId = guestIds.first();
    const auto fullName = [&data, firstGuestId](int guestId) {
        const Guest &guest = data.guests.at(guestId - firstGuestId);
        return guest.first_name + QLatin1Char(' ') + guest.last_name;
    };

    // 110,000 stays of one to five nights, one after the other in each room
    // over ten years, each arriving and leaving at its own minute.
    std::array<QDate, 100> roomFree;
    roomFree.fill(firstDay);
    data.bookings.reserve(110000);
    for (int i = 0; i < 110000; ++i) {
        // Rooms take turns, so neighbours in the list are neighbouring rooms and each block of 100
        // stays adds one to every room. The group stays at the end depend on this order.
        const int room = i % roomIds.size();
        Booking booking;
        booking.id = nextId++;
        booking.room_id = roomIds.at(room);
        // A third of the stays are the regulars' (the first 3,000 guests),
        // the rest spread over everybody: most guests come once or twice.
        booking.guest_id = guestIds.at(draw.below(3) == 0 ? draw.below(3000) : draw.below(int(guestIds.size())));
        // Either the day the last guest leaves or the day after. A change on the same day does not
        // overlap, because departures fall between 07:00 and 11:59 and arrivals between 13:00 and
        // 20:59.
        const QDate arrival = roomFree[std::size_t(room)].addDays(draw.below(2));
        const QDate departure = arrival.addDays(1 + draw.below(5));
        roomFree[std::size_t(room)] = departure;
        booking.start_date = QDateTime(arrival, QTime(13 + draw.below(8), draw.below(60)));
        booking.end_date = QDateTime(departure, QTime(7 + draw.below(5), draw.below(60)));
        booking.adults = 1 + i % 3;
        booking.children = i % 2;
        booking.price_per_night = 7900 + (i % 40) * 100;
        booking.city_tax_per_night = 250;
        booking.vat_rate = 7;
        booking.notes = i % 7 == 0 ? QStringLiteral("Spätanreise") : QString();
        // Every tenth stay also has its actual check-in and check-out times, equal to the planned
        // ones; the others keep the defaults.
        if (i % 10 == 0) {
            booking.check_in_time = booking.start_date.time();
            booking.check_out_time = booking.end_date.time();
        }
        // Booked 1 to 180 days ahead of arrival, and last changed between a minute and 30 days
        // after that, which can be later than the arrival.
        booking.created_at = stamps.take(arrival.addDays(-1 - draw.below(180)), draw.below(86400));
        booking.updated_at = stamps.take(booking.created_at.toSecsSinceEpoch() + 60 + draw.below(86400 * 30));
        booking.portal_access_code = hexCode(draw);
        data.bookings << booking;
    }

    // Returns a reference into data.bookings, so it holds only as long as that list does not grow.
    // The modulo keeps an index past the end valid by starting over; it needs at least one stay
    // and an index that is not negative.
    const auto bookingAt = [&data](int i) -> const Booking & { return data.bookings.at(i % data.bookings.size()); };
    // QTime wraps at midnight, so fromHour plus hours must not exceed 24, or the time would land
    // early on the same day.
    const auto timeOn = [&draw](const QDate &day, int fromHour, int hours) {
        return QDateTime(day, QTime(fromHour, 0).addSecs(draw.below(hours * 3600)));
    };

    data.invoices.reserve(100000);
    // Invoice i belongs to stay i, and the group step below depends on these equal positions. The
    // last 10,000 stays, the final hundred of each room, get no invoice.
    for (int i = 0; i < 100000; ++i) {
        const Booking &booking = bookingAt(i);
        Invoice invoice;
        invoice.id = nextId++;
        invoice.booking_id = booking.id;
        invoice.invoice_number = QStringLiteral("RE-%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        invoice.issue_date = timeOn(booking.end_date.date(), 7, 5);
        invoice.due_date = invoice.issue_date.addDays(14);
        // The created stamp starts from the issue time but moves on if that second is taken, so
        // the two can differ slightly.
        invoice.created_at = stamps.take(invoice.issue_date.toSecsSinceEpoch());
        invoice.recipient_name = fullName(booking.guest_id);
        // Counted between the dates and not the times: arriving at 20:00 and leaving at 07:00 the
        // next morning is one night, though it is less than 24 hours.
        const int nights = int(booking.start_date.date().daysTo(booking.end_date.date()));
        InvoicePosition lodging(QStringLiteral("Übernachtung"), nights * booking.pricePerNight(), 7.0, nights,
                                booking.pricePerNight(), booking.adults, booking.start_date.date(),
                                booking.end_date.date());
        // Breakfast counts per adult and night: three nights with two adults give a quantity of 6
        // and an amount of 90.0.
        InvoicePosition breakfast(QStringLiteral("Frühstück"), 15.0 * nights * booking.adults, 19.0,
                                  nights * booking.adults);
        invoice.positions << lodging << breakfast;
        if (i % 8 == 0)
            invoice.positions << InvoicePosition(QStringLiteral("Parkplatz"), 8.0 * nights, 19.0, nights);
        // The total is summed from the finished lines, so it cannot differ from them. as_const
        // keeps the loop from detaching the Qt list.
        for (const InvoicePosition &line : std::as_const(invoice.positions))
            invoice.total_amount += line.total_amount;
        // Every second invoice is paid in full by a single payment; the others stay open. The
        // payment comes at most ten days and an hour after issue, inside the 14 days allowed.
        if (i % 2 == 0) {
            InvoicePayment payment;
            // Numbered within its invoice, so it takes nothing from the running id counter.
            payment.id = 1;
            payment.invoice_number = invoice.invoice_number;
            payment.payment_date = invoice.issue_date.addSecs(3600 + draw.below(86400 * 10));
            payment.amount_cents = invoice.total_amount;
            invoice.payments << payment;
            invoice.paid_amount = invoice.total_amount;
            invoice.is_paid = true;
            invoice.paid_date = payment.payment_date;
        }
        data.invoices << invoice;
    }

    // Offers before a fifth of the stays, confirmations after most of them.
    const auto letterHeader = [&](LetterHeader &letter, int bookingIndex, const QDateTime &issued) {
        const Booking &booking = bookingAt(bookingIndex);
        // Fills the part that offers and confirmations share through their common base. It takes
        // the next id, a stamp and one draw from the state of the enclosing function, so calling
        // it more often or elsewhere shifts the records that follow.
        letter.id = nextId++;
        letter.booking_id = booking.id;
        letter.issue_date = issued;
        letter.created_at = stamps.take(issued.toSecsSinceEpoch());
        const Guest &guest = data.guests.at(booking.guest_id - firstGuestId);
        letter.recipient_name = fullName(booking.guest_id);
        letter.recipient_address = guest.street + QLatin1Char('\n') + guest.zip + QLatin1Char(' ') + guest.city;
        letter.correspondence_language = QStringLiteral("de");
        letter.status = draw.below(3);
    };
    // The lines of an offer or a confirmation, and their total.
    const auto positionsFor = [](auto &positions, const Booking &booking, const QString &number, int count) {
        using Line = typename std::decay_t<decltype(positions)>::value_type;
        const int nights = int(booking.start_date.date().daysTo(booking.end_date.date()));
        for (int p = 0; p < count; ++p) {
            Line line;
            line.id = p + 1;
            line.label = p == 0 ? QStringLiteral("Übernachtung") : p == 1 ? QStringLiteral("Frühstück") : QStringLiteral("Parkplatz");
            line.setAmount(nights);
            line.unit_price = p == 0 ? booking.price_per_night : 1500;
            line.vat_rate = p == 0 ? 7.0 : 19.0;
            line.total_amount = line.unit_price * nights;
            line.pos_number = p + 1;
            line.date_from = booking.start_date.date();
            line.date_to = booking.end_date.date();
            line.room_name = QStringLiteral("Zimmer %1").arg(101 + booking.room_id % 100);
            // Each line type has just one of the two number fields, so the choice must be made at
            // compile time; with a plain if, neither type would compile.
            if constexpr (std::is_same_v<Line, OfferPosition>)
                line.offer_number = number;
            else
                line.confirmation_number = number;
            positions << line;
        }
        qint64 total = 0;
        for (const Line &line : std::as_const(positions))
            total += line.total_amount;
        return total;
    };
    data.offers.reserve(20000);
    // Takes stays 3, 8, 13 and so on up to 99,998. The same index must go to bookingAt() and
    // letterHeader(), or the header and the lines would describe different stays.
    for (int i = 0; i < 20000; ++i) {
        const Booking &booking = bookingAt(i * 5 + 3);
        Offer offer;
        // Issued 1 to 20 days before the stay was booked, between 09:00 and 18:00.
        letterHeader(offer, i * 5 + 3, QDateTime(booking.created_at.date().addDays(-1 - draw.below(20)),
                                               QTime(9, 0).addSecs(draw.below(9 * 3600))));
        offer.offer_number = QStringLiteral("AN-%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        offer.valid_until = offer.issue_date.addDays(14);
        // Two offers in three are accepted, at most ten days and an hour after issue and so before
        // valid_until.
        offer.is_accepted = i % 3 != 0;
        if (offer.is_accepted)
            offer.accepted_date = offer.issue_date.addSecs(3600 + draw.below(86400 * 10));
        offer.notes = sentence(draw, 8);
        offer.total_amount = positionsFor(offer.positions, booking, offer.offer_number, 1 + i % 2);
        data.offers << offer;
    }
    data.confirmations.reserve(60000);
    for (int i = 0; i < 60000; ++i) {
        // Multiplying before dividing spreads 60,000 confirmations over all 110,000 stays: i = 0
        // to 6 gives stays 0, 1, 3, 5, 7, 9 and 11. The last index, 109,998, is still inside the
        // list. The loops below use the same pattern with other divisors.
        const Booking &booking = bookingAt(i * 11 / 6);
        Confirmation confirmation;
        letterHeader(confirmation, i * 11 / 6, booking.created_at.addSecs(600 + draw.below(86400 * 2)));
        confirmation.confirmation_number = QStringLiteral("BE-%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        confirmation.notes = i % 4 == 0 ? sentence(draw, 10) : QString();
        // Most confirmations only confirm the stay; a few list what it costs.
        confirmation.total_amount =
            positionsFor(confirmation.positions, booking, confirmation.confirmation_number, i % 5 == 0 ? 1 : 0);
        data.confirmations << confirmation;
    }

    static const std::array<const char *, 4> letterTypes = {"email", "brief", "telefon", "notiz"};
    data.correspondences.reserve(80000);
    for (int i = 0; i < 80000; ++i) {
        // Eight letters for every eleven stays: of stays 0 to 10, numbers 3, 7 and 10 get none.
        const Booking &booking = bookingAt(i * 11 / 8);
        Correspondence letter;
        letter.id = nextId++;
        letter.booking_id = booking.id;
        letter.type = QString::fromUtf8(draw.pick(letterTypes));
        letter.subject = QStringLiteral("Ihre Buchung %1").arg(booking.id);
        letter.content = QStringLiteral("Guten Tag,\n\n") + sentence(draw, 5 + draw.below(20))
                         + QStringLiteral("\n\nMit freundlichen Grüßen\nHotel am See");
        // The letter's own date goes through the stamps as well, so no two letters share a second.
        letter.date = stamps.take(booking.created_at.toSecsSinceEpoch() + 60 + draw.below(86400 * 20));
        letter.status = i % 5 ? QStringLiteral("gesendet") : QStringLiteral("entwurf");
        data.correspondences << letter;
    }

    static const std::array<const char *, 4> methods = {"Bar", "EC-Karte", "Überweisung", "Kreditkarte"};
    data.payments.reserve(120000);
    for (int i = 0; i < 120000; ++i) {
        // Twelve payments for eleven stays: every stay has one, and stays 0, 11, 22 and so on have
        // two.
        const Booking &booking = bookingAt(i * 11 / 12);
        Payment payment;
        payment.id = nextId++;
        payment.booking_id = booking.id;
        // Falls within the week before or the week after arrival. These payments belong to the
        // stay and are separate from those inside the invoices.
        payment.payment_date = stamps.take(booking.start_date.toSecsSinceEpoch() - 86400 * 7 + draw.below(86400 * 14));
        payment.amount_cents = 5000 + draw.below(40000);
        payment.method = QString::fromUtf8(draw.pick(methods));
        payment.notes = i % 6 == 0 ? QStringLiteral("Anzahlung") : QString();
        data.payments << payment;
    }

    static const std::array<const char *, 6> extras = {"Frühstück", "Parkplatz", "Minibar", "Sauna", "Hund", "Spätabreise"};
    data.services.reserve(150000);
    for (int i = 0; i < 150000; ++i) {
        // Fifteen services for eleven stays, so each stay has one or two; of stays 0 to 10,
        // numbers 0, 2, 5 and 8 have two.
        const Booking &booking = bookingAt(i * 11 / 15);
        Service service;
        service.id = nextId++;
        service.booking_id = booking.id;
        service.from_date = booking.start_date.date();
        service.to_date = booking.end_date.date();
        service.description = QString::fromUtf8(draw.pick(extras));
        service.unit_price = 500 + 100 * draw.below(30);
        service.price_unit = i % 2 ? QStringLiteral("pro Nacht") : QStringLiteral("pauschal");
        service.quantity = 1 + draw.below(3);
        service.vat_rate = i % 3 ? 19.0 : 7.0;
        data.services << service;
    }

    static const std::array<const char *, 4> channels = {"email", "phone", "mobile", "fax"};
    data.guest_communications.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        const Guest &guest = data.guests.at(i % data.guests.size());
        GuestCommunication entry;
        entry.id = nextId++;
        entry.guest_id = guest.id;
        // Two rounds over the guests give each one two different channels. Guest 0 gets index 0
        // (email) in the first round and 1 (phone) in the second; guest 1 gets 2 (mobile), then 3
        // (fax). This works because the number of guests is even, so i keeps the guest's parity in
        // both rounds.
        entry.type = QLatin1String(channels[std::size_t(i / data.guests.size() % 2 + (i % 2) * 2)]);
        entry.value = entry.type == QLatin1String("email") ? QStringLiteral("privat%1@example.com").arg(i)
                                                            : QStringLiteral("+49 171 %1").arg(2000000 + i);
        // Only the first round is primary, which leaves exactly one primary entry per guest.
        entry.is_primary = i < data.guests.size();
        entry.created_at = stamps.take(guest.created_at.toSecsSinceEpoch() + 1 + draw.below(86400 * 400));
        data.guest_communications << entry;
    }
    static const std::array<const char *, 3> authors = {"Rezeption", "Frau Berger", "Herr Klein"};
    data.guest_notes.reserve(50000);
    for (int i = 0; i < 50000; ++i) {
        // 7 and 50,000 have no common factor, so the steps of seven reach every guest exactly
        // once, though not in list order.
        const Guest &guest = data.guests.at(i * 7 % data.guests.size());
        GuestNote note;
        note.id = nextId++;
        note.guest_id = guest.id;
        note.date = stamps.take(guest.created_at.toSecsSinceEpoch() + 1 + draw.below(86400 * 1500));
        note.content = sentence(draw, 4 + draw.below(10));
        note.author = QString::fromUtf8(draw.pick(authors));
        // The note's date has already used up its second, so even a draw of 0 puts the created
        // stamp at least one second later.
        note.created_at = stamps.take(note.date.toSecsSinceEpoch() + draw.below(3600));
        data.guest_notes << note;
    }

    // Group stays: every 60th stay starts a group of two to four in the
    // neighbouring rooms. Their documents were written per booking, as
    // older versions did, so the start-up upkeep has them to fold: the
    // members' offers, confirmations and invoices move to the main booking,
    // and in every second group the members' invoices are copies of the
    // main booking's (its number). One group in forty was made in the group
    // window: its id is no booking's, its lowest booking is the main one.
    // Drawn on their own, so every other record stays as it was.
    Draw groupDraw(20150102);
    static const std::array<const char *, 4> groupTypes = {"Reisegruppe", "Firma", "Hochzeit", "Verein"};
    // The limit leaves room for the largest group even when a smaller one is drawn. Starts are
    // multiples of 60, so the first room's position is 0, 20, 40, 60 or 80 and four members never
    // run past the last room.
    for (int first = 0, group = 0; first + 4 <= int(data.bookings.size()); first += 60, ++group) {
        const int members = 2 + groupDraw.below(3);
        // A copy, because the loop below opens data.bookings for writing, and a reference into the
        // list could be left dangling if that detached it.
        const Booking main = data.bookings.at(first);
        BookingGroup record;
        // Such a group has an odd number (39, 79 and so on), so it is never one of the groups with
        // copied invoices, which are the even ones.
        record.id = group % 40 == 39 ? nextId++ : main.id;
        record.name = QStringLiteral("Gruppe ") + data.guests.at(main.guest_id - firstGuestId).last_name;
        record.group_type = QString::fromUtf8(groupDraw.pick(groupTypes));
        record.contact_guest_id = main.guest_id;
        record.start_date = main.start_date.date();
        record.end_date = main.end_date.date();
        record.created_at = stamps.take(main.created_at.toSecsSinceEpoch() + 60 + groupDraw.below(3600));
        record.updated_at = record.created_at;
        // Every member needs an invoice at its own position, and there are fewer invoices than
        // stays, so the groups near the end of the list get no copies.
        const bool copiedInvoices = group % 2 == 0 && first + members <= int(data.invoices.size());
        for (int m = first; m < first + members; ++m) {
            Booking &member = data.bookings[m];
            member.group_id = record.id;
            // Rooms drift apart over the years because their stays differ in length, so the
            // members' dates need not match. The group's span is widened until it covers all of
            // them.
            record.start_date = std::min(record.start_date, member.start_date.date());
            record.end_date = std::max(record.end_date, member.end_date.date());
            if (copiedInvoices && m > first) {
                Invoice &copy = data.invoices[m];
                // Only the number is taken over; amounts, lines and recipient remain the member's
                // own. The payments inside carry the invoice number too and have to change with
                // it.
                copy.invoice_number = data.invoices.at(first).invoice_number;
                for (InvoicePayment &payment : copy.payments)
                    payment.invoice_number = copy.invoice_number;
            }
        }
        // Added after the members' loop, since the span is complete only then.
        data.booking_groups << record;
    }

    // Ids have been handed out from the local counter since the snapshot; without this line the
    // committed data would not show how far they are used.
    data.next_id = nextId;
    // Moved, so the large lists need not be copied here. The lambdas above refer to data and must
    // not be called after this.
    JsonPersistence::commit(store, std::move(data), QString());
}

} // namespace BenchFixture
