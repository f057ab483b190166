#include "app/archivedialog.h"

#include "documents/currencyformat.h"
#include "foundation/atomicfile.h"
#include "foundation/money.h"
#include "model/datastore.h"
#include "ui/messageprompt.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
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

    m_table = new QTableWidget(0, 7, this);
    m_table->setHorizontalHeaderLabels({tr("Buchung"), tr("Zeitraum"), tr("Gast"), tr("Zimmer"), tr("Status"),
                                        tr("Umsatz"), tr("Rechnung")});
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
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &ArchiveDialog::openArchivedBooking);
    connect(exportButton, &QPushButton::clicked, this, &ArchiveDialog::exportArchiveCsv);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    fillArchiveTable();
}

void ArchiveDialog::fillArchiveTable()
{
    if (!m_store)
        return;
    m_table->clearSpans();
    m_table->setRowCount(0);
    m_rows = ArchiveList::rows(*m_store, m_yearCombo->currentData().toInt(), m_statusCombo->currentData().toInt());
    m_table->setRowCount(int(m_rows.size()));
    for (int row = 0; row < m_rows.size(); ++row) {
        const ArchiveList::Row &entry = m_rows.at(row);
        for (int column = 0; column < entry.cells.size(); ++column) {
            // The export keeps the plain amount; the table shows the money text.
            auto *item = new QTableWidgetItem(column == 5 ? CurrencyFormat::fromDataStore(m_store).format(Money::toEuros(entry.totalCents))
                                                          : entry.cells.at(column));
            if (column == 0)
                item->setData(Qt::UserRole, entry.bookingId);
            if (column == 4)
                item->setForeground(QColor(ArchiveList::statusColor(entry.status)));
            m_table->setItem(row, column, item);
        }
    }
    if (m_rows.isEmpty()) {
        m_table->setRowCount(1);
        auto *item = new QTableWidgetItem(tr("Keine archivierten Buchungen für diesen Zeitraum"));
        item->setForeground(QColor(QStringLiteral("#888888")));
        m_table->setItem(0, 0, item);
        m_table->setSpan(0, 0, 1, 7);
    }
}

void ArchiveDialog::openArchivedBooking(int row, int /*column*/)
{
    const QTableWidgetItem *item = m_table->item(row, 0);
    const int id = item ? item->data(Qt::UserRole).toInt() : 0;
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
    if (!AtomicFile::write(path, ArchiveList::csv(m_rows), &error)) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Datei konnte nicht geschrieben werden.") + QLatin1Char('\n') + error);
        return;
    }
    MessagePrompt::information(parentWidget() ? parentWidget() : this, tr("Erfolg"),
                               tr("Archiv exportiert:\n%1").arg(path));
}
