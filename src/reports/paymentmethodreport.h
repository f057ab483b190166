#pragma once

#include <QDate>
#include <QList>
#include <QString>

class DataStore;

// The figures of one payment method in one period.
struct PaymentPeriodCell {
    QString label;
    QDate start;
    QDate end; // inclusive
    int count = 0;
    double total = 0.0;
};

// One payment method of the report; every row carries the same periods.
struct PaymentMethodRow {
    int methodId = 0; // 0: payments without a known method
    QString name;
    QString abbreviation;
    QList<PaymentPeriodCell> periods;
    int count = 0;
    double total = 0.0;
};

namespace PaymentMethodReport {

enum Grouping { Monthly = 0, Quarterly = 1, Yearly = 2 };

// Booking payments (by method name or abbreviation) and invoice payment
// entries (by method id) of the month (1..12) or the whole year (0), one
// row per method passing the filter (0: all); a method switched off has a
// row only when it has payments in the range. Under "all", payments
// without a known method get a last row "Ohne Zahlungsart" when there are
// any, so the rows hold every payment of the range.
QList<PaymentMethodRow> calculate(const DataStore &store, int year, int month, int grouping, int methodFilter);

// The rows' cells summed period by period (the periods of the first row),
// and their counts and totals; no name.
PaymentMethodRow total(const QList<PaymentMethodRow> &rows);

} // namespace PaymentMethodReport
