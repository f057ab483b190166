/*
 * Adds up city tax, nights and lodging revenue per period, and per city within each period.
 * calculate() lays out the empty periods first, fetches the stays of the whole span once, then
 * walks those stays for each period and adds the same figures to the period's row and to its
 * city's row. Both lists therefore sum to the same amounts, apart from rounding.
 */
#include "reports/citytaxreport.h"

#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "reports/reportterms.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>

using ReportTerms::Period;

void CityTaxFigures::add(const CityTaxFigures &part)
{
    bookings += part.bookings;
    nights += part.nights;
    guests += part.guests;
    cityTax += part.cityTax;
    netLodging += part.netLodging;
    grossLodging += part.grossLodging;
}

namespace CityTaxReport {

namespace {

// No-shows are ruled out here on top of what the shared report rule already leaves out.
bool counts(const Booking &booking)
{
    return booking.status != BookingStatus::NoShow && ReportTerms::counts(booking);
}

QString cityOfRoom(const DataStore &store, int roomId)
{
    // A missing room, a missing property and an empty city name all end in the same "unknown" row,
    // so no stay drops out of the city rows.
    const Room *room = store.reference().roomById(roomId);
    const Property *property = room ? store.reference().propertyById(room->property_id) : nullptr;
    if (!property || property->city.isEmpty())
        return QCoreApplication::translate("CityTaxReportDialog", "Unbekannt");
    return property->city;
}

QList<CityTaxPeriodRow> emptyPeriods(int year, int month, int grouping)
{
    QList<ReportTerms::LabelledPeriod> periods;
    if (grouping == Yearly) {
        const Period range = Period::monthOrYear(year, month);
        periods.append({QString::number(year), range});
    } else if (grouping == Quarterly) {
        // The month is not passed on: quarters always cover the year, even when a month is chosen.
        periods = ReportTerms::quarters(year, 1, 4);
    } else {
        periods = ReportTerms::months(year, month);
    }
    QList<CityTaxPeriodRow> rows;
    for (const ReportTerms::LabelledPeriod &p : periods) {
        CityTaxPeriodRow row;
        row.label = p.label;
        row.first = p.period.first;
        row.last = p.period.last;
        rows.append(row);
    }
    return rows;
}

} // namespace

CityTaxRows calculate(const DataStore &store, int year, int month, int grouping)
{
    CityTaxRows result;
    if (!store.invoicing().isCityTaxEnabled())
        return result;
    // Counted once here: asking per stay would go through every entry each time.
    QHash<int, int> guestEntries;
    for (const BookingGuest &entry : store.snapshot().booking_guests)
        guestEntries[entry.booking_id] += 1;
    QHash<int, QString> cityByRoom;

    result.periods = emptyPeriods(year, month, grouping);
    // The span runs from the first period's start to the last one's end, which relies on the
    // periods being in date order. The empty check comes first because constFirst() and
    // constLast() need an element.
    const QList<Booking> stays = result.periods.isEmpty()
        ? QList<Booking>()
        : ReportTerms::countedStays(store, {result.periods.constFirst().first, result.periods.constLast().last});
    for (CityTaxPeriodRow &row : result.periods) {
        const Period period{row.first, row.last};
        QMap<QString, CityTaxCityRow> byCity;
        for (const Booking &booking : stays) {
            if (!counts(booking) || !ReportTerms::touches(booking, period))
                continue;
            const int nights = ReportTerms::nightsIn(booking, period);
            if (nights < 1)
                continue;
            // The cast avoids integer division: three of four nights give 0.75, so a city tax of
            // 12.00 adds 9.00 to this period.
            const double share = double(nights) / ReportTerms::bookingNights(booking);
            const double gross = booking.totalPrice();
            // The price includes VAT: at a rate of 7, a gross of 107.00 gives 107 / 1.07 = 100.00
            // net. Without a rate, net equals gross.
            const double net = booking.vat_rate > 0.0 ? gross / (booking.vat_rate / 100.0 + 1.0) : gross;
            CityTaxFigures figures;
            // Bookings and guests are not shared out. A stay across a month's end counts in full
            // in both months, and total() adds up both.
            figures.bookings = 1;
            figures.nights = nights;
            figures.guests = guestEntries.value(booking.id);
            figures.cityTax = store.invoicing().cityTaxForBooking(booking.id) * share;
            // The lodging of these nights at their own prices.
            const double priceShare = ReportTerms::shareIn(booking, period);
            figures.grossLodging = gross * priceShare;
            figures.netLodging = net * priceShare;
            row.add(figures);

            // The cache outlives the period loop, so the room and property of a stay are looked up
            // once per room, not once per period.
            auto city = cityByRoom.constFind(booking.room_id);
            if (city == cityByRoom.cend())
                city = cityByRoom.insert(booking.room_id, cityOfRoom(store, booking.room_id));
            // A city's first stay creates its zeroed row. The map belongs to one period and sorts
            // by name, which gives the order of the city rows.
            CityTaxCityRow &cityRow = byCity[*city];
            cityRow.city = *city;
            cityRow.add(figures);
        }
        result.cities.append(byCity.values());
    }
    return result;
}

CityTaxFigures total(const QList<CityTaxPeriodRow> &periods)
{
    // Only the figures are added; the labels and dates of the rows do not enter the sum.
    CityTaxFigures sum;
    for (const CityTaxPeriodRow &row : periods)
        sum.add(row);
    return sum;
}

} // namespace CityTaxReport
