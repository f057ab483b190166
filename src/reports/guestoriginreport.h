#pragma once

#include <QList>
#include <QString>

class DataStore;

// One origin group of the guest-origin report.
struct GuestOriginRow {
    QString origin;
    int guests = 0;   // distinct guest ids
    int bookings = 0;
    int stays = 0;    // nights in the period × persons
    double revenue = 0.0;
    double averageStays = 0.0; // stays / bookings
};

namespace GuestOriginReport {

enum Grouping { Country = 0, FederalState = 1, CountryAndState = 2 };

// Groups the stays with a night in the month (1..12) or the whole year (0)
// by their guest's origin; nights, stays and revenue are the period's
// share, so the months add up to the year. Rows by guests, largest first.
QList<GuestOriginRow> calculate(const DataStore &store, int year, int month, int grouping);

// The rows added up (guests, bookings, stays, revenue).
GuestOriginRow total(const QList<GuestOriginRow> &rows);

// German name of a country code or name ("de", "AUT", "uk"); anything else
// comes back as it is.
QString normalizeCountryName(const QString &country);

} // namespace GuestOriginReport
