#pragma once

#include <QString>
#include <QVariant>
#include <Qt>

class QAbstractItemModel;

// A table as the user sees it into a one-sheet workbook: its header labels
// in bold, then every cell (a cell without text stays empty). A cell that
// holds a number under ValueRole is written as that number; otherwise
// amounts, percentages and counts as numbers, days as dates, the rest as
// text, so no formula guard touches an amount.
namespace TableExport {

constexpr int ValueRole = Qt::UserRole + 40;

// What a shown text stands for: "1.234,50 €" and "19,0 %" give 1234.5 and
// 19.0, "01.06.2025" the date; a number with a leading zero ("01234", a
// postal code) and anything with letters stay text; "" gives no value.
QVariant cellValue(const QString &shown);

// False with "Keine Tabelle angegeben" for no table, else as
// XlsxWriter::write.
bool exportTable(const QAbstractItemModel *table, const QString &sheetName, const QString &path,
                 QString *error = nullptr);

} // namespace TableExport
