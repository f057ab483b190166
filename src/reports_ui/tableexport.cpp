#include "reports_ui/tableexport.h"

#include "reports/xlsxwriter.h"

#include <QCoreApplication>
#include <QTableWidget>

namespace TableExport {

bool exportTable(const QTableWidget *table, const QString &sheetName, const QString &path, QString *error)
{
    if (!table) {
        if (error)
            *error = QCoreApplication::translate("XlsxWriter", "Keine Tabelle angegeben");
        return false;
    }
    XlsxWriter writer;
    writer.setSheetName(sheetName);
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem *header = table->horizontalHeaderItem(column);
        headers << (header ? header->text() : QString());
    }
    writer.setHeaders(headers);
    for (int row = 0; row < table->rowCount(); ++row) {
        QList<QVariant> values;
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem *item = table->item(row, column);
            const QVariant value = item ? item->data(ValueRole) : QVariant();
            values << (value.isValid() ? value : item ? QVariant(item->text()) : QVariant());
        }
        writer.addRow(values);
    }
    return writer.write(path, error);
}

} // namespace TableExport
