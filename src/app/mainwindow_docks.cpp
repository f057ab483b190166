// The room dock on the left and the guest dock on the right.

#include "app/dashboardfigures.h"
#include "app/mainwindow.h"

#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/stayrules.h"
#include "model/bookingservice.h"
#include "model/referencedata.h"
#include "ui/iconfont.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kInactiveRoomColor(120, 120, 120);
const QColor kAvailableRoomColor(129, 199, 132);
const QColor kFullRoomColor(239, 154, 154);

} // namespace

void MainWindow::setupDocks()
{
    // ---- Rooms ----
    m_roomDock = new QDockWidget(tr("Objekte"), this);
    m_roomDock->setObjectName(QStringLiteral("objects_dock"));
    m_roomDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto *roomContent = new QWidget(m_roomDock);
    auto *roomLayout = new QVBoxLayout(roomContent);
    roomLayout->setContentsMargins(4, 4, 4, 4);
    roomLayout->setSpacing(4);

    m_roomSearchEdit = new QLineEdit(roomContent);
    m_roomSearchEdit->setPlaceholderText(tr("Zimmer suchen..."));
    m_roomSearchEdit->setMinimumHeight(28);
    roomLayout->addWidget(m_roomSearchEdit);
    m_roomTree = new QTreeWidget(roomContent);
    m_roomTree->setHeaderHidden(true);
    m_roomTree->setIndentation(16);
    roomLayout->addWidget(m_roomTree);
    roomLayout->addWidget(new QLabel(tr("Filter:"), roomContent));
    m_onlyAvailableCheck = new QCheckBox(tr("Nur verfügbare Zimmer"), roomContent);
    roomLayout->addWidget(m_onlyAvailableCheck);
    m_showInactiveCheck = new QCheckBox(tr("Inaktive Zimmer anzeigen"), roomContent);
    roomLayout->addWidget(m_showInactiveCheck);
    m_occupancyInfoLabel = new QLabel(roomContent);
    m_occupancyInfoLabel->setWordWrap(true);
    m_occupancyInfoLabel->hide();
    roomLayout->addWidget(m_occupancyInfoLabel);
    m_roomDock->setWidget(roomContent);
    addDockWidget(Qt::LeftDockWidgetArea, m_roomDock);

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
    guestLayout->addLayout(searchRow);

    m_guestTree = new QTreeWidget(guestContent);
    m_guestTree->setColumnCount(3);
    m_guestTree->setHeaderLabels(
        {tr("Name"), tr("Zimmer"), tr("Status")});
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

    connect(m_roomSearchEdit, &QLineEdit::textChanged, this, &MainWindow::onFilterRooms);
    connect(m_roomTree, &QTreeWidget::itemClicked, this, &MainWindow::onRoomSelected);
    connect(m_roomTree, &QTreeWidget::itemDoubleClicked, this, &MainWindow::onRoomSelected);
    connect(m_onlyAvailableCheck, &QCheckBox::stateChanged, this, &MainWindow::onFilterRooms);
    connect(m_showInactiveCheck, &QCheckBox::stateChanged, this, &MainWindow::refreshRoomTree);
    connect(m_newGuestButton, &QPushButton::clicked, this, &MainWindow::onNewGuest);
    connect(m_guestSearchEdit, &QLineEdit::textChanged, this, &MainWindow::onFilterGuests);
    connect(m_guestTree, &QTreeWidget::itemDoubleClicked, this, &MainWindow::onGuestSelected);
    connect(m_guestStatusFilter, &QComboBox::currentTextChanged, this, &MainWindow::onFilterGuests);

    refreshRoomTree();
    refreshGuestList();
}

