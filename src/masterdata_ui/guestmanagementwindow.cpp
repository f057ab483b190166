/*
 * Builds the guest window's frame (group tree, guest list, detail tabs and mode buttons) and keeps
 * it in step with the data store. A chosen group sets the current group and refreshes the guest
 * list; a clicked list row loads that guest into the card, after a question if there are unsaved
 * edits. Both are remembered by id and looked up again when needed, because the store can change
 * or be replaced between two events. The window's own writes are bracketed by a counter so that
 * the store's change signal ignores them, while changes from elsewhere are collected into one
 * deferred refresh. Anything that opens a dialog must check the store again afterwards.
 */
#include "masterdata_ui/guestmanagementwindow.h"

#include "masterdata_ui/guestgrouplistmodel.h"
#include "masterdata_ui/rowremovalwatch.h"
#include "ui/editaccess.h"

#include "masterdata_ui/guestcardlists.h"
#include "masterdata_ui/guestlistmodel.h"
#include "ui/messageprompt.h"
#include "masterdata_ui/postalcodeservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "ui/iconfont.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

GuestManagementWindow::GuestManagementWindow(DataStore *store, QWidget *parent)
    : QMainWindow(parent)
    , store(store)
{
    setWindowTitle(tr("Gästeverwaltung / TSE Status - TSE nicht verfügbar"));
    setMinimumSize(1200, 700);
    resize(1400, 800);
    setWindowFlags(Qt::Window);

    // Has to run before the models are given the store: their pointers start as nullptr and are
    // used unchecked below. The list panel already reads the store member while it is built, which
    // works because the initialiser list has set it.
    setupUi();
    guestGroupModel->setDataStore(store);
    guestNotesModel->setDataStore(store);
    guestHistoryModel->setDataStore(store);
    refreshGroupTree();
    refreshGuestList();
    if (store) {
        // The rebuild can give system groups new ids, so the tree is refreshed again after it. The
        // change signal is connected after the rebuild, and from then on onModelChanged sees
        // changes made elsewhere.
        refreshSystemGroups();
        refreshGroupTree();
        connect(store, &DataStore::changed, this, &GuestManagementWindow::onModelChanged);
    }
    applyEditRight();

    autoSaveTimer = new QTimer(this);
    autoSaveTimer->setInterval(5000);
    connect(autoSaveTimer, &QTimer::timeout, this, &GuestManagementWindow::onAutoSave);
    autoSaveTimer->start();

    PostalCodeService *postalCodes = PostalCodeService::instance();
    // The service is reached through a shared instance, so a window opened after the data is
    // loaded skips the load.
    if (!postalCodes->isLoaded())
        postalCodes->load();
}

GuestManagementWindow::~GuestManagementWindow() = default;

// Only a user who may change guests brings the system groups up to date;
// one who may only read sees them as the file has them.
void GuestManagementWindow::refreshSystemGroups()
{
    if (!store || !EditAccess::mayEdit(store, EditArea::Guests))
        return;
    // A change signal emitted during the bracketed call arrives in onModelChanged while the
    // counter is above zero and is dropped there. A counter, unlike a flag, lets such brackets
    // nest: an inner one ending takes it from 2 to 1, and the outer one still holds.
    ++ownChanges;
    store->guestService().rebuildSystemGuestGroups();
    --ownChanges;
}

