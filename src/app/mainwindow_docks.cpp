// The room dock on the left and the guest dock on the right.

#include "app/guestdockmodel.h"
#include "app/guestwindows.h"
#include "app/mainwindow.h"
#include "app/viewactions.h"
#include "app/roomdockmodel.h"

#include "ui/iconfont.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

// Builds the room dock and the guest dock and connects them to the window. In both, a tree shows a
// filter object set on top of a dock model, and the search field and the status controls call one
// filter slot per dock. The data store is handed to the two models last, once views and
// connections stand. Later changes come in through the two refresh methods, which reload the
// models and leave widgets and filters in place. The window's view and guest helpers must exist
// before the setup runs, as it calls both.
void MainWindow::setupDocks()
{
    // ---- Rooms ----
    m_roomDock = new QDockWidget(tr("Objekte"), this);
    // Qt's saveState and restoreState find a dock by its object name, so it must stay unique and
    // unchanged, whatever the translated title says.
    m_roomDock->setObjectName(QStringLiteral("objects_dock"));
    // DockWidgetClosable is left out, so the title bar has no close button; the dock can only be
    // moved and floated there.
    m_roomDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto *roomContent = new QWidget(m_roomDock);
    auto *roomLayout = new QVBoxLayout(roomContent);
    roomLayout->setContentsMargins(4, 4, 4, 4);
    roomLayout->setSpacing(4);

    m_roomSearchEdit = new QLineEdit(roomContent);
    m_roomSearchEdit->setPlaceholderText(tr("Zimmer suchen..."));
    m_roomSearchEdit->setMinimumHeight(28);
    roomLayout->addWidget(m_roomSearchEdit);
    m_roomModel = new RoomDockModel(this);
    m_roomFilter = new RoomDockFilter(m_roomModel, this);
    m_roomTree = new QTreeView(roomContent);
    m_roomTree->setHeaderHidden(true);
    m_roomTree->setIndentation(16);
    m_roomTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Indexes from this tree's signals belong to the filter, not to m_roomModel; a row number can
    // differ between the two once rooms are filtered out.
    m_roomTree->setModel(m_roomFilter);
    // Groups always show their rooms, also the ones a filter or a rebuild
    // brings back.
    const auto expandRooms = [this] { m_roomTree->expandAll(); };
    // Connected after setModel, so the tree has handled each signal itself before it is expanded.
    // With the tree as context, Qt drops the connections when it is destroyed.
    connect(m_roomFilter, &QAbstractItemModel::modelReset, m_roomTree, expandRooms);
    connect(m_roomFilter, &QAbstractItemModel::layoutChanged, m_roomTree, expandRooms);
    connect(m_roomFilter, &QAbstractItemModel::rowsInserted, m_roomTree, expandRooms);
    roomLayout->addWidget(m_roomTree);
    roomLayout->addWidget(new QLabel(tr("Filter:"), roomContent));
    m_onlyAvailableCheck = new QCheckBox(tr("Nur verfügbare Zimmer"), roomContent);
    roomLayout->addWidget(m_onlyAvailableCheck);
    m_showInactiveCheck = new QCheckBox(tr("Inaktive Zimmer anzeigen"), roomContent);
    roomLayout->addWidget(m_showInactiveCheck);
    m_occupancyInfoLabel = new QLabel(roomContent);
    m_occupancyInfoLabel->setWordWrap(true);
    // A hidden widget takes no space in the layout, so the tree keeps the room until there is
    // something to show.
    m_occupancyInfoLabel->hide();
    roomLayout->addWidget(m_occupancyInfoLabel);
    m_roomDock->setWidget(roomContent);
    addDockWidget(Qt::LeftDockWidgetArea, m_roomDock);
    m_view->setPanel(ViewActions::Panel::Rooms, m_roomDock);

    // ---- Guests ----
    m_guestDock = new QDockWidget(tr("Gäste"), this);
    m_guestDock->setObjectName(QStringLiteral("guests_dock"));
    m_guestDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto *guestContent = new QWidget(m_guestDock);
    auto *guestLayout = new QVBoxLayout(guestContent);
    guestLayout->setContentsMargins(4, 4, 4, 4);
    guestLayout->setSpacing(4);

    auto *searchRow = new QHBoxLayout;
    m_newGuestButton = new QPushButton(guestContent);
    IconFont::setupButton(m_newGuestButton, IconFont::glyph(IconFont::Icon::AddGuest), 28, 28, 11);
    m_newGuestButton->setToolTip(tr("Neuer Gast"));
    searchRow->addWidget(m_newGuestButton);
    m_guestSearchEdit = new QLineEdit(guestContent);
    m_guestSearchEdit->setPlaceholderText(tr("Gast suchen..."));
    m_guestSearchEdit->setMinimumHeight(28);
    searchRow->addWidget(m_guestSearchEdit);
    // The row is created without a parent; adding it here hands its ownership to guestLayout.
    guestLayout->addLayout(searchRow);

    m_guestModel = new GuestDockModel(this);
    m_guestFilter = new GuestDockFilter(m_guestModel, this);
    m_guestTree = new QTreeView(guestContent);
    m_guestTree->setRootIsDecorated(false);
    // Rows of one height let the view lay out tens of thousands at once.
    m_guestTree->setUniformRowHeights(true);
    m_guestTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_guestTree->setModel(m_guestFilter);
    // A width can be set only for a column that exists, so this has to follow setModel.
    m_guestTree->setColumnWidth(0, 140);
    m_guestTree->setColumnWidth(1, 90);
    guestLayout->addWidget(m_guestTree);
    guestLayout->addWidget(new QLabel(tr("Status:"), guestContent));
    m_guestStatusFilter = new QComboBox(guestContent);
    // The filter goes by key, the shown text is translated.
    m_guestStatusFilter->addItem(tr("Alle Gäste"), QStringLiteral("all"));
    m_guestStatusFilter->addItem(tr("Eingecheckt"), QStringLiteral("checkedIn"));
    m_guestStatusFilter->addItem(tr("Ausgecheckt"), QStringLiteral("checkedOut"));
    m_guestStatusFilter->addItem(tr("Reserviert"), QStringLiteral("reserved"));
    m_guestStatusFilter->addItem(tr("Storniert"), QStringLiteral("cancelled"));
    guestLayout->addWidget(m_guestStatusFilter);
    m_guestDock->setWidget(guestContent);
    addDockWidget(Qt::RightDockWidgetArea, m_guestDock);
    m_view->setPanel(ViewActions::Panel::Guests, m_guestDock);

    connect(m_roomSearchEdit, &QLineEdit::textChanged, this, &MainWindow::onFilterRooms);
    // A double click sends clicked first and then doubleClicked, so onRoomSelected runs more than
    // once for it and has to bear the repetition.
    connect(m_roomTree, &QTreeView::clicked, this, &MainWindow::onRoomSelected);
    connect(m_roomTree, &QTreeView::doubleClicked, this, &MainWindow::onRoomSelected);
    connect(m_onlyAvailableCheck, &QCheckBox::stateChanged, this, &MainWindow::onFilterRooms);
    connect(m_showInactiveCheck, &QCheckBox::stateChanged, this, &MainWindow::onFilterRooms);
    // The button triggers the same action that the menu shows, so a disabled action makes the
    // click do nothing.
    connect(m_newGuestButton, &QPushButton::clicked, m_guests->newGuestAction(), &QAction::trigger);
    connect(m_guestSearchEdit, &QLineEdit::textChanged, this, &MainWindow::onFilterGuests);
    connect(m_guestTree, &QTreeView::doubleClicked, this, &MainWindow::onGuestSelected);
    // The first addItem already changes the current text; connecting after the list is filled
    // keeps that from starting a filter run.
    connect(m_guestStatusFilter, &QComboBox::currentTextChanged, this, &MainWindow::onFilterGuests);

    // Rows that arrive with the store find the expand connections in place.
    m_roomModel->setDataStore(m_dataStore.get());
    m_guestModel->setDataStore(m_dataStore.get());
}

void MainWindow::refreshRoomTree()
{
    // Without a model there is nothing to reload, and the call simply returns.
    if (m_roomModel)
        m_roomModel->reload();
}

void MainWindow::refreshGuestList()
{
    if (m_guestModel)
        m_guestModel->reload();
}


