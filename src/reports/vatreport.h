#pragma once

#include <QDate>
#include <QList>
#include <QString>

class DataStore;

// One period of the VAT pre-return. Position totals include VAT.
struct VatReportRow {
    QString label;
    QDate start;
    QDate end; // inclusive
    double net19 = 0.0;   // rates above 10 %
    double net7 = 0.0;    // rates above 0 up to 10 %, and odd negative rates
    double taxFree = 0.0; // rate 0
    double vat19 = 0.0;
    double vat7 = 0.0;
    double totalVat = 0.0;
    double gross = 0.0;
    int invoiceCount = 0;
};

namespace VatReport {

enum Grouping { Monthly = 0, Quarterly = 1, Yearly = 2 };

// Rows over the month (1..12) or the whole year (0); quarters are always
// the four of the year. Cancelled invoices count nothing. Every invoice
// counts once, in the period of its issue date, with its own per-rate
// figures (VAT rounded to the cent per invoice and rate): a down payment
// with its lines, a final invoice with its deduction lines as they stand.
// Where a booking's final invoices take no down payment back (older
// files) and its invoices together bill more than the stay, the down
// payments are taken off those final invoices once, rate by rate.
QList<VatReportRow> calculate(const DataStore &store, int year, int month, int grouping);

// The rows added up, label and dates left empty.
VatReportRow total(const QList<VatReportRow> &rows);

} // namespace VatReport
