#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QAbstractItemModel;
class QBoxLayout;
class QDialog;
class QPushButton;
class QTableView;

// What the archive and the cash book build alike: a read-only table of the
// model's records, a row with "CSV Export" and "Schließen", and the export
// that asks for a file and tells how it went.
namespace RecordListParts {

QTableView *addTable(QBoxLayout *layout, QAbstractItemModel *model, const QString &objectName, QDialog *dialog);
// Returns the export button; "Schließen" accepts the dialog.
QPushButton *addExportRow(QBoxLayout *layout, QDialog *dialog);
// doneText holds %1 for the path. The content is made only once a path
// was chosen.
void exportCsv(QDialog *dialog, const QString &title, const QString &dataDir,
               const std::function<QByteArray()> &content, const QString &doneText);

} // namespace RecordListParts
