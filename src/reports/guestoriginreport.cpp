/*
 * Groups the stays of a month or year by where their guests come from. calculate() resolves each
 * booking's guest to a country and state, turns these into a group key with originKey(), and
 * gathers nights, persons and revenue under that key. Guest ids are collected in a set beside each
 * group, so the guest count and the average can only be set once all stays have been walked.
 * normalizeCountryName() stands apart: calculate() groups by the country as stored.
 */
#include "reports/guestoriginreport.h"

#include "model/bookingaccount.h"
#include "model/datastore.h"
#include "reports/reportterms.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>

using ReportTerms::Period;

namespace GuestOriginReport {

namespace {

// A free function has no class context of its own, so the dialog's context is named for its
// translations to be found.
QString tr(const char *text)
{
    return QCoreApplication::translate("GuestOriginReportDialog", text);
}

bool isGermany(const QString &country)
{
    // Case does not matter, but the whole text must match one of these three forms.
    for (const char *name : {"Deutschland", "DE", "DEU"}) {
        if (country.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString originKey(const QString &country, const QString &state, int grouping)
{
    switch (grouping) {
    case FederalState:
        // By federal state, all guests from elsewhere share one row, whatever their state field
        // holds. Guests without a known country land there too.
        if (!isGermany(country))
            return tr("Andere Länder");
        return state.isEmpty() ? tr("(kein Bundesland)") : state;
    case CountryAndState:
        // The country is kept as stored: "DE" with "Bayern" becomes "DE — Bayern", a different
        // group from "Deutschland — Bayern".
        return state.isEmpty() ? country : QStringLiteral("%1 — %2").arg(country, state);
    default:
        return country;
    }
}

// A stay arriving and departing on one day is one night on its arrival day.
int nightsInPeriod(const Booking &booking, const Period &period)
{
    const QDate arrival = booking.start_date.date();
    if (booking.end_date.date() <= arrival)
        return arrival >= period.first && arrival <= period.last ? 1 : 0;
    return ReportTerms::nightsIn(booking, period);
}

} // namespace

QList<GuestOriginRow> calculate(const DataStore &store, int year, int month, int grouping)
{
    const Period period = Period::monthOrYear(year, month);
    const QList<Booking> stays = ReportTerms::countedStays(store, period);
    const QHash<int, double> totals = BookingAccount::totals(store, stays);
    const RecordList<Guest> guests = store.guests();
    // The hash holds addresses of the elements of guests, so that list must stay alive and
    // unchanged until the stays have been walked.
    QHash<int, const Guest *> guestById;
    guestById.reserve(guests.size());
    for (const Guest &guest : guests) {
        // Id 0 is kept out, so a booking with guest id 0 finds no guest and is counted under the
        // unknown country.
        if (guest.id != 0)
            guestById.insert(guest.id, &guest);
    }

    QMap<QString, GuestOriginRow> byKey;
    QHash<QString, QSet<int>> guestIds;
    for (const Booking &booking : stays) {
        const int nights = nightsInPeriod(booking, period);
        if (nights < 1)
            continue;
        QString country = tr("Unbekannt");
        QString state;
        if (const Guest *guest = guestById.value(booking.guest_id)) {
            if (!guest->country.isEmpty())
                country = guest->country;
            state = guest->federal_state;
        }
        const QString key = originKey(country, state, grouping);
        GuestOriginRow &row = byKey[key];
        row.origin = key;
        row.bookings += 1;
        // Person-nights: three nights with two adults and one child add 9.
        row.stays += nights * (booking.adults + booking.children);
        // A stay without a night counts whole on its arrival day.
        row.revenue += booking.end_date.date() <= booking.start_date.date()
                           ? totals.value(booking.id)
                           : ReportTerms::proratedRevenue(totals.value(booking.id), booking, period);
        // A guest with several bookings counts once. Bookings that share guest id 0 likewise count
        // as one guest together.
        guestIds[key].insert(booking.guest_id);
    }

    QList<GuestOriginRow> rows;
    for (auto it = byKey.begin(); it != byKey.end(); ++it) {
        GuestOriginRow row = it.value();
        row.guests = int(guestIds.value(it.key()).size());
        // A group exists only once a booking was added to it, so the divisor is at least 1. Nine
        // person-nights over two bookings give 4.5.
        row.averageStays = double(row.stays) / row.bookings;
        rows.append(row);
    }
    // The rows arrive sorted by key from the map. A stable sort keeps that order among groups with
    // equally many guests, so the result does not vary between runs.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const GuestOriginRow &a, const GuestOriginRow &b) { return a.guests > b.guests; });
    return rows;
}

QString normalizeCountryName(const QString &country)
{
    // Entries with fewer than three spellings leave the remaining pointers null. The names are
    // only marked for translation here and translated on return, so a language change takes effect
    // although the table is static.
    static const struct {
        const char *inputs[3];
        const char *name;
    } table[] = {
        {{"DE", "DEU", "Deutschland"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Deutschland")},
        {{"AT", "AUT"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Österreich")},
        {{"CH", "CHE"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Schweiz")},
        {{"NL"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Niederlande")},
        {{"FR"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Frankreich")},
        {{"IT"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Italien")},
        {{"ES"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Spanien")},
        {{"GB", "UK"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Vereinigtes Königreich")},
        {{"US", "USA"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "USA")},
        {{"BE"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Belgien")},
        {{"PL"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Polen")},
        {{"DK"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Dänemark")},
        {{"SE"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Schweden")},
        {{"NO"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Norwegen")},
        {{"FI"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Finnland")},
        {{"CZ"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Tschechien")},
        {{"HU"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Ungarn")},
        {{"RO"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Rumänien")},
        {{"BG"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Bulgarien")},
        {{"HR"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Kroatien")},
        {{"SI"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Slowenien")},
        {{"SK"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Slowakei")},
        {{"LT"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Litauen")},
        {{"LV"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Lettland")},
        {{"EE"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Estland")},
        {{"IE"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Irland")},
        {{"PT"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Portugal")},
        {{"GR"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Griechenland")},
        {{"LU"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Luxemburg")},
        {{"MT"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Malta")},
        {{"CY"}, QT_TRANSLATE_NOOP("GuestOriginReportDialog", "Zypern")},
    };
    for (const auto &entry : table) {
        for (const char *input : entry.inputs) {
            // The null test matters for an empty country: a null pointer would become an empty
            // string, match it, and return the first entry with a free slot, Österreich.
            if (input && country.compare(QString::fromUtf8(input), Qt::CaseInsensitive) == 0)
                return tr(entry.name);
        }
    }
    return country;
}

GuestOriginRow total(const QList<GuestOriginRow> &rows)
{
    // A guest id leads to one origin, so adding the guest counts of the rows from calculate()
    // counts no id twice. The average is not among the summed members.
    return ReportTerms::sumOf(rows, &GuestOriginRow::guests, &GuestOriginRow::bookings, &GuestOriginRow::stays,
                              &GuestOriginRow::revenue);
}

} // namespace GuestOriginReport
