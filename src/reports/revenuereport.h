#pragma once

#include <QDate>
#include <QList>
#include <QString>

class DataStore;

// One line of the revenue report: a day, a week, a month or the whole range.
struct RevenueRow {
    QString label;
    QDate start;
    QDate end; // inclusive
    int bookings = 0;
    int guestNights = 0;
    int nights = 0;
    double revenue = 0.0;
    double averageNightlyPrice = 0.0;

    // Revenue per booking; 0 without bookings.
    double averageBookingValue() const;
};

namespace RevenueReport {

enum Grouping { Daily = 0, Weekly = 1, Monthly = 2, Yearly = 3 };

// Rows in date order over the month (1..12) or the whole year (0). Weeks
// are cut at the range, so the rows add up to it.
QList<RevenueRow> calculate(const DataStore &store, int year, int month, int grouping);

// The rows added up, with the nightly price of the sums.
RevenueRow total(const QList<RevenueRow> &rows);

} // namespace RevenueReport