void GuestManagementWindow::setDataStore(DataStore *newStore)
{
    // The same store again, or null when there is none, changes nothing and keeps the card as it
    // is.
    if (newStore == store)
        return;
    // Drops every connection from the old store to this window; otherwise its later changes would
    // still trigger refreshes here.
    if (store)
        disconnect(store, nullptr, this, nullptr);
    store = newStore;
    // Group, guest and contact ids have a meaning only within one store. A leftover entry in
    // removedContactIds could make the next save delete an unrelated contact in the new store.
    currentGroupId = 0;
    clearForm();
    isNewGuest = false;
    removedContactIds.clear();
    if (store) {
        refreshSystemGroups();
        connect(store, &DataStore::changed, this, &GuestManagementWindow::onModelChanged);
    }
    if (guestListModel)
        guestListModel->setDataStore(store);
    guestGroupModel->setDataStore(store);
    guestNotesModel->setDataStore(store);
    guestHistoryModel->setDataStore(store);
    refreshGroupTree();
    // refreshGroupTree returns early without a store or without groups, and then does not touch
    // the list. This call brings the list up to date in those cases too.
    refreshGuestList();
    updateSaveButtonVisibility();
    updateDetailHeader();
}

void GuestManagementWindow::onModelChanged(const ModelChange &change)
{
    // The window's own changes refresh what they need themselves.
    if (ownChanges > 0)
        return;
    const bool groups = change.touches(ModelChange::GuestGroup);
    if (!groups && !change.touches(ModelChange::Guest) && !change.touches(ModelChange::Booking))
        return;
    // Recorded before the pending check, so a later change in the same burst still counts. If a
    // guest change schedules the refresh and a group change follows before it runs, the one
    // refresh covers the groups as well.
    outsideGroupsChanged = outsideGroupsChanged || groups;
    if (outsideChangePending)
        return;
    outsideChangePending = true;
    // One refresh for a burst of changes.
    QTimer::singleShot(0, this, &GuestManagementWindow::followOutsideChanges);
}

void GuestManagementWindow::followOutsideChanges()
{
    // Cleared first, so a change that arrives while this refresh is running schedules another one
    // instead of being swallowed.
    outsideChangePending = false;
    if (!store)
        return;
    // The groups come before the list, because the current group may move to another row or fall
    // back to the first one, and the list is to be refreshed with that settled.
    if (outsideGroupsChanged)
        refreshGroupTreeKeepingCurrent();
    outsideGroupsChanged = false;
    refreshGuestList();
    // The card has three outcomes: a guest that no longer exists empties it, an unedited card is
    // reloaded from the store, and a card with unsaved edits is left alone so that typing is not
    // lost. A new guest has id 0 and therefore matches neither branch.
    if (currentGuestId > 0 && !store->guestService().guestById(currentGuestId)) {
        // The guest in the card is gone; its edits have nowhere to go.
        clearForm();
        isNewGuest = false;
        updateSaveButtonVisibility();
        updateDetailHeader();
    } else if (currentGuestId > 0 && !hasUnsavedChanges) {
        loadGuestData(currentGuestId);
    }
}

// ---- Frame -------------------------------------------------------------------

void GuestManagementWindow::setupUi()
{
    auto *root = new QWidget(this);
    root->setObjectName(QStringLiteral("guestManagementRoot"));
    setCentralWidget(root);
    auto *rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(12, 12, 12, 8);
    rootLayout->setSpacing(10);

    auto *splitter = new QSplitter(Qt::Horizontal, root);
    splitter->setObjectName(QStringLiteral("guestSplitter"));
    splitter->setHandleWidth(6);
    // The panels are created without a parent; the splitter takes ownership when they are added.
    // Their order fixes the indexes used for the stretch factors below and in fitSidebarToGroups:
    // 0 groups, 1 list, 2 details.
    splitter->addWidget(createSidebar());
    splitter->addWidget(createListPanel());
    splitter->addWidget(createDetailPanel());
    // The widths add up to the initial window width of 1400. The splitter itself is narrower by
    // margins and handles, so Qt treats them as proportions. With stretch factors 0, 0 and 1,
    // later resizing goes to the detail panel.
    splitter->setSizes({240, 320, 840});
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 0);
    splitter->setStretchFactor(2, 1);
    rootLayout->addWidget(splitter, 1);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(10);
    buttonRow->setContentsMargins(4, 4, 4, 4);
    selectButton = createPrimaryButton(tr("Auswählen"), 140, root);
    connect(selectButton, &QPushButton::clicked, this, &GuestManagementWindow::onSelectGuest);
    buttonRow->addWidget(selectButton);
    // Created without text because the caption names the booking, which is known only once
    // setTargetBooking is called.
    addToBookingButton = createPrimaryButton(QString(), 220, root);
    connect(addToBookingButton, &QPushButton::clicked, this, &GuestManagementWindow::onAddToBooking);
    buttonRow->addWidget(addToBookingButton);
    buttonRow->addStretch();
    rootLayout->addLayout(buttonRow);

    // Fills the title and subtitle labels, so it has to follow createDetailPanel, which creates
    // them.
    updateDetailHeader();
}

