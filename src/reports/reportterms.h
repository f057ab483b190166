#pragma once

#include "model/booking.h"

#include <QDate>
#include <QList>
#include <QString>

class DataStore;

// The booking figures every report counts with: a period of whole days, a
// stay touching it, its nights in it and its share of the revenue.
namespace ReportTerms {

// First and last day, both inclusive.
struct Period {
    QDate first;
    QDate last;

    static Period month(int year, int month);
    static Period year(int year);
    // The month a report asks for (1..12), the whole year for any other.
    static Period monthOrYear(int year, int month);
};

// An empty row of a report over the period from start to end.
template<typename Row>
Row periodRow(const QString &label, const QDate &start, const QDate &end)
{
    Row row;
    row.label = label;
    row.start = start;
    row.end = end;
    return row;
}

// The rows added up member by member, each over the rows in their order;
// the members not named stay as a new row has them.
template<typename Row, typename... Fields>
Row sumOf(const QList<Row> &rows, Fields Row::*...fields)
{
    Row sum;
    for (const Row &row : rows)
        ((sum.*fields += row.*fields), ...);
    return sum;
}

// A period with the label a report shows for it.
struct LabelledPeriod {
    QString label;
    Period period;
};
// The month (1..12) alone, or all twelve for 0; labelled "März 2025".
QList<LabelledPeriod> months(int year, int month);
// Quarters first..last of the year; labelled "Q2 2025".
QList<LabelledPeriod> quarters(int year, int first, int last);

int daysInMonth(int year, int month);
// German month name for 1..12, empty otherwise.
QString monthName(int month);

// Cancelled and cancelled-online stays count in no report.
bool counts(const Booking &booking);
// Departure not before the first day and arrival not after the last.
bool touches(const Booking &booking, const Period &period);
// The counted stays touching the period, in list order: from the date
// index, not a walk over every booking of the house.
QList<Booking> countedStays(const DataStore &store, const Period &period);
// Nights from the later of arrival and first day to the earlier of
// departure and the day after the last day; never negative.
int nightsIn(const Booking &booking, const Period &period);
// Arrival to departure, at least 1.
int bookingNights(const Booking &booking);
// The share of the stay's price its nights in the period carry: their
// number over the booking's nights, or, for a stay over a change of
// season, their prices over the prices of all its nights.
double shareIn(const Booking &booking, const Period &period);
// Total price × shareIn, unrounded.
double proratedRevenue(const Booking &booking, const Period &period);
// The same share of a given total (the booking's with its services).
double proratedRevenue(double total, const Booking &booking, const Period &period);

} // namespace ReportTerms
