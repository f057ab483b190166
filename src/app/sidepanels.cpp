/*
 * Builds the two docks and ties them to the session's model: the context feeds the source models,
 * a filter sits between each of them and its tree, and clicks leave through the hooks given at
 * construction. Both docks must be built before anything else in the constructor, because handing
 * over the model and scaling touch their widgets. The search fields, check boxes and status choice
 * only set the filters and don't reload rows. The occupancy text stands apart from the lists and
 * is worked out only when updateOccupancyInfo() is called.
 */
#include "app/sidepanels.h"

#include "app/appcontext.h"
#include "app/dashboardfigures.h"
#include "app/guestdockmodel.h"
#include "app/iconbuttonscale.h"
#include "app/roomdockmodel.h"

#include "model/bookingstatus.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "ui/actionbutton.h"
#include "ui/iconfont.h"
#include "ui/uiscalemanager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QDockWidget *newDock(const QString &title, const QString &name, QWidget *parent)
{
    auto *dock = new QDockWidget(title, parent);
    // QMainWindow::saveState() and restoreState() know a dock by its object name, so renaming one
    // would lose its place in a saved layout.
    dock->setObjectName(name);
    // DockWidgetClosable is left out, so the title bar offers no close button.
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    return dock;
}

QVBoxLayout *newDockLayout(QWidget *content)
{
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    return layout;
}

// Width the guest dock needs to show its status column whole beside the
// name and room columns at their set widths.
int guestDockFitWidth(QDockWidget *dock, QTreeView *tree, int cellPadding)
{
    // Polishing applies the style's font before the text is measured; an unpolished tree could
    // still report another one.
    tree->ensurePolished();
    int longest = 0;
    const QFontMetrics metrics(tree->font());
    // Relies on the status values running from 0 to CancelledOnline: a status added after it would
    // not be measured. The two cancelled ones are left out and don't widen the dock.
    for (int status = 0; status <= int(BookingStatus::CancelledOnline); ++status) {
        if (status != int(BookingStatus::Cancelled) && status != int(BookingStatus::CancelledOnline))
            longest = std::max(longest, metrics.horizontalAdvance(bookingStatusDisplayName(status)));
    }
    // The column needs the wider of its header and its longest text with padding. A longest name
    // of 80 pixels and a padding of 40 ask for 120, unless the header's hint is larger.
    const int status = std::max(tree->header()->sectionSizeHint(GuestDockModel::StatusColumn), longest + cellPadding);
    const int content = tree->columnWidth(GuestDockModel::NameColumn) + tree->columnWidth(GuestDockModel::RoomsColumn)
        + status;
    // The scroll bar counts even while it is hidden, so the status column isn't cut off once the
    // list grows long enough to need one.
    int frame = 2 * tree->frameWidth() + tree->verticalScrollBar()->sizeHint().width();
    if (QWidget *holder = dock->widget(); holder && holder->layout()) {
        const QMargins margins = holder->layout()->contentsMargins();
        frame += margins.left() + margins.right();
    }
    frame += 2 * dock->style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, dock);
    return content + frame;
}

} // namespace

SidePanels::SidePanels(AppContext &context, WindowHooks window, Hooks hooks)
    : WindowHandler(context, std::move(window))
    , m_back(std::move(hooks))
{
    buildRoomDock();
    buildGuestDock();

    // The dock models get a plain pointer, which doesn't keep the store alive, so they must be
    // handed the new store whenever the context replaces it.
    connect(&m_context, &AppContext::modelReplaced, this, [this](const std::shared_ptr<DataStore> &model) {
        m_roomModel->setDataStore(model.get());
        m_guestModel->setDataStore(model.get());
    });
    // The signal only reports later replacements; the model that is current now has to be handed
    // over here.
    m_roomModel->setDataStore(m_context.model().get());
    m_guestModel->setDataStore(m_context.model().get());

    // Not in the window yet: the width fit waits for a scale change or
    // the window's first showing.
    applyScale();
    connect(UiScaleManager::instance(), &UiScaleManager::scaleChanged, this, [this] {
        // The width fit reads the column widths applyScale() sets, so it has to come second.
        applyScale();
        fitGuestDockWidth();
    });
}

