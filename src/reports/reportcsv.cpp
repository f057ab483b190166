/*
 * Gathers the lines of a table as cells already turned into text and builds the CSV bytes from
 * them on demand. The number flag set when a cell is made decides its treatment in data(), and
 * write() passes that result on to disk.
 */
#include "reports/reportcsv.h"

#include "foundation/atomicfile.h"
#include "foundation/csv.h"

namespace {
const QChar kSeparator = QLatin1Char(';');
}

ReportCsv::Cell ReportCsv::text(const QString &value)
{
    return {value, false};
}

ReportCsv::Cell ReportCsv::integer(qint64 value)
{
    return {QString::number(value), true};
}

ReportCsv::Cell ReportCsv::decimal(double value, int decimals)
{
    return {QString::number(value, 'f', decimals), true};
}

ReportCsv::ReportCsv() = default;

void ReportCsv::setHeader(const QStringList &labels)
{
    QList<Cell> cells;
    for (const QString &label : labels)
        cells.append(text(label));
    // Goes in front, so the header may be set after the records; each further call puts another
    // line above.
    m_records.prepend(cells);
}

void ReportCsv::addRecord(const QList<Cell> &cells)
{
    m_records.append(cells);
}

// Numbers are stored with a point, 267.00, and get their comma only here.
QByteArray ReportCsv::data() const
{
    // The guard is applied here per cell: a negative number is no formula.
    Csv::Writer writer(kSeparator, false, false);
    for (const QList<Cell> &record : m_records) {
        QStringList fields;
        for (const Cell &cell : record) {
            if (!cell.number)
                fields << Csv::guardFormula(cell.text);
            else
                fields << QString(cell.text).replace(QLatin1Char('.'), QLatin1Char(','));
        }
        writer.addRecord(fields);
    }
    return writer.data();
}

bool ReportCsv::write(const QString &path, QString *error) const
{
    return AtomicFile::write(path, data(), error);
}