QWidget *GuestManagementWindow::createPanelHeader(const QString &title, const QString &subtitle)
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("guestPanelHeader"));
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(12, 10, 12, 8);
    layout->setSpacing(2);
    auto *titleLabel = new QLabel(title, header);
    titleLabel->setObjectName(QStringLiteral("panelHeader"));
    layout->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto *subtitleLabel = new QLabel(subtitle, header);
        subtitleLabel->setObjectName(QStringLiteral("panelSubheader"));
        layout->addWidget(subtitleLabel);
    }
    return header;
}

// Callers cast the layout to QVBoxLayout with an unchecked static_cast, so another layout type
// here would break them without a compiler error. The panel has no parent until the splitter takes
// it.
QWidget *GuestManagementWindow::createPanel(const QString &objectName)
{
    auto *panel = new QWidget;
    panel->setObjectName(objectName);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return panel;
}

QPushButton *GuestManagementWindow::createPrimaryButton(const QString &text, int minimumWidth, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setProperty("variant", QStringLiteral("primary"));
    button->setMinimumHeight(36);
    button->setMinimumWidth(minimumWidth);
    // An explicit hide survives the parent being shown, whereas a child left untouched would
    // appear together with the window.
    button->hide();
    return button;
}

// As with createPanel, callers cast the layout unchecked, here to QHBoxLayout, to add their
// stretch.
QWidget *GuestManagementWindow::createPanelToolbar(QWidget *parent)
{
    auto *toolbar = new QWidget(parent);
    toolbar->setObjectName(QStringLiteral("guestPanelToolbar"));
    auto *layout = new QHBoxLayout(toolbar);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);
    return toolbar;
}

QPushButton *GuestManagementWindow::createIconButton(QWidget *parent, IconFont::Icon icon,
                                                     const QString &toolTip)
{
    auto *button = new QPushButton(parent);
    IconFont::setupButton(button, IconFont::glyph(icon), 28, 28, 11);
    button->setToolTip(toolTip);
    // The parent must already have a layout. Buttons appear in the order of the calls, so callers
    // add the stretch after the last button to keep the group on the left.
    parent->layout()->addWidget(button);
    return button;
}

