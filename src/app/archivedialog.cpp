/*
 * Builds the window of finished bookings: two choice boxes, a table and an export button around an
 * ArchiveTableModel. A change in either box goes through fillArchiveTable() to the model, which
 * computes its lines anew. The dialog keeps no rows of its own, so display, opening and export
 * draw on the model.
 */
#include "app/archivedialog.h"

#include "app/archivetablemodel.h"
#include "app/recordlistparts.h"
#include "model/datastore.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

ArchiveDialog::ArchiveDialog(DataStore *store, const QString &dataDir, QWidget *parent)
    : RecordListDialog(store, dataDir, tr("Archiv"), parent)
{

    m_yearCombo = new QComboBox(this);
    for (int year : ArchiveList::years(QDate::currentDate().year()))
        m_yearCombo->addItem(QString::number(year), year);
    m_statusCombo = new QComboBox(this);
    const QStringList statusTexts{tr("Alle"), tr("Abgereist"), tr("Storniert"), tr("No-Show")};
    // Texts and statuses pair by position: a choice added to statusChoices() needs its text at the
    // same index, or at(i) runs out of range.
    const QList<int> statuses = ArchiveList::statusChoices();
    for (int i = 0; i < statuses.size(); ++i)
        m_statusCombo->addItem(statusTexts.at(i), statuses.at(i));
    RecordListParts::addChoiceRow(m_layout, {{tr("Jahr:"), m_yearCombo}, {tr("Status:"), m_statusCombo}}, this);

    m_model = new ArchiveTableModel(this);
    m_table = RecordListParts::addTable(m_layout, m_model, QStringLiteral("archiveTable"), this);
    QPushButton *exportButton = RecordListParts::addExportRow(m_layout, this);

    // Connected after both boxes are filled, since adding the first item to an empty box changes
    // its index and would already trigger a listing.
    connect(m_yearCombo, &QComboBox::currentIndexChanged, this, &ArchiveDialog::fillArchiveTable);
    connect(m_statusCombo, &QComboBox::currentIndexChanged, this, &ArchiveDialog::fillArchiveTable);
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { openArchivedBooking(index.row(), index.column()); });
    RecordListParts::followRows(m_model, this, [this] { updateSpan(); });
    connect(exportButton, &QPushButton::clicked, this, &ArchiveDialog::exportArchiveCsv);

    fillArchiveTable();
    m_model->setDataStore(m_store);
}

void ArchiveDialog::fillArchiveTable()
{
    m_model->setChoice(m_yearCombo->currentData().toInt(), m_statusCombo->currentData().toInt());
}

void ArchiveDialog::updateSpan()
{
    // Spans belong to the view and not to the rows, so an old one is removed first; otherwise the
    // first booking could stay stretched across the columns.
    m_table->clearSpans();
    if (m_model->showsNothingLine())
        m_table->setSpan(0, 0, 1, m_model->columnCount());
}

void ArchiveDialog::openArchivedBooking(int row, int /*column*/)
{
    // The line that reports an empty archive carries no booking id, so toInt() gives 0 and nothing
    // is opened.
    const int id = m_model->index(row, 0).data(ArchiveTableModel::BookingIdRole).toInt();
    if (id > 0)
        emit bookingOpened(id);
}

void ArchiveDialog::exportArchiveCsv()
{
    // Written from the rows the model gave, never from the cells.
    RecordListParts::exportCsv(this, tr("Archiv exportieren"), m_dataDir,
                               [this] { return ArchiveList::csv(m_model->rows()); }, tr("Archiv exportiert:\n%1"));
}