void SidePanels::buildRoomDock()
{
    m_roomDock = newDock(tr("Objekte"), QStringLiteral("objects_dock"), m_hooks.window);
    auto *content = new QWidget(m_roomDock);
    QVBoxLayout *layout = newDockLayout(content);

    m_roomSearchEdit = new QLineEdit(content);
    m_roomSearchEdit->setPlaceholderText(tr("Zimmer suchen..."));
    layout->addWidget(m_roomSearchEdit);
    m_roomModel = new RoomDockModel(this);
    m_roomFilter = new RoomDockFilter(m_roomModel, this);
    m_roomTree = new QTreeView(content);
    m_roomTree->setHeaderHidden(true);
    m_roomTree->setIndentation(16);
    m_roomTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_roomTree->setModel(m_roomFilter);
    // Groups always show their rooms, also the ones a filter or a rebuild
    // brings back.
    const auto expandRooms = [this] { m_roomTree->expandAll(); };
    // Connected after setModel(), so the tree's own handlers for these signals run first. A reset
    // clears the tree's expanded rows, and expandAll() has to come after that to last.
    connect(m_roomFilter, &QAbstractItemModel::modelReset, m_roomTree, expandRooms);
    connect(m_roomFilter, &QAbstractItemModel::layoutChanged, m_roomTree, expandRooms);
    connect(m_roomFilter, &QAbstractItemModel::rowsInserted, m_roomTree, expandRooms);
    layout->addWidget(m_roomTree);
    layout->addWidget(new QLabel(tr("Filter:"), content));
    m_onlyAvailableCheck = new QCheckBox(tr("Nur verfügbare Zimmer"), content);
    layout->addWidget(m_onlyAvailableCheck);
    m_showInactiveCheck = new QCheckBox(tr("Inaktive Zimmer anzeigen"), content);
    layout->addWidget(m_showInactiveCheck);
    m_occupancyInfoLabel = new QLabel(content);
    m_occupancyInfoLabel->setWordWrap(true);
    // Stays hidden until updateOccupancyInfo() has text for it.
    m_occupancyInfoLabel->hide();
    layout->addWidget(m_occupancyInfoLabel);
    m_roomDock->setWidget(content);

    connect(m_roomSearchEdit, &QLineEdit::textChanged, this, &SidePanels::onFilterRooms);
    connect(m_roomTree, &QTreeView::clicked, this, &SidePanels::onRoomSelected);
    // A double click also emits clicked, so onRoomSelected() runs more than once for it and must
    // bear being repeated.
    connect(m_roomTree, &QTreeView::doubleClicked, this, &SidePanels::onRoomSelected);
    connect(m_onlyAvailableCheck, &QCheckBox::stateChanged, this, &SidePanels::onFilterRooms);
    connect(m_showInactiveCheck, &QCheckBox::stateChanged, this, &SidePanels::onFilterRooms);
}

