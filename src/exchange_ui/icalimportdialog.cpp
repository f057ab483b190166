/*
 * Lets the user pick an iCal file, shows its events in a table and imports the chosen ones as
 * bookings. loadFile parses the file into m_events, populatePreview makes one row per event, and
 * onImportClicked hands the events to the importer. A row number is also the index into m_events,
 * so the two must keep the same length and order. Rooms travel as ids in Qt::UserRole, with 0 for
 * an unknown one. m_filling is set while code fills the table, so that itemChanged counts as a
 * user's choice only outside that time.
 */
#include "exchange_ui/icalimportdialog.h"

#include "ui/messageprompt.h"
#include "exchange_ui/roomchoicedelegate.h"
#include "model/datastore.h"
#include "ui/thememanager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order is that of the header labels in setupUi, where the table is also created with six
// columns; a new entry has to be added in all of these places.
enum Column { DateColumn, NameColumn, StatusColumn, SourceColumn, RoomColumn, DuplicateColumn };

// Decides only the status text of the preview. A cancelled event is still counted there as
// importable unless it is a duplicate.
bool isCancelled(const ICalImportEvent &event)
{
    return event.status.compare(QLatin1String("CANCELLED"), Qt::CaseInsensitive) == 0;
}

// The edit triggers apply to the whole table, so cells outside the room column have to drop the
// editable flag themselves. The item has no owner until setItem gives it to the table.
QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