QWidget *GuestManagementWindow::createSidebar()
{
    QWidget *sidebar = createPanel(QStringLiteral("guestSidebar"));
    auto *layout = static_cast<QVBoxLayout *>(sidebar->layout());
    layout->addWidget(createPanelHeader(tr("Gruppen"), tr("Filter nach Kategorie")));

    guestGroupModel = GuestGroupList::create(this);
    guestGroupTree = new QTreeView(sidebar);
    guestGroupTree->setObjectName(QStringLiteral("guestGroupTree"));
    guestGroupTree->setHeaderHidden(true);
    guestGroupTree->setAlternatingRowColors(true);
    guestGroupTree->setIndentation(12);
    guestGroupTree->setFrameShape(QFrame::NoFrame);
    guestGroupTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The watch is handed removingGroups, which onGroupSelected reads to ignore the neighbour the
    // view makes current when a row goes. It is set up before setModel because Qt runs slots in
    // connection order, so what it connects to the model runs ahead of the view's own handling.
    watchRowRemoval(guestGroupModel, guestGroupTree, removingGroups);
    guestGroupTree->setModel(guestGroupModel);
    // The selection model comes into being with setModel, so this connection has to follow it.
    // Setting another model later would bring a new selection model and leave this connection
    // behind.
    connect(guestGroupTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &GuestManagementWindow::onGroupSelected);
    layout->addWidget(guestGroupTree, 1);
    // A longer name, added or renamed, widens the column as well.
    connect(guestGroupModel, &QAbstractItemModel::modelReset, this, &GuestManagementWindow::fitSidebarToGroups);
    connect(guestGroupModel, &QAbstractItemModel::rowsInserted, this, &GuestManagementWindow::fitSidebarToGroups);
    connect(guestGroupModel, &QAbstractItemModel::dataChanged, this, &GuestManagementWindow::fitSidebarToGroups);

    QWidget *toolbar = createPanelToolbar(sidebar);
    addGroupButton = createIconButton(toolbar, IconFont::Icon::Add, tr("Neue Gruppe"));
    editGroupButton = createIconButton(toolbar, IconFont::Icon::Edit, tr("Gruppe bearbeiten"));
    deleteGroupButton = createIconButton(toolbar, IconFont::Icon::Delete, tr("Gruppe löschen"));
    static_cast<QHBoxLayout *>(toolbar->layout())->addStretch();
    connect(addGroupButton, &QPushButton::clicked, this, &GuestManagementWindow::onAddCustomGroup);
    connect(editGroupButton, &QPushButton::clicked, this, &GuestManagementWindow::onEditCustomGroup);
    connect(deleteGroupButton, &QPushButton::clicked, this, &GuestManagementWindow::onDeleteCustomGroup);
    layout->addWidget(toolbar);
    return sidebar;
}

void GuestManagementWindow::fitSidebarToGroups()
{
    auto *splitter = findChild<QSplitter *>(QStringLiteral("guestSplitter"));
    // Before the window is shown there is no real layout to measure. Calls skipped here are made
    // up for by showEvent.
    if (!splitter || !guestGroupTree || !isVisible() || guestGroupTree->viewport()->width() <= 0)
        return;
    // QTreeView redeclares sizeHintForColumn as protected, while it is public in the base class.
    // The cast makes it callable, and the virtual call still runs the tree's own version.
    const int needed = static_cast<QAbstractItemView *>(guestGroupTree)->sizeHintForColumn(0);
    const int missing = needed - guestGroupTree->viewport()->width();
    QList<int> sizes = splitter->sizes();
    if (missing <= 0 || sizes.size() < 3)
        return;
    // Takes no more than the detail panel can give above its minimum. If the names need 300 pixels
    // and the viewport has 220, 80 are missing; a detail panel of 840 with a minimum of 800 yields
    // 40, so the sidebar grows by 40 and the details shrink to 800. The total stays the same,
    // which leaves the list's width alone, and the sidebar is never narrowed here.
    const int taken = std::min(missing, std::max(0, sizes.at(2) - splitter->widget(2)->minimumSizeHint().width()));
    sizes[0] += taken;
    sizes[2] -= taken;
    splitter->setSizes(sizes);
}

void GuestManagementWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Once laid out in the sheet's fonts.
    QTimer::singleShot(0, this, &GuestManagementWindow::fitSidebarToGroups);
}

