#pragma once

#include <QString>
#include <Qt>

class QTableWidget;

// A table as the user sees it into a one-sheet workbook: its header labels
// in bold, then every cell's text (a cell without item stays empty). A
// cell whose item holds a number under ValueRole is written as that
// number, so amounts stay amounts and no formula guard touches them.
namespace TableExport {

constexpr int ValueRole = Qt::UserRole + 40;

// False with "Keine Tabelle angegeben" for no table, else as
// XlsxWriter::write.
bool exportTable(const QTableWidget *table, const QString &sheetName, const QString &path,
                 QString *error = nullptr);

} // namespace TableExport