void SidePanels::buildGuestDock()
{
    m_guestDock = newDock(tr("Gäste"), QStringLiteral("guests_dock"), m_hooks.window);
    auto *content = new QWidget(m_guestDock);
    QVBoxLayout *layout = newDockLayout(content);

    auto *searchRow = new QHBoxLayout;
    m_newGuestButton = new QPushButton(content);
    IconFont::setupButton(m_newGuestButton, IconFont::glyph(IconFont::Icon::AddGuest), 28, 28, 11);
    m_newGuestButton->setToolTip(tr("Neuer Gast"));
    searchRow->addWidget(m_newGuestButton);
    m_guestSearchEdit = new QLineEdit(content);
    m_guestSearchEdit->setPlaceholderText(tr("Gast suchen..."));
    searchRow->addWidget(m_guestSearchEdit);
    layout->addLayout(searchRow);

    m_guestModel = new GuestDockModel(this);
    m_guestFilter = new GuestDockFilter(m_guestModel, this);
    m_guestTree = new QTreeView(content);
    m_guestTree->setRootIsDecorated(false);
    // Rows of one height let the view lay out tens of thousands at once.
    m_guestTree->setUniformRowHeights(true);
    m_guestTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_guestTree->setModel(m_guestFilter);
    layout->addWidget(m_guestTree);
    layout->addWidget(new QLabel(tr("Status:"), content));
    m_guestStatusFilter = new QComboBox(content);
    // The filter goes by key, the shown text is translated.
    m_guestStatusFilter->addItem(tr("Alle Gäste"), QStringLiteral("all"));
    m_guestStatusFilter->addItem(tr("Eingecheckt"), QStringLiteral("checkedIn"));
    m_guestStatusFilter->addItem(tr("Ausgecheckt"), QStringLiteral("checkedOut"));
    m_guestStatusFilter->addItem(tr("Reserviert"), QStringLiteral("reserved"));
    m_guestStatusFilter->addItem(tr("Storniert"), QStringLiteral("cancelled"));
    layout->addWidget(m_guestStatusFilter);
    m_guestDock->setWidget(content);

    runsAction(m_newGuestButton, m_back.newGuest);
    connect(m_guestSearchEdit, &QLineEdit::textChanged, this, &SidePanels::onFilterGuests);
    connect(m_guestTree, &QTreeView::doubleClicked, this, &SidePanels::onGuestSelected);
    // Connected only after the entries are in, since adding the first one makes it current and
    // would already emit this signal.
    connect(m_guestStatusFilter, &QComboBox::currentTextChanged, this, &SidePanels::onFilterGuests);
}

void SidePanels::refreshRoomTree()
{
    m_roomModel->reload();
}

void SidePanels::refreshGuestList()
{
    m_guestModel->reload();
}

void SidePanels::onFilterRooms()
{
    // Reads all three controls on each change, so the filter gets the complete state whichever of
    // them sent the signal.
    m_roomFilter->setFilter(m_roomSearchEdit->text(), m_onlyAvailableCheck->isChecked(),
                            m_showInactiveCheck->isChecked());
}

void SidePanels::onFilterGuests()
{
    m_guestFilter->setFilter(m_guestSearchEdit->text(), m_guestStatusFilter->currentData().toString());
}

void SidePanels::onRoomSelected(const QModelIndex &index)
{
    // Brings the room's row into view; the calendar keeps the dates it
    // shows.
    if (!index.isValid() || !m_context.model() || !m_back.showRoom)
        return;
    // The id is read from column 0 whichever column was clicked. A row without one yields an
    // invalid QVariant and leads nowhere.
    const QVariant roomId = index.siblingAtColumn(0).data(Qt::UserRole);
    if (roomId.isValid())
        m_back.showRoom(roomId.toInt());
}

void SidePanels::onGuestSelected(const QModelIndex &index)
{
    if (!index.isValid() || !m_context.model() || !m_back.openGuest)
        return;
    // Takes the id from column 0, as the click may have hit the rooms or status column. A value
    // that is no number converts to 0 and is dropped with the other ids below 1.
    const QVariant guestId = index.siblingAtColumn(0).data(Qt::UserRole);
    if (!guestId.isValid() || guestId.toInt() <= 0)
        return;
    m_back.openGuest(guestId.toInt());
}