QWidget *GuestManagementWindow::createListPanel()
{
    QWidget *panel = createPanel(QStringLiteral("guestListPanel"));
    auto *layout = static_cast<QVBoxLayout *>(panel->layout());
    layout->addWidget(createPanelHeader(tr("Adressen"), tr("Gäste und Kontakte")));

    auto *searchRow = new QWidget(panel);
    searchRow->setObjectName(QStringLiteral("guestSearchRow"));
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(12, 0, 12, 8);
    searchLayout->setSpacing(8);
    guestSearchField = new QLineEdit(searchRow);
    guestSearchField->setObjectName(QStringLiteral("guestSearchField"));
    guestSearchField->setPlaceholderText(tr("Name, Vorname oder Firma suchen…"));
    guestSearchField->setMinimumHeight(32);
    guestSearchField->setClearButtonEnabled(true);
    // textChanged also fires when the clear button empties the field or code sets the text, so the
    // list follows those as well; textEdited would miss them.
    connect(guestSearchField, &QLineEdit::textChanged, this, &GuestManagementWindow::onSearchTextChanged);
    searchLayout->addWidget(guestSearchField);
    layout->addWidget(searchRow);

    // A view over a plain model: the list may hold tens of thousands of guests.
    guestListModel = new GuestListModel(this);
    guestTable = new QTableView(panel);
    guestTable->setObjectName(QStringLiteral("guestTable"));
    guestListModel->setListFont(guestTable->font());
    guestListModel->setDataStore(store);
    guestTable->setModel(guestListModel);
    // The badge hangs on the model's signals, so it follows the rows whichever path changed them.
    connect(guestListModel, &QAbstractItemModel::rowsInserted, this, &GuestManagementWindow::updateGuestCount);
    connect(guestListModel, &QAbstractItemModel::rowsRemoved, this, &GuestManagementWindow::updateGuestCount);
    connect(guestListModel, &QAbstractItemModel::modelReset, this, &GuestManagementWindow::updateGuestCount);
    guestTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    guestTable->setSelectionMode(QAbstractItemView::SingleSelection);
    guestTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    guestTable->setAlternatingRowColors(true);
    guestTable->setShowGrid(false);
    guestTable->setFrameShape(QFrame::NoFrame);
    guestTable->horizontalHeader()->setStretchLastSection(true);
    guestTable->horizontalHeader()->setDefaultSectionSize(120);
    guestTable->horizontalHeader()->setHighlightSections(false);
    guestTable->verticalHeader()->hide();
    // Fixed row heights: the view then never measures every row.
    guestTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Bound to the mouse click rather than to the selection, so the selectRow calls in
    // onGuestSelected and selectGuestById do not come back here as a new choice.
    connect(guestTable, &QTableView::clicked, this,
            [this](const QModelIndex &index) { onGuestSelected(index.row(), index.column()); });
    connect(guestTable, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { onGuestDoubleClicked(index.row(), index.column()); });
    layout->addWidget(guestTable, 1);

    QWidget *toolbar = createPanelToolbar(panel);
    newGuestButton = createIconButton(toolbar, IconFont::Icon::Add, tr("Neuer Gast"));
    deleteGuestButton = createIconButton(toolbar, IconFont::Icon::Delete, tr("Gast löschen"));
    exportButton = createIconButton(toolbar, IconFont::Icon::Export, tr("Gäste als CSV exportieren"));
    importButton = createIconButton(toolbar, IconFont::Icon::Import, tr("Gäste aus CSV importieren"));
    auto *toolbarLayout = static_cast<QHBoxLayout *>(toolbar->layout());
    toolbarLayout->addStretch();
    guestCountBadge = new QLabel(tr("0 Adressen"), toolbar);
    guestCountBadge->setObjectName(QStringLiteral("guestCountBadge"));
    guestCountBadge->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    toolbarLayout->addWidget(guestCountBadge);
    connect(newGuestButton, &QPushButton::clicked, this, &GuestManagementWindow::onAddNewGuest);
    connect(deleteGuestButton, &QPushButton::clicked, this, &GuestManagementWindow::onDeleteSelectedGuest);
    connect(exportButton, &QPushButton::clicked, this, &GuestManagementWindow::onExportGuestsCsv);
    connect(importButton, &QPushButton::clicked, this, &GuestManagementWindow::onImportGuestsCsv);
    layout->addWidget(toolbar);
    return panel;
}