void MainWindow::refreshRoomTree()
{
    if (!m_roomTree || !m_dataStore)
        return;
    m_roomTree->clear();

    const QString search = m_roomSearchEdit ? m_roomSearchEdit->text().toLower() : QString();
    const bool onlyAvailable = m_onlyAvailableCheck && m_onlyAvailableCheck->isChecked();
    const bool showInactive = m_showInactiveCheck && m_showInactiveCheck->isChecked();

    const QDate today = QDate::currentDate();
    QHash<int, int> guestsToday;
    const QList<Booking> todays = m_dataStore->bookingService().bookingsInRange(
        QDateTime(today, QTime(0, 0, 0)), QDateTime(today, QTime(23, 59, 59)));
    for (const Booking &booking : todays) {
        if (!StayRules::blocksRoom(booking.status))
            continue;
        if (StayRules::coversNight(booking, today))
            guestsToday[booking.room_id] += booking.adults + booking.children;
    }

    QHash<QString, QString> propertyColors;
    for (const Property &property : m_dataStore->properties())
        propertyColors.insert(property.name, property.color);

    QMap<QString, QList<Room>> groups; // sorted by group name
    for (const Room &room : m_dataStore->rooms()) {
        if (!showInactive && !room.is_active)
            continue;
        const RoomType *type = m_dataStore->reference().roomTypeById(room.room_type_id);
        if (!search.isEmpty()) {
            const QString typeName = type ? type->name.toLower() : QString();
            if (!room.name.toLower().contains(search) && !typeName.contains(search))
                continue;
        }
        QString group = room.building.isEmpty() ? tr("Sonstige") : room.building;
        if (room.property_id > 0) {
            if (const Property *property = m_dataStore->reference().propertyById(room.property_id)) {
                if (!property->name.isEmpty())
                    group = property->name;
            }
        }
        groups[group].append(room);
    }

    for (auto it = groups.begin(); it != groups.end(); ++it) {
        auto *groupItem = new QTreeWidgetItem(QStringList{it.key()});
        const auto color = propertyColors.constFind(it.key());
        if (color != propertyColors.cend())
            groupItem->setForeground(0, QColor(color.value()));
        m_roomTree->addTopLevelItem(groupItem);

        QList<Room> &rooms = it.value();
        std::stable_sort(rooms.begin(), rooms.end(),
                         [](const Room &a, const Room &b) { return a.name < b.name; });
        for (const Room &room : rooms) {
            const RoomType *type = m_dataStore->reference().roomTypeById(room.room_type_id);
            const int capacity = type ? type->max_capacity : 0;
            const int guests = guestsToday.value(room.id);
            const bool available = guests < capacity;
            auto *item = new QTreeWidgetItem(
                QStringList{QStringLiteral("%1 (%2/%3)").arg(room.name).arg(guests).arg(capacity)});
            item->setData(0, Qt::UserRole, room.id);
            item->setForeground(0, !room.is_active ? kInactiveRoomColor
                                   : available     ? kAvailableRoomColor
                                                   : kFullRoomColor);
            if (onlyAvailable && !available) {
                delete item;
                continue;
            }
            groupItem->addChild(item);
        }
        groupItem->setExpanded(true);
    }
}

void MainWindow::refreshGuestList()
{
    if (!m_guestTree || !m_dataStore)
        return;
    m_guestTree->setUpdatesEnabled(false);
    m_guestTree->clear();

    const bool grouped = m_dataStore->settings(ModelData::OccupancySettings)
                             .value(QStringLiteral("group_guest_bookings"), true)
                             .toBool();
    const QString search = m_guestSearchEdit ? m_guestSearchEdit->text().toLower() : QString();
    const QString filter = m_guestStatusFilter ? m_guestStatusFilter->currentData().toString() : QString();
    const QDate today = QDate::currentDate();

    for (const Guest &guest : m_dataStore->guests()) {
        if (!search.isEmpty() && !guest.first_name.toLower().contains(search)
            && !guest.last_name.toLower().contains(search))
            continue;

        const QList<Booking> bookings = m_dataStore->bookingService().bookingsForGuest(guest.id);
        bool hasCancellation = false;
        const Booking *current = nullptr;
        for (const Booking &booking : bookings) {
            if (StayRules::isCancelled(booking.status)) {
                hasCancellation = true;
                continue;
            }
            if (!current && StayRules::coversNight(booking, today))
                current = &booking;
        }

        const BookingStatus currentStatus = current ? current->status : BookingStatus::Cancelled;
        bool keep = true;
        if (filter == QLatin1String("checkedIn"))
            keep = current && currentStatus == BookingStatus::CheckedIn;
        else if (filter == QLatin1String("checkedOut"))
            keep = current && currentStatus == BookingStatus::CheckedOut;
        else if (filter == QLatin1String("reserved"))
            keep = current && (currentStatus == BookingStatus::Tentative
                               || currentStatus == BookingStatus::Confirmed);
        else if (filter == QLatin1String("cancelled"))
            keep = hasCancellation;
        if (!keep)
            continue;

        QString roomsText;
        QString statusText;
        if (grouped) {
            QStringList roomNames;
            QStringList statuses;
            for (const Booking &booking : bookings) {
                if (StayRules::isCancelled(booking.status))
                    continue;
                if (const Room *room = m_dataStore->reference().roomById(booking.room_id)) {
                    if (!roomNames.contains(room->name))
                        roomNames << room->name;
                }
                if (StayRules::coversNight(booking, today))
                    statuses << bookingStatusDisplayName(booking.status);
            }
            roomsText = roomNames.join(QStringLiteral(", "));
            statusText = statuses.join(QStringLiteral(", "));
        } else if (current) {
            if (const Room *room = m_dataStore->reference().roomById(current->room_id))
                roomsText = room->name;
            statusText = bookingStatusDisplayName(current->status);
        }

        auto *item = new QTreeWidgetItem(QStringList{guestDisplayName(guest), roomsText, statusText});
        item->setData(0, Qt::UserRole, guest.id);
        m_guestTree->addTopLevelItem(item);
    }
    m_guestTree->setUpdatesEnabled(true);
}
