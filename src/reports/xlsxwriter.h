#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// A workbook of one worksheet (.xlsx): an optional bold header row, then
// the rows as added. Numbers keep two decimals, dates show as short dates.
// Whatever it is given, the workbook opens in spreadsheet programs: texts
// lose characters XML cannot hold, numbers that are not finite become
// empty cells and the sheet name is made one that is allowed.
class XlsxWriter
{
public:
    struct XlsxCell {
        enum Kind { Text = 0, Number = 1, Date = 2, Empty = 3 };
        int kind = Empty;
        QVariant value;
    };

    XlsxWriter();
    ~XlsxWriter();

    void setSheetName(const QString &name);
    void setHeaders(const QStringList &headers);
    // Invalid or null values give empty cells; int, unsigned, 64-bit,
    // float and double numbers; QDate and QDateTime dates; anything else
    // its text.
    void addRow(const QList<QVariant> &values);

    // Writes through a temporary file beside the target, which replaces the
    // target only when the workbook is complete. False with the reason.
    bool write(const QString &path, QString *error = nullptr) const;

    // `[]:*?/\` become "_", an apostrophe at either end too, at most 31
    // characters, empty gives "Tabelle1".
    static QString cleanSheetName(const QString &name);
    // Drops the control characters (tab, LF and CR stay) and the
    // non-characters that XML cannot carry.
    static QString cleanText(const QString &text);
    // Days since 30 December 1899.
    static qint64 dateSerial(const QDate &date);

    const QList<QList<XlsxCell>> &rows() const { return m_rows; }

private:
    QString m_sheetName;
    QStringList m_headers;
    QList<QList<XlsxCell>> m_rows;
};
