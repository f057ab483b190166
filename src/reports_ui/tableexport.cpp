/*
 * Copies a table model into a workbook, taking a cell's stored number where there is one and
 * otherwise working out a value from its text. The checks in cellValue run from the narrowest form
 * to the widest, so dates and codes are settled before the text is tried as a number.
 */
#include "reports_ui/tableexport.h"

#include "foundation/numbertext.h"
#include "reports/xlsxwriter.h"

#include <QCoreApplication>
#include <QDate>
#include <QRegularExpression>
#include <QAbstractItemModel>

namespace TableExport {

QVariant cellValue(const QString &shown)
{
    QString text = shown.trimmed();
    if (text.isEmpty())
        return {};
    static const QRegularExpression day(QStringLiteral("^\\d{2}\\.\\d{2}\\.\\d{4}$"));
    if (day.match(text).hasMatch()) {
        const QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
        // The pattern checks digits only: "31.02.2025" matches but is no day, so it stays text.
        return date.isValid() ? QVariant(date) : QVariant(text);
    }
    if (text.endsWith(QLatin1Char('%')))
        text.chop(1);
    static const QRegularExpression leadingZero(QStringLiteral("^[+-]?0\\d"));
    static const QRegularExpression longDigits(QStringLiteral("\\d{16}"));
    // As numbers, "01234" would lose its zero and 16 or more digits could exceed a double's
    // precision. "0,5" passes, as no digit follows its zero directly.
    if (leadingZero.match(text).hasMatch() || longDigits.match(text).hasMatch())
        return shown;
    if (const std::optional<double> number = NumberText::parse(text))
        return *number;
    // Returns the original text, so a percent sign cut off above is kept.
    return shown;
}

bool exportTable(const QAbstractItemModel *table, const QString &sheetName, const QString &path, QString *error)
{
    if (!table) {
        if (error)
            *error = QCoreApplication::translate("XlsxWriter", "Keine Tabelle angegeben");
        return false;
    }
    XlsxWriter writer;
    writer.setSheetName(sheetName);
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column)
        headers << table->headerData(column, Qt::Horizontal).toString();
    writer.setHeaders(headers);
    for (int row = 0; row < table->rowCount(); ++row) {
        QList<QVariant> values;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QModelIndex index = table->index(row, column);
            const QVariant value = index.data(ValueRole);
            values << (value.isValid() ? value : cellValue(index.data().toString()));
        }
        writer.addRow(values);
    }
    return writer.write(path, error);
}

} // namespace TableExport
