#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The CSV file of a report: UTF-8 without byte-order mark, ";" between
// fields, CR LF after every record on every platform. Texts are quoted
// where RFC 4180 needs it and get a leading apostrophe when a spreadsheet
// would take them for a formula. The ";" is what German spreadsheets split
// on, so numbers carry the decimal comma they read ("267,00").
class ReportCsv
{
public:
    struct Cell {
        QString text;
        bool number = false;
    };
    static Cell text(const QString &value);
    static Cell integer(qint64 value);
    // Fixed decimals, no grouping.
    static Cell decimal(double value, int decimals = 2);

    ReportCsv();

    void setHeader(const QStringList &labels);
    void addRecord(const QList<Cell> &cells);
    QByteArray data() const;

    // Through a temporary file, so a failure keeps the old file; false with
    // the reason.
    bool write(const QString &path, QString *error = nullptr) const;

private:
    QList<QList<Cell>> m_records;
};