QWidget *GuestManagementWindow::createDetailPanel()
{
    QWidget *panel = createPanel(QStringLiteral("guestDetailPanel"));
    auto *layout = static_cast<QVBoxLayout *>(panel->layout());

    auto *header = new QWidget(panel);
    header->setObjectName(QStringLiteral("guestDetailHeader"));
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(16, 14, 16, 12);
    headerLayout->setSpacing(4);
    guestDetailTitle = new QLabel(tr("Kein Gast ausgewählt"), header);
    guestDetailTitle->setObjectName(QStringLiteral("guestDetailTitle"));
    guestDetailSubtitle = new QLabel(tr("Wählen Sie einen Gast aus der Liste."), header);
    guestDetailSubtitle->setObjectName(QStringLiteral("guestDetailSubtitle"));
    headerLayout->addWidget(guestDetailTitle);
    headerLayout->addWidget(guestDetailSubtitle);
    layout->addWidget(header);

    guestDetailTabs = new QTabWidget(panel);
    guestDetailTabs->setObjectName(QStringLiteral("guestDetailTabs"));
    guestDetailTabs->setDocumentMode(true);
    QWidget *masterData = createMasterDataTab();
    QWidget *notes = createNotesTab();
    QWidget *history = createHistoryTab();
    guestDetailTabs->addTab(masterData, tr("Stammdaten"));
    guestDetailTabs->addTab(notes, tr("Notizen"));
    guestDetailTabs->addTab(history, tr("Historie"));
    layout->addWidget(guestDetailTabs, 1);
    return panel;
}

// ---- Groups ------------------------------------------------------------------

void GuestManagementWindow::refreshGroupTree()
{
    // With no groups, the current group and the list stay as they were; callers that need the list
    // refreshed anyway do it themselves.
    if (!store || !guestGroupTree || guestGroupModel->rowCount() == 0)
        return;
    showGroupRow(0);
    refreshGuestList();
}

// The row must exist in the group model. setCurrentIndex emits currentChanged, which leads to
// onGroupSelected and from there back here; showingGroup cuts that loop. Name and type are noted
// along with the id so that refreshGroupTreeKeepingCurrent can find the group under a new id.
void GuestManagementWindow::showGroupRow(int row)
{
    const QModelIndex index = guestGroupModel->index(row, 0);
    showingGroup = true;
    guestGroupTree->setCurrentIndex(index);
    showingGroup = false;
    currentGroupId = guestGroupModel->idAt(row);
    currentGroupName = index.data().toString();
    currentGroupType = index.data(GuestGroupList::TypeRole).toString();
}

void GuestManagementWindow::refreshGroupTreeKeepingCurrent()
{
    if (!store || !guestGroupTree)
        return;
    // If the current system group had id 7 and was rebuilt as 12, the search by id gives -1 and
    // name and type find it. If that fails too, the first group becomes current; with no groups
    // nothing changes. The guest list is left to the caller.
    int row = guestGroupModel->rowOfId(currentGroupId);
    if (row < 0)
        row = GuestGroupList::rowOfGroup(*guestGroupModel, currentGroupName, currentGroupType);
    if (row < 0 && guestGroupModel->rowCount() > 0)
        row = 0;
    if (row >= 0)
        showGroupRow(row);
}

void GuestManagementWindow::onGroupSelected(const QModelIndex &current)
{
    // A removed row's neighbour is not a choice; the window chooses after
    // the change.
    if (showingGroup || removingGroups || !current.isValid())
        return;
    showGroupRow(current.row());
    refreshGuestList();
}

void GuestManagementWindow::onSearchTextChanged(const QString &)
{
    refreshGuestList();
}

