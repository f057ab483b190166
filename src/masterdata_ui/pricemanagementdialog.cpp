/*
 * Lets the user edit one room type's base price together with its seasonal prices. Choosing a room
 * type loads its seasons from the store into m_seasons; adding, editing and deleting work on that
 * list and then rebuild the table from it. Each season form calls back into validateSeason, so
 * unsaved seasons count for overlaps as well. Changes made elsewhere arrive through
 * onModelChanged, which m_writing silences while onSavePrices writes.
 */
#include "masterdata_ui/pricemanagementdialog.h"

#include "documents/currencyformat.h"
#include "masterdata_ui/pricefields.h"
#include "masterdata_ui/seasondialog.h"

#include "ui/messageprompt.h"
#include "foundation/money.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "ui/iconfont.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString euroText(const DataStore *store, qint64 cents)
{
    return CurrencyFormat::fromDataStore(store).format(Money::toEuros(cents));
}

} // namespace

PriceManagementDialog::PriceManagementDialog(DataStore *store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
{
    setWindowTitle(tr("Preisverwaltung"));
    setMinimumSize(700, 500);
    setupUi();
    // Must follow setupUi, because loading a room type fills the spin boxes and the table and
    // stops the status timer. Without a store the dialog still opens, with an empty list.
    loadRoomTypes();
    if (m_store)
        connect(m_store, &DataStore::changed, this, &PriceManagementDialog::onModelChanged);
}

PriceManagementDialog::~PriceManagementDialog() = default;

void PriceManagementDialog::setupUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Zimmertyp:"), this));
    m_roomTypeCombo = new QComboBox(this);
    // This signal also fires when code moves the index, so fillRoomTypeCombo and onModelChanged
    // block it where a reload is not wanted.
    connect(m_roomTypeCombo, &QComboBox::currentIndexChanged, this, &PriceManagementDialog::onRoomTypeChanged);
    top->addWidget(m_roomTypeCombo, 1);
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("success"));
    top->addWidget(m_statusLabel);
    layout->addLayout(top);

    auto *baseGroup = new QGroupBox(tr("Grundpreis"), this);
    auto *baseForm = new QFormLayout(baseGroup);
    m_basePriceSpin = PriceFields::euroSpinBox(baseGroup);
    m_weekendPriceSpin = PriceFields::euroSpinBox(baseGroup);
    m_minNightsSpin = PriceFields::nightsSpinBox(baseGroup);
    baseForm->addRow(tr("Basispreis:"), m_basePriceSpin);
    baseForm->addRow(tr("Wochenendpreis:"), m_weekendPriceSpin);
    baseForm->addRow(tr("Min. Nächte:"), m_minNightsSpin);
    layout->addWidget(baseGroup);

    auto *seasonGroup = new QGroupBox(tr("Saisonale Preise"), this);
    auto *seasonLayout = new QVBoxLayout(seasonGroup);
    m_seasonTable = new QTableWidget(0, 6, seasonGroup);
    m_seasonTable->setHorizontalHeaderLabels(
        {tr("Name"), tr("Von"), tr("Bis"), tr("Preis"), tr("Wochenende"), tr("Nächte")});
    // One width per column in header order. The loop reads six entries, so a further column needs
    // a width here, a header above and a cell in refreshSeasonTable.
    const int widths[] = {150, 100, 100, 80, 100, 70};
    for (int column = 0; column < 6; ++column)
        m_seasonTable->setColumnWidth(column, widths[column]);
    m_seasonTable->horizontalHeader()->setStretchLastSection(false);
    m_seasonTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_seasonTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_seasonTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_seasonTable, &QTableWidget::itemSelectionChanged, this,
            &PriceManagementDialog::onSeasonSelectionChanged);
    seasonLayout->addWidget(m_seasonTable);
    auto *seasonButtons = new QHBoxLayout;
    m_addButton = new QPushButton(tr("+ Saison"), seasonGroup);
    m_editButton = new QPushButton(tr("Bearbeiten"), seasonGroup);
    m_deleteButton = new QPushButton(tr("Löschen"), seasonGroup);
    // Both need a selected row; onSeasonSelectionChanged switches them on and off.
    m_editButton->setEnabled(false);
    m_deleteButton->setEnabled(false);
    connect(m_addButton, &QPushButton::clicked, this, &PriceManagementDialog::onAddSeason);
    connect(m_editButton, &QPushButton::clicked, this, &PriceManagementDialog::onEditSeason);
    connect(m_deleteButton, &QPushButton::clicked, this, &PriceManagementDialog::onDeleteSeason);
    seasonButtons->addWidget(m_addButton);
    seasonButtons->addWidget(m_editButton);
    seasonButtons->addWidget(m_deleteButton);
    seasonButtons->addStretch();
    seasonLayout->addLayout(seasonButtons);
    layout->addWidget(seasonGroup, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    m_saveButton = new QPushButton(tr("Speichern"), this);
    m_saveButton->setProperty("variant", QStringLiteral("primary"));
    connect(m_saveButton, &QPushButton::clicked, this, &PriceManagementDialog::onSavePrices);
    bottom->addWidget(m_saveButton);
    auto *close = new QPushButton(tr("Schließen"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    // One timer, so a newer status is not cleared early by an older one's.
    m_statusTimer = new QTimer(this);
    m_statusTimer->setSingleShot(true);
    m_statusTimer->setInterval(2000);
    connect(m_statusTimer, &QTimer::timeout, m_statusLabel, &QLabel::clear);
}

void PriceManagementDialog::fillRoomTypeCombo()
{
    // Clearing the box and adding its first entry move the current index. Unblocked, that would
    // run onRoomTypeChanged and replace m_seasons, losing unsaved edits. Callers therefore pick or
    // load the room type themselves afterwards.
    const QSignalBlocker blocker(m_roomTypeCombo);
    m_roomTypeCombo->clear();
    if (m_store) {
        for (const RoomType &type : m_store->roomTypes())
            m_roomTypeCombo->addItem(type.name, type.id);
    }
}

void PriceManagementDialog::loadRoomTypes()
{
    fillRoomTypeCombo();
    // The filling was silent, so the first entry has to be loaded by a direct call.
    if (m_roomTypeCombo->count() > 0)
        onRoomTypeChanged(0);
}

void PriceManagementDialog::onRoomTypeChanged(int index)
{
    // The combo box reports -1 when it has no current entry; what was loaded last then stays.
    if (index < 0)
        return;
    m_currentRoomTypeId = m_roomTypeCombo->itemData(index).toInt();
    loadRoomTypePrices();
}

// Replaces the working list with the store's seasons for m_currentRoomTypeId, so edits not yet
// saved are gone after this call. When the id is unknown the spin boxes keep their values, but the
// seasons are still fetched anew.
void PriceManagementDialog::loadRoomTypePrices()
{
    if (!m_store)
        return;
    if (const RoomType *type = m_store->reference().roomTypeById(m_currentRoomTypeId)) {
        // Weekend price and minimum nights are not stored with the type;
        // they preset the next new season.
        m_basePriceSpin->setValue(type->basePrice());
        // A fifth on top of the base price: 80.00 presets 96.00. The spin box stops at 9999, so a
        // base price of 9000 presets 9999 and not 10800.
        m_weekendPriceSpin->setValue(type->basePrice() * 1.2);
        m_minNightsSpin->setValue(1);
    }
    m_seasons = m_store->reference().seasonalPricesForRoomType(m_currentRoomTypeId);
    refreshSeasonTable();
    // A status still showing belongs to the room type shown before.
    m_statusTimer->stop();
    m_statusLabel->clear();
}

// Rebuilds all rows in the order of m_seasons. Removing the old rows also ends the selection, so
// the user selects again before the next edit or deletion.
void PriceManagementDialog::refreshSeasonTable()
{
    m_seasonTable->setRowCount(0);
    for (const SeasonalPrice &season : std::as_const(m_seasons)) {
        const int row = m_seasonTable->rowCount();
        m_seasonTable->insertRow(row);
        const QStringList cells{season.name,
                                season.start_date.toString(QStringLiteral("dd.MM.yyyy")),
                                season.end_date.toString(QStringLiteral("dd.MM.yyyy")),
                                euroText(m_store, season.price),
                                euroText(m_store, season.weekend_price),
                                QString::number(season.min_nights)};
        for (int column = 0; column < cells.size(); ++column)
            m_seasonTable->setItem(row, column, new QTableWidgetItem(cells.at(column)));
        // Only column 0 carries the id, and selectedSeasonId reads it from there.
        m_seasonTable->item(row, 0)->setData(Qt::UserRole, season.id);
    }
}

void PriceManagementDialog::onSeasonSelectionChanged()
{
    const bool selected = !m_seasonTable->selectedItems().isEmpty();
    m_editButton->setEnabled(selected);
    m_deleteButton->setEnabled(selected);
}

// Searches by id, since row numbers and ids are unrelated. The pointer leads into m_seasons and
// must not be kept across anything that can change or reload that list.
SeasonalPrice *PriceManagementDialog::workingSeason(int id)
{
    const auto found = std::find_if(m_seasons.begin(), m_seasons.end(),
                                    [id](const SeasonalPrice &season) { return season.id == id; });
    return found == m_seasons.end() ? nullptr : &*found;
}

// Goes from any selected cell to column 0 of its row, where the id is stored. The result is 0 when
// nothing is selected, which onEditSeason and onDeleteSeason take as nothing to do.
int PriceManagementDialog::selectedSeasonId() const
{
    const QList<QTableWidgetItem *> selected = m_seasonTable->selectedItems();
    if (selected.isEmpty())
        return 0;
    const QTableWidgetItem *first = m_seasonTable->item(selected.first()->row(), 0);
    return first ? first->data(Qt::UserRole).toInt() : 0;
}

void PriceManagementDialog::showStatus(const QString &text)
{
    m_statusLabel->setText(text);
    // Starting a running timer begins its two seconds anew, so the newest text gets its full time.
    m_statusTimer->start();
}

// The season passed in presets the form and is overwritten only on acceptance; after a cancel it
// is as it was.
bool PriceManagementDialog::runSeasonDialog(SeasonalPrice &season)
{
    SeasonDialog dialog(&season, this);
    // The check runs while the form is still open and gets the form as message parent, so a
    // warning appears over the form and not behind it.
    dialog.setCheck([this](const SeasonalPrice &entered, QWidget *parent) { return validateSeason(entered, parent); });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    season = dialog.season();
    return true;
}

// Presets a season from the spin boxes as they stand, saved or not, and gives it an id only once
// the form is accepted.
void PriceManagementDialog::onAddSeason()
{
    SeasonalPrice season;
    season.room_type_id = m_currentRoomTypeId;
    season.start_date = QDate::currentDate();
    // addMonths falls back to the last day of a shorter month: 31 January gives 28 or 29 February.
    season.end_date = season.start_date.addMonths(1);
    season.price = Money::fromEuros(m_basePriceSpin->value());
    season.weekend_price = Money::fromEuros(m_weekendPriceSpin->value());
    season.min_nights = m_minNightsSpin->value();
    if (!runSeasonDialog(season))
        return;
    // Seasons are numbered apart from other records, across all room types
    // and the seasons not saved yet.
    int next = m_store ? m_store->reference().nextSeasonalPriceId() : 1;
    // The store does not know the additions in the working list. If it answers 7 and an unsaved
    // season already has 7, the new one becomes 8.
    for (const SeasonalPrice &other : std::as_const(m_seasons))
        next = std::max(next, other.id + 1);
    season.id = next;
    m_seasons.append(season);
    refreshSeasonTable();
    showStatus(tr("Saison hinzugefügt"));
}

void PriceManagementDialog::onEditSeason()
{
    const int id = selectedSeasonId();
    const SeasonalPrice *found = id == 0 ? nullptr : workingSeason(id);
    if (!found)
        return;
    // The form works on a copy, so cancelling leaves the list entry alone.
    SeasonalPrice season = *found;
    if (!runSeasonDialog(season))
        return;
    // The form runs its own event loop, in which onModelChanged can reload m_seasons. The pointer
    // found before may then be stale, so the season is looked up by id again.
    if (SeasonalPrice *stored = workingSeason(id))
        *stored = season;
    refreshSeasonTable();
    showStatus(tr("Saison aktualisiert"));
}

void PriceManagementDialog::onDeleteSeason()
{
    const int id = selectedSeasonId();
    if (id == 0)
        return;
    if (MessagePrompt::question(this, tr("Löschen"), tr("Möchten Sie diese Saison wirklich löschen?"))
        != QMessageBox::Yes)
        return;
    // The distance from the start of the array is the index. workingSeason has already detached a
    // shared list through its non-const begin(), so both pointers lie in the same array. The store
    // keeps the season until the prices are saved.
    if (const SeasonalPrice *found = workingSeason(id))
        m_seasons.removeAt(int(found - m_seasons.constData()));
    refreshSeasonTable();
    showStatus(tr("Saison gelöscht"));
}

void PriceManagementDialog::onSavePrices()
{
    if (!m_store)
        return;
    // Change signals delivered during the writes below would otherwise refill the combo box
    // between the two steps; onModelChanged returns early while this is set.
    m_writing = true;
    if (const RoomType *stored = m_store->reference().roomTypeById(m_currentRoomTypeId)) {
        // Changing a copy of the stored record carries its other fields over as they are.
        RoomType type = *stored;
        type.setBasePrice(m_basePriceSpin->value());
        m_store->reference().updateRoomType(type);
    }
    // The working list is handed over as a whole, so additions, edits and deletions are saved
    // together.
    m_store->reference().setSeasonalPricesForRoomType(m_currentRoomTypeId, m_seasons);
    m_writing = false;
    showStatus(IconFont::html(IconFont::Icon::Check) + QStringLiteral("&nbsp; ") + tr("Gespeichert"));
    // Comes after both writes and with m_writing cleared, so receivers find the new base price and
    // seasons in the model.
    emit pricesSaved();
}

// Checks run from the simple fields to the comparison with the other seasons, so the overlap test
// can rely on valid dates in the right order. The season need not be in m_seasons yet.
bool PriceManagementDialog::validateSeason(const SeasonalPrice &season, QWidget *messageParent)
{
    const auto refuse = [this, messageParent](const QString &text) {
        MessagePrompt::warning(messageParent ? messageParent : this, tr("Validierung"), text);
        return false;
    };
    if (season.name.isEmpty())
        return refuse(tr("Bitte geben Sie einen Namen ein."));
    if (!season.start_date.isValid() || !season.end_date.isValid())
        return refuse(tr("Bitte gültige Daten eingeben."));
    // Equal dates pass, so a season may last a single day.
    if (season.start_date > season.end_date)
        return refuse(tr("Startdatum muss vor Enddatum liegen."));
    if (season.price < 0)
        return refuse(tr("Preis darf nicht negativ sein."));
    // Compares with the working list and not the store, so a season deleted here no longer blocks
    // its dates. With 10 to 20 June in the list, 1 to 10 June is refused and 1 to 9 June passes.
    for (const SeasonalPrice &other : std::as_const(m_seasons)) {
        // A season being edited is still in the list under its own id and would otherwise overlap
        // itself.
        if (other.id == season.id || other.room_type_id != season.room_type_id)
            continue;
        // Both ends count, so ranges sharing one day overlap.
        if (season.start_date <= other.end_date && season.end_date >= other.start_date)
            return refuse(tr("Diese Saison überschneidet sich mit: ") + other.name);
    }
    return true;
}

// Changes that do not touch room types are ignored, as are those caused by the dialog's own save.
void PriceManagementDialog::onModelChanged(const ModelChange &change)
{
    if (m_writing || !change.touches(ModelChange::RoomType))
        return;
    // Room types added, renamed or removed elsewhere: the list follows,
    // and the seasons being edited stay while their room type does.
    fillRoomTypeCombo();
    // Searched by id, so a renamed or moved room type is found again; -1 means it was removed.
    const int index = m_roomTypeCombo->findData(m_currentRoomTypeId);
    if (index >= 0) {
        // Restoring the selection is not a new choice. Unblocked, it would reload the seasons and
        // drop unsaved edits.
        const QSignalBlocker blocker(m_roomTypeCombo);
        m_roomTypeCombo->setCurrentIndex(index);
    } else if (m_roomTypeCombo->count() > 0) {
        // The edited room type is gone, and its working list goes with it; the first remaining one
        // is loaded.
        onRoomTypeChanged(0);
    } else {
        m_currentRoomTypeId = 0;
        loadRoomTypePrices();
    }
}
