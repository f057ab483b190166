#pragma once

#include <QString>

class QTableWidget;

// A table as the user sees it into a one-sheet workbook: its header labels
// in bold, then every cell's text (a cell without item stays empty).
namespace TableExport {

// False with "Keine Tabelle angegeben" for no table, else as
// XlsxWriter::write.
bool exportTable(const QTableWidget *table, const QString &sheetName, const QString &path,
                 QString *error = nullptr);

} // namespace TableExport