void GuestManagementWindow::onAddCustomGroup()
{
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("Neue Gruppe"), tr("Gruppenname:"),
                                               QLineEdit::Normal, QString(), &ok);
    // The store is checked after the dialog, not before it, because the dialog runs its own event
    // loop and the store can disappear meanwhile.
    if (!ok || name.isEmpty() || !store)
        return;
    GuestGroup group;
    group.name = name;
    group.type = QStringLiteral("custom");
    ++ownChanges;
    store->guestService().addGuestGroup(group);
    --ownChanges;
    // onModelChanged ignored the window's own change, so the refresh happens here. It makes the
    // first group current, not the one just added.
    refreshGroupTree();
}

void GuestManagementWindow::onEditCustomGroup()
{
    const QModelIndex current = guestGroupTree ? guestGroupTree->currentIndex() : QModelIndex();
    if (!current.isValid() || !store)
        return;
    const GuestGroup *stored = store->guestService().guestGroupById(guestGroupModel->idAt(current.row()));
    if (!stored || stored->type == QLatin1String("system")) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Systemgruppen können nicht bearbeitet werden."));
        return;
    }
    // A copy, because the pointer leads into the store and may no longer be valid once the dialog
    // has let other events run.
    GuestGroup group = *stored;
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("Gruppe bearbeiten"), tr("Gruppenname:"),
                                               QLineEdit::Normal, group.name, &ok);
    if (!ok || name.isEmpty() || !store)
        return;
    group.name = name;
    ++ownChanges;
    store->guestService().updateGuestGroup(group);
    --ownChanges;
    refreshGroupTree();
}

void GuestManagementWindow::onDeleteCustomGroup()
{
    const QModelIndex current = guestGroupTree ? guestGroupTree->currentIndex() : QModelIndex();
    if (!current.isValid() || !store)
        return;
    const GuestGroup *stored = store->guestService().guestGroupById(guestGroupModel->idAt(current.row()));
    if (!stored)
        return;
    if (stored->type == QLatin1String("system")) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Systemgruppen können nicht gelöscht werden."));
        return;
    }
    // Only the id is used after the question box; the stored group may be gone or moved by then.
    // Its name is read into the text before the box opens.
    const int id = stored->id;
    // The order of the two conditions matters: || evaluates from left to right, so the store is
    // checked after the box has closed.
    if (MessagePrompt::question(this, tr("Gruppe löschen"),
                                tr("Möchten Sie die Gruppe '%1' wirklich löschen?").arg(stored->name))
            != QMessageBox::Yes
        || !store)
        return;
    ++ownChanges;
    store->guestService().deleteGuestGroup(id);
    --ownChanges;
    refreshGroupTree();
    refreshGuestList();
}

// ---- Choosing a guest --------------------------------------------------------

bool GuestManagementWindow::askToSaveBeforeLeaving(const QString &text)
{
    // With nothing to lose, or for a user who may not change guests, leaving is allowed without a
    // question.
    if (!hasUnsavedChanges || !mayChangeGuests())
        return true;
    MessagePrompt::Request request;
    request.parent = this;
    request.icon = QMessageBox::Question;
    request.title = tr("Ungespeicherte Änderungen");
    request.text = text;
    request.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    const auto answer = MessagePrompt::show(request);
    if (answer == QMessageBox::Yes) {
        saveCurrentGuest();
        return true;
    }
    // Any answer other than Yes or No counts as staying, not just Cancel.
    return answer == QMessageBox::No;
}

void GuestManagementWindow::onGuestSelected(int row, int)
{
    if (!guestListModel || row < 0 || row >= guestListModel->rowCount())
        return;
    // The id is taken before the question, because saving on the way can shift the rows and the
    // same row number could then mean another guest.
    const int id = guestListModel->guestIdAt(row);
    // Clicking the guest already in the card does not reload it, so edits in progress are kept.
    // This also makes the second call of a double click harmless once the first has loaded the
    // guest.
    if (id == currentGuestId)
        return;
    if (askToSaveBeforeLeaving(tr("Möchten Sie die Änderungen speichern?")))
        loadGuestData(id);
    // The list marks the guest in the card: the one stayed with, or the
    // one chosen, wherever a new guest saved on the way moved the rows.
    const int shown = currentGuestId > 0 ? guestListModel->rowOfGuest(currentGuestId) : -1;
    if (shown >= 0)
        guestTable->selectRow(shown);
    else
        guestTable->clearSelection();
}

