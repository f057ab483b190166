#pragma once

#include "model/modeldata.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QIODevice;

// The tables of report and export jobs: what each report type holds as
// CSV rows or as a one-sheet workbook, and how a table is written.
struct ReportTable
{
    // How a column is written. Integer cells hold qint64, Amount cells
    // qint64 cents, Decimal cells double, the text kinds QString.
    enum class Kind {
        Integer,
        Amount,
        Decimal,
        Text,   // quoted only when it needs to be
        Quoted, // always quoted
        Plain,  // our own texts (dates, fixed words): written as they are
    };

    QString sheetName;
    QStringList headers;
    QList<Kind> kinds;
    QList<QList<QVariant>> rows;
};

namespace ReportTables {

// The CSV table of a report type; unknown types give the generic one. The
// two exports keep only the rows their filters in `params` select.
ReportTable csvTable(const QString &reportType, const ModelData &data, const QDateTime &nowUtc,
                     const QJsonObject &params = {});
// The workbook table; only booking_list, revenue and guest_origin have
// sheets of their own.
ReportTable sheetTable(const QString &reportType, const ModelData &data, const QDateTime &nowUtc);

// One CSV line without its line end. Every quoted field doubles its quotes;
// text a spreadsheet would run as a formula gets a leading apostrophe;
// amounts keep their cents.
QString csvLine(const ReportTable &table, const QList<QVariant> &row);
// Byte-order mark, header and rows, each line ended with CR LF. False with
// "Cannot write CSV file" when the device does not take every byte.
bool writeCsv(const ReportTable &table, QIODevice &device, QString *error = nullptr);
// The workbook; false with the writer's reason (or "Excel export failed").
bool writeXlsx(const ReportTable &table, const QString &path, QString *error = nullptr);

// "1234.50": cents as euros with two decimals, exact.
QString amountText(qint64 cents);

} // namespace ReportTables
