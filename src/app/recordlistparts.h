#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QAbstractItemModel;
class QBoxLayout;
class QDialog;
class QPushButton;
class QTableView;
class QWidget;

// What the archive and the cash book build alike: a row of labelled
// choices, a read-only table of the model's records, a row with "CSV Export" and "Schließen", and the export
// that asks for a file and tells how it went.
namespace RecordListParts {

// Each choice after its label, left-aligned in one row.
void addChoiceRow(QBoxLayout *layout, const QList<QPair<QString, QWidget *>> &choices, QDialog *dialog);
QTableView *addTable(QBoxLayout *layout, QAbstractItemModel *model, const QString &objectName, QDialog *dialog);
// Calls update after rows came, went or the model was reset.
void followRows(QAbstractItemModel *model, QDialog *dialog, const std::function<void()> &update);
// Returns the export button; "Schließen" accepts the dialog.
QPushButton *addExportRow(QBoxLayout *layout, QDialog *dialog);
// doneText holds %1 for the path. The content is made only once a path
// was chosen.
void exportCsv(QDialog *dialog, const QString &title, const QString &dataDir,
               const std::function<QByteArray()> &content, const QString &doneText);

} // namespace RecordListParts