void GuestManagementWindow::onGuestDoubleClicked(int row, int column)
{
    // A double click only opens the guest; picking takes the button.
    onGuestSelected(row, column);
}

void GuestManagementWindow::selectGuestById(int guestId)
{
    if (guestId <= 0 || !store)
        return;
    const int row = guestListModel ? guestListModel->rowOfGuest(guestId) : -1;
    // The guest may exist but be absent from the list as it is currently filled. The card then
    // shows it while group and search stay unchanged.
    if (row < 0) {
        loadGuestData(guestId);
        return;
    }
    // The row is marked first and then handled like a click, so the unsaved-edits question
    // applies, and on Cancel onGuestSelected moves the mark back.
    guestTable->selectRow(row);
    guestTable->scrollTo(guestListModel->index(row, 0));
    onGuestSelected(row, 0);
}

void GuestManagementWindow::onAddNewGuest()
{
    if (!askToSaveBeforeLeaving(tr("Möchten Sie die Änderungen speichern?")))
        return;
    clearForm();
    // Set after the form is emptied, so the blank card starts as a new and unchanged guest
    // whatever clearing the fields did to these flags. The two updates below come last because
    // they show this state.
    isNewGuest = true;
    currentGuestId = 0;
    hasUnsavedChanges = false;
    updateSaveButtonVisibility();
    updateDetailHeader();
    firstNameEdit->setFocus();
}

void GuestManagementWindow::onSelectGuest()
{
    // A new guest that has not been saved also has id 0 and cannot be handed over yet.
    if (currentGuestId == 0) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Bitte wählen Sie einen Gast aus."));
        return;
    }
    const Guest *stored = store ? store->guestService().guestById(currentGuestId) : nullptr;
    if (!stored)
        return;
    // Receivers of the signal may change the store, which could invalidate the pointer, so they
    // get a reference to a local copy.
    const Guest chosen = *stored;
    emit guestSelected(chosen);
    close();
}

void GuestManagementWindow::setSelectionMode(bool enabled)
{
    selectionMode = enabled;
    // Switching the mode on hides the booking button even if a target booking is set; a later
    // setTargetBooking with a valid id shows it again.
    if (enabled) {
        selectButton->show();
        addToBookingButton->hide();
        setWindowTitle(tr("Gast auswählen"));
    } else {
        selectButton->hide();
    }
}

void GuestManagementWindow::setTargetBooking(int bookingId, const QString &label)
{
    targetBookingId = bookingId;
    targetBookingLabel = label;
    // An id of 0 or below ends the booking mode. Otherwise the label goes into the caption, so
    // "B12" gives "Zur Buchung 'B12' hinzufügen".
    if (bookingId > 0) {
        addToBookingButton->setText(tr("Zur Buchung '%1' hinzufügen").arg(label));
        addToBookingButton->show();
    } else {
        addToBookingButton->hide();
    }
}

void GuestManagementWindow::closeEvent(QCloseEvent *event)
{
    if (hasUnsavedChanges && mayChangeGuests()) {
        MessagePrompt::Request request;
        request.parent = this;
        request.icon = QMessageBox::Question;
        request.title = tr("Ungespeicherte Änderungen");
        request.text = tr("Möchten Sie die Änderungen am Gast speichern?");
        request.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        const auto answer = MessagePrompt::show(request);
        if (answer == QMessageBox::Yes) {
            saveCurrentGuest();
            // Changes that are still unsaved after the call mean the save did not go through, so
            // the window stays open and the edits remain in the card.
            if (hasUnsavedChanges) {
                event->ignore();
                return;
            }
        } else if (answer != QMessageBox::No) {
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
    event->accept();
}
