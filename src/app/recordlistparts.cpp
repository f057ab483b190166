/*
 * Builds the parts of a dialog that lists records and carries out its CSV export. The
 * RecordListDialog constructor sets up an empty column, and the functions append a choice row, a
 * table and a button row to such a layout, so the order of the calls is the order on screen.
 * followRows() ties a caller's update function to the model. The button from addExportRow() comes
 * back unconnected, and the caller decides what a click does, for instance running exportCsv().
 */
#include "app/recordlistparts.h"

#include "foundation/atomicfile.h"
#include "ui/messageprompt.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace RecordListParts {

namespace {

// Free functions have no QObject::tr(), so this looks texts up under a fixed context, which
// translation files must use too.
QString tr(const char *text)
{
    return QCoreApplication::translate("RecordListParts", text);
}

} // namespace

void addChoiceRow(QBoxLayout *layout, const QList<QPair<QString, QWidget *>> &choices, QDialog *dialog)
{
    auto *row = new QHBoxLayout;
    for (const auto &[label, choice] : choices) {
        row->addWidget(new QLabel(label, dialog));
        row->addWidget(choice);
    }
    row->addStretch();
    layout->addLayout(row);
}

void followRows(QAbstractItemModel *model, QDialog *dialog, const std::function<void()> &update)
{
    // These two signals have the same signature and fit in one list; modelReset has another and
    // needs its own connect. The dialog as context ends the connections when it is destroyed.
    // Changes within existing rows do not trigger update.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        QObject::connect(model, signal, dialog, update);
    QObject::connect(model, &QAbstractItemModel::modelReset, dialog, update);
}

// The view does not take ownership of the model, so its lifetime stays with the caller.
QTableView *addTable(QBoxLayout *layout, QAbstractItemModel *model, const QString &objectName, QDialog *dialog)
{
    auto *table = new QTableView(dialog);
    table->setObjectName(objectName);
    table->setModel(model);
    // The list is a record: what it shows is what the model holds.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table);
    return table;
}

QPushButton *addExportRow(QBoxLayout *layout, QDialog *dialog)
{
    auto *buttons = new QHBoxLayout;
    auto *exportButton = new QPushButton(tr("CSV Export"), dialog);
    auto *close = new QPushButton(tr("Schließen"), dialog);
    buttons->addWidget(exportButton);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    return exportButton;
}

void exportCsv(QDialog *dialog, const QString &title, const QString &dataDir,
               const std::function<QByteArray()> &content, const QString &doneText)
{
    // The prompt and the success message appear over the dialog's parent, or over the dialog
    // itself if it has none. The warning about a failed write stays on the dialog.
    QWidget *owner = dialog->parentWidget() ? dialog->parentWidget() : dialog;
    QString path = MessagePrompt::saveFileName(owner, title, dataDir, tr("CSV-Dateien (*.csv)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".csv")))
        path += QLatin1String(".csv");
    QString error;
    if (!AtomicFile::write(path, content(), &error)) {
        MessagePrompt::warning(dialog, tr("Fehler"),
                               tr("Datei konnte nicht geschrieben werden.") + QLatin1Char('\n') + error);
        return;
    }
    MessagePrompt::information(owner, tr("Erfolg"), doneText.arg(path));
}

} // namespace RecordListParts

// The store is kept as a plain pointer and not deleted here, so it must outlive the dialog's use
// of it.
RecordListDialog::RecordListDialog(DataStore *store, const QString &dataDir, const QString &title, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_dataDir(dataDir)
{
    setWindowTitle(title);
    setMinimumSize(900, 600);
    m_layout = new QVBoxLayout(this);
}