// Counts the active rooms in total and by type name, checks each against tonight's occupied set,
// and joins the results into one label text. Without a model it returns early and the label keeps
// what it showed.
void SidePanels::updateOccupancyInfo()
{
    const std::shared_ptr<DataStore> &store = m_context.model();
    if (!store)
        return;
    // A key missing from the settings counts as true, so both parts are shown until they are
    // switched off.
    const QVariantMap settings = store->settings(ModelData::OccupancySettings);
    const bool showEval = settings.value(QStringLiteral("show_occupancy_eval"), true).toBool();
    const bool showByType = settings.value(QStringLiteral("show_available_by_type"), true).toBool();
    if (!showEval && !showByType) {
        m_occupancyInfoLabel->hide();
        return;
    }

    const QDate today = QDate::currentDate();
    const QList<Room> rooms = store->rooms();
    // The same rooms the dashboard's "Belegung" counts.
    const QSet<int> occupiedRooms = DashboardFigures::occupiedRoomsTonight(*store, today);
    int total = 0;
    int occupied = 0;
    QMap<QString, int> totalByType;    // sorted by name
    QMap<QString, int> occupiedByType;
    for (const Room &room : rooms) {
        // Skipped before either count, so an inactive room with a guest adds to neither side and
        // occupied can't exceed total.
        if (!room.is_active)
            continue;
        ++total;
        // The name is the key of both maps: types that share a name share a line, and rooms whose
        // type is unknown or unnamed are gathered under "Standard".
        QString typeName;
        if (const RoomType *type = store->reference().roomTypeById(room.room_type_id))
            typeName = type->name;
        if (typeName.isEmpty())
            typeName = tr("Standard");
        ++totalByType[typeName];

        if (occupiedRooms.contains(room.id)) {
            ++occupied;
            ++occupiedByType[typeName];
        }
    }

    QStringList lines;
    // Checking total keeps a house without active rooms out of the division. With 6 of 10 rooms
    // occupied, 100.0 * 6 / 10 gives 60; the 100.0 makes it a floating-point division.
    if (showEval && total > 0)
        lines << tr("Auslastung: %1/%2 (%3)")
                     .arg(occupied)
                     .arg(total)
                     .arg(wholePercent(100.0 * occupied / total));
    if (showByType) {
        // A type with 4 rooms, 1 of them occupied, reads 3 free. value() returns 0 for a type with
        // no occupied room, so all its rooms count as free.
        for (auto it = totalByType.cbegin(); it != totalByType.cend(); ++it)
            lines << tr("%1: %2 frei").arg(it.key()).arg(it.value() - occupiedByType.value(it.key()));
    }
    m_occupancyInfoLabel->setText(lines.join(QLatin1Char('\n')));
    // No lines are left when there is no active room; the label is then hidden, not shown empty.
    m_occupancyInfoLabel->setVisible(!lines.isEmpty());
}

void SidePanels::fitGuestDockWidth()
{
    auto *window = qobject_cast<QMainWindow *>(m_hooks.window);
    if (!window)
        return;
    // The padding is the cells' padding of the style sheet, the text
    // margins and the room of a sort indicator.
    const int width = guestDockFitWidth(m_guestDock, m_guestTree, UiScaleManager::instance()->scaled(40));
    // A dock that is already wide enough, perhaps dragged wider by hand, keeps its width.
    if (m_guestDock->width() < width)
        window->resizeDocks({m_guestDock}, {width}, Qt::Horizontal);
}

// Passes the unscaled base sizes each time, so repeated calls don't add up. Column widths dragged
// by hand are set back as well.
void SidePanels::applyScale()
{
    const UiScaleManager *scale = UiScaleManager::instance();
    for (QLineEdit *edit : {m_roomSearchEdit, m_guestSearchEdit})
        edit->setMinimumHeight(scale->scaled(28));
    // The button's parent is the guest dock's content widget; the 11 is the one setupButton() got
    // in buildGuestDock().
    rescaleIconButtons(m_newGuestButton->parentWidget(), 11);
    m_guestTree->setColumnWidth(GuestDockModel::NameColumn, scale->scaled(140));
    m_guestTree->setColumnWidth(GuestDockModel::RoomsColumn, scale->scaled(90));
}