ICalImportDialog::ICalImportDialog(DataStore *store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_importer(store)
{
    setWindowTitle(tr("iCal-Import"));
    resize(800, 500);
    setupUi();
    if (ThemeManager::instance()->isDark())
        ThemeManager::instance()->applyStyleSheet();
}

void ICalImportDialog::setupUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->setContentsMargins(16, 16, 16, 16);

    auto *fileRow = new QHBoxLayout;
    m_pathEdit = new QLineEdit(this);
    m_pathEdit->setObjectName(QStringLiteral("pathEdit"));
    m_pathEdit->setReadOnly(true);
    m_pathEdit->setPlaceholderText(tr(".ics-Datei auswählen..."));
    m_browseButton = new QPushButton(tr("Durchsuchen..."), this);
    m_browseButton->setObjectName(QStringLiteral("browseButton"));
    fileRow->addWidget(m_pathEdit, 1);
    fileRow->addWidget(m_browseButton);
    layout->addLayout(fileRow);

    // One model serves the combo boxes of all rows, and populatePreview checks against it which
    // rooms may be shown. Its first entry, id 0, stands for no known room.
    m_roomChoices = new QStandardItemModel(this);
    auto *unknown = new QStandardItem(tr("(unbekannt)"));
    unknown->setData(0, Qt::UserRole);
    m_roomChoices->appendRow(unknown);

    auto *optionRow = new QHBoxLayout;
    m_skipDuplicates = new QCheckBox(tr("Dubletten überspringen"), this);
    m_skipDuplicates->setObjectName(QStringLiteral("skipDuplicatesCheck"));
    m_skipDuplicates->setChecked(true);
    m_defaultRoom = new QComboBox(this);
    m_defaultRoom->setObjectName(QStringLiteral("defaultRoomCombo"));
    // With 0 chosen, populatePreview fills in no default, and an event without a room stays at
    // "(unbekannt)".
    m_defaultRoom->addItem(tr("(Erstes verfügbares)"), 0);
    // Without a store, both lists keep just their first entry.
    if (m_store) {
        for (const Room &room : m_store->roomList()) {
            if (!room.is_active)
                continue;
            m_defaultRoom->addItem(room.name, room.id);
            auto *choice = new QStandardItem(room.name);
            choice->setData(room.id, Qt::UserRole);
            m_roomChoices->appendRow(choice);
        }
    }
    optionRow->addWidget(m_skipDuplicates);
    optionRow->addStretch();
    optionRow->addWidget(new QLabel(tr("Standard-Zimmer:"), this));
    optionRow->addWidget(m_defaultRoom);
    layout->addLayout(optionRow);

    m_table = new QTableWidget(0, 6, this);
    m_table->setObjectName(QStringLiteral("previewTable"));
    m_table->setHorizontalHeaderLabels(
        {tr("Datum"), tr("Name"), tr("Status"), tr("Quelle"), tr("Zimmer"), tr("Dublette")});
    QHeaderView *header = m_table->horizontalHeader();
    for (int column : {DateColumn, StatusColumn, SourceColumn, RoomColumn})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(DuplicateColumn, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only the room cells are editable: a click opens their combo box.
    m_table->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                             | QAbstractItemView::DoubleClicked);
    // The view does not take ownership of a delegate, so the table is made its parent to have it
    // deleted along with the table.
    m_table->setItemDelegateForColumn(RoomColumn, new RoomChoiceDelegate(m_roomChoices, m_table));
    m_table->setAlternatingRowColors(true);
    layout->addWidget(m_table, 1);

    m_statusLabel = new QLabel(tr("Keine Datei geladen."), this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    layout->addWidget(m_statusLabel);

    auto *buttonRow = new QHBoxLayout;
    m_importButton = new QPushButton(tr("Importieren"), this);
    m_importButton->setObjectName(QStringLiteral("importButton"));
    // Stays disabled until populatePreview has counted at least one importable event.
    m_importButton->setEnabled(false);
    auto *cancelButton = new QPushButton(tr("Abbrechen"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    buttonRow->addStretch();
    buttonRow->addWidget(m_importButton);
    buttonRow->addWidget(cancelButton);
    layout->addLayout(buttonRow);

    connect(m_browseButton, &QPushButton::clicked, this, &ICalImportDialog::onBrowseClicked);
    connect(m_importButton, &QPushButton::clicked, this, &ICalImportDialog::onImportClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_filling && item->column() == RoomColumn)
            onRoomChanged(item->row(), item->data(Qt::UserRole).toInt());
    });
}

void ICalImportDialog::onBrowseClicked()
{
    const QString title = tr("iCal-Datei öffnen");
    const QString filter = tr("iCal-Dateien (*.ics);;Alle Dateien (*)");
    // A file asker that has been set takes the place of the system's file dialog. An empty answer
    // from either means that nothing was picked, and the current preview stays.
    const QString path = m_fileAsker ? m_fileAsker(this, title, filter)
                                     : QFileDialog::getOpenFileName(this, title, QString(), filter);
    if (!path.isEmpty())
        loadFile(path);
}

void ICalImportDialog::loadFile(const QString &path)
{
    m_pathEdit->setText(path);
    m_events.clear();
    m_unreadable.clear();
    QString error;
    if (m_importer.parseFile(path, m_events, &error, &m_unreadable)) {
        populatePreview();
        return;
    }
    // Whatever the parser had put into the list before it failed is dropped, so m_events is as
    // empty as the table. The unreadable entries are kept for the status text.
    m_events.clear();
    m_statusLabel->setText(tr("Fehler beim Parsen: %1").arg(error) + unreadableReport());
    m_table->setRowCount(0);
    m_importButton->setEnabled(false);
}

void ICalImportDialog::populatePreview()
{
    m_filling = true;
    // Going through zero rows deletes the items of the previous file before the new rows are made.
    m_table->setRowCount(0);
    m_table->setRowCount(int(m_events.size()));
    // Read once per preview, so a later change of the combo box leaves the rows shown as they are.
    const int defaultRoom = m_defaultRoom->currentData().toInt();
    // Maps id to name for every room on offer, including 0 for "(unbekannt)", so the lookup for
    // the cell text below finds an entry even for a row without a room.
    QHash<int, QString> offered;
    for (int i = 0; i < m_roomChoices->rowCount(); ++i)
        offered.insert(m_roomChoices->item(i)->data(Qt::UserRole).toInt(), m_roomChoices->item(i)->text());
    int duplicates = 0;
    int importable = 0;
    for (int row = 0; row < m_events.size(); ++row) {
        const ICalImportEvent &event = m_events.at(row);
        if (event.isDuplicate)
            ++duplicates;
        else
            ++importable;

        const QString format = QStringLiteral("dd.MM.yyyy");
        m_table->setItem(row, DateColumn,
                         readOnlyItem(QStringLiteral("%1 – %2")
                                          .arg(event.start.toString(format), event.end.toString(format))));
        m_table->setItem(row, NameColumn, readOnlyItem(event.summary));
        m_table->setItem(row, StatusColumn,
                         readOnlyItem(isCancelled(event) ? tr("Storniert") : tr("Bestätigt")));
        m_table->setItem(row, SourceColumn, readOnlyItem(event.channel));

        // The default only fills a gap. With default room 5, an event with roomId 0 gets 5, while
        // one with roomId 3 keeps 3.
        int roomId = event.roomId == 0 && defaultRoom > 0 ? defaultRoom : event.roomId;
        // An inactive or unknown room is not offered: the row stays "(unbekannt)".
        if (!offered.contains(roomId))
            roomId = 0;
        auto *room = new QTableWidgetItem(offered.value(roomId));
        // The id goes only into the cell: m_filling holds onRoomChanged back, so m_events does not
        // have a filled-in default until onImportClicked copies it.
        room->setData(Qt::UserRole, roomId);
        m_table->setItem(row, RoomColumn, room);

        QTableWidgetItem *duplicate = readOnlyItem(event.isDuplicate ? tr("Ja") : tr("Nein"));
        if (event.isDuplicate) {
            duplicate->setForeground(QColor(ThemeTypography::errorColor));
            duplicate->setToolTip(duplicateToolTip(event));
        }
        m_table->setItem(row, DuplicateColumn, duplicate);
    }
    m_filling = false;
    updateSummary(int(m_events.size()), duplicates, importable);
    m_importButton->setEnabled(importable > 0);
}

void ICalImportDialog::updateSummary(int total, int duplicates, int importable)
{
    // Two counted nouns, each with its own plural form.
    m_statusLabel->setText(QStringLiteral("%1 · %2 · %3")
                               .arg(tr("%n Events gefunden", nullptr, total), tr("%n Dubletten", nullptr, duplicates),
                                    tr("%1 importierbar").arg(importable))
                           + unreadableReport());
}

// The text starts with a line break, so it can be appended to any status text, and is empty when
// there is nothing to report.
QString ICalImportDialog::unreadableReport() const
{
    if (m_unreadable.isEmpty())
        return QString();
    // tr replaces %n with the count and picks the plural form, and the %1 it leaves is filled by
    // arg with one entry per line.
    return QLatin1Char('\n')
           + tr("%n Events nicht importierbar:\n%1", nullptr, int(m_unreadable.size())).arg(m_unreadable.join(QLatin1Char('\n')));
}

QString ICalImportDialog::duplicateToolTip(const ICalImportEvent &event) const
{
    return tr("Buchung mit gleicher UID oder Zeitraum bereits vorhanden.\nUID: %1").arg(event.uid);
}

// The range check keeps a change in a row without an event from indexing outside the list.
void ICalImportDialog::onRoomChanged(int row, int roomId)
{
    if (row >= 0 && row < m_events.size())
        m_events[row].roomId = roomId;
}

void ICalImportDialog::onImportClicked()
{
    // Copies every room cell back, because defaults and rooms reset to 0 while the table was
    // filled have not reached m_events yet.
    for (int row = 0; row < m_table->rowCount() && row < m_events.size(); ++row) {
        if (const QTableWidgetItem *room = m_table->item(row, RoomColumn))
            m_events[row].roomId = room->data(Qt::UserRole).toInt();
    }
    QList<ICalImportEvent> chosen;
    for (const ICalImportEvent &event : std::as_const(m_events)) {
        // The box is read at the click, not when the preview is built. While it is ticked
        // duplicates are left out; unticked, they go to the importer like the rest.
        if (!(event.isDuplicate && m_skipDuplicates->isChecked()))
            chosen.append(event);
    }
    if (chosen.isEmpty()) {
        MessagePrompt::information(this, tr("Import"), tr("Keine Events zum Importieren."));
        return;
    }

    QString error;
    const int created = m_importer.importEvents(chosen, &error);
    // Events the file held but the preview could not offer are not
    // imported either.
    if (!m_unreadable.isEmpty())
        error = (m_unreadable + (error.isEmpty() ? QStringList() : QStringList{error})).join(QLatin1Char('\n'));
    // Guests may have been made even without a booking: the same list is
    // not imported twice, only a file loaded anew.
    m_importButton->setEnabled(false);
    // The dialog stays open here, so another file can be loaded, which enables the button again if
    // it holds something importable.
    if (created < 1) {
        MessagePrompt::warning(this, tr("Import"),
                               tr("Keine Buchungen importiert.%1")
                                   .arg(error.isEmpty() ? QString() : QLatin1Char('\n') + error));
        return;
    }
    const QString done = tr("%n Buchungen erfolgreich importiert.", nullptr, created);
    if (error.isEmpty())
        MessagePrompt::information(this, tr("Import erfolgreich"), done);
    else
        MessagePrompt::warning(this, tr("Import"),
                               done + QStringLiteral("\n\n") + tr("Nicht importiert:\n%1").arg(error));
    // Reached after a partial success too. Listeners are told of the file and the number of
    // bookings before the dialog closes.
    emit imported(m_pathEdit->text(), created);
    accept();
}
