#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class DataStore;
class QAbstractItemModel;
class QBoxLayout;
class QPushButton;
class QTableView;
class QVBoxLayout;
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

// The window both are: its title and size, the store it reads, the folder
// the export starts in, and the column the parts go into.
class RecordListDialog : public QDialog
{
protected:
    RecordListDialog(DataStore *store, const QString &dataDir, const QString &title, QWidget *parent);

    DataStore *m_store;
    QString m_dataDir;
    QVBoxLayout *m_layout;
};
