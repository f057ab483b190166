#include "app/archivedialog.h"

#include "app/archivetablemodel.h"
#include "foundation/atomicfile.h"
#include "model/datastore.h"
#include "ui/messageprompt.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

ArchiveDialog::ArchiveDialog(DataStore *store, const QString &dataDir, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_dataDir(dataDir)
{
    setWindowTitle(tr("Archiv"));
    setMinimumSize(900, 600);
    auto *layout = new QVBoxLayout(this);

    auto *choices = new QHBoxLayout;
    m_yearCombo = new QComboBox(this);
    for (int year : ArchiveList::years(QDate::currentDate().year()))
        m_yearCombo->addItem(QString::number(year), year);
    m_statusCombo = new QComboBox(this);
    const QStringList statusTexts{tr("Alle"), tr("Abgereist"), tr("Storniert"), tr("No-Show")};
    const QList<int> statuses = ArchiveList::statusChoices();
    for (int i = 0; i < statuses.size(); ++i)
        m_statusCombo->addItem(statusTexts.at(i), statuses.at(i));
    choices->addWidget(new QLabel(tr("Jahr:"), this));
    choices->addWidget(m_yearCombo);
    choices->addWidget(new QLabel(tr("Status:"), this));
    choices->addWidget(m_statusCombo);
    choices->addStretch();
    layout->addLayout(choices);

    m_model = new ArchiveTableModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("archiveTable"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table);

    auto *buttons = new QHBoxLayout;
    auto *exportButton = new QPushButton(tr("CSV Export"), this);
    auto *close = new QPushButton(tr("Schließen"), this);
    buttons->addWidget(exportButton);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(m_yearCombo, &QComboBox::currentIndexChanged, this, &ArchiveDialog::fillArchiveTable);
    connect(m_statusCombo, &QComboBox::currentIndexChanged, this, &ArchiveDialog::fillArchiveTable);
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { openArchivedBooking(index.row(), index.column()); });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, this, &ArchiveDialog::updateSpan);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ArchiveDialog::updateSpan);
    connect(exportButton, &QPushButton::clicked, this, &ArchiveDialog::exportArchiveCsv);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    fillArchiveTable();
    m_model->setDataStore(m_store);
}

void ArchiveDialog::fillArchiveTable()
{
    m_model->setChoice(m_yearCombo->currentData().toInt(), m_statusCombo->currentData().toInt());
}

void ArchiveDialog::updateSpan()
{
    m_table->clearSpans();
    if (m_model->showsNothingLine())
        m_table->setSpan(0, 0, 1, m_model->columnCount());
}

void ArchiveDialog::openArchivedBooking(int row, int /*column*/)
{
    const int id = m_model->index(row, 0).data(ArchiveTableModel::BookingIdRole).toInt();
    if (id > 0)
        emit bookingOpened(id);
}

void ArchiveDialog::exportArchiveCsv()
{
    QString path = MessagePrompt::saveFileName(parentWidget() ? parentWidget() : this, tr("Archiv exportieren"),
                                               m_dataDir, tr("CSV-Dateien (*.csv)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".csv")))
        path += QLatin1String(".csv");
    // Written from the rows the model gave, never from the cells.
    QString error;
    if (!AtomicFile::write(path, ArchiveList::csv(m_model->rows()), &error)) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Datei konnte nicht geschrieben werden.") + QLatin1Char('\n') + error);
        return;
    }
    MessagePrompt::information(parentWidget() ? parentWidget() : this, tr("Erfolg"),
                               tr("Archiv exportiert:\n%1").arg(path));
}
