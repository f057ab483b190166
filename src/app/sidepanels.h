#pragma once

#include "app/windowhandler.h"

#include <QObject>

#include <functional>

class AppContext;
class GuestDockFilter;
class GuestDockModel;
class QAction;
class QCheckBox;
class QComboBox;
class QDockWidget;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTreeView;
class RoomDockFilter;
class RoomDockModel;

// The room dock ("Objekte": rooms under their groups, search, "only
// available" and "inactive" filters, the occupancy text) and the guest dock
// ("Gäste": guests with rooms and tonight's status, search, status choice,
// "Neuer Gast"). Both lists follow the session's model; the window places
// the two docks, and the panels keep their sizes at every interface scale.
class SidePanels : public WindowHandler
{
    Q_OBJECT

public:
    // What a choice in the lists leads to outside the panels.
    struct Hooks {
        // A room clicked: its row brought into view on the calendar.
        std::function<void(int roomId)> showRoom;
        // A guest double-clicked: the guest window on that guest.
        std::function<void(int guestId)> openGuest;
        // What the guest dock's "Neuer Gast" button runs.
        QAction *newGuest = nullptr;
    };

    // `window.window` parents the docks; it must be a QMainWindow for the
    // guest dock's width fit.
    SidePanels(AppContext &context, WindowHooks window, Hooks hooks);

    QDockWidget *roomDock() const { return m_roomDock; }
    QDockWidget *guestDock() const { return m_guestDock; }
    QTreeView *roomTree() const { return m_roomTree; }
    QTreeView *guestTree() const { return m_guestTree; }

    // Builds the list's rows anew from the model.
    void refreshRoomTree();
    void refreshGuestList();
    // The room dock's occupancy text for tonight, as the occupancy
    // settings ask; hidden when they ask for none.
    void updateOccupancyInfo();
    // Widens the guest dock where it is too narrow to show its status
    // column whole.
    void fitGuestDockWidth();

public slots:
    void onFilterRooms();
    void onFilterGuests();
    void onRoomSelected(const QModelIndex &index);
    void onGuestSelected(const QModelIndex &index);

private:
    void buildRoomDock();
    void buildGuestDock();
    // The fixed sizes scaled from their unscaled base.
    void applyScale();

    Hooks m_back;

    QDockWidget *m_roomDock = nullptr;
    QDockWidget *m_guestDock = nullptr;
    QTreeView *m_roomTree = nullptr;
    QTreeView *m_guestTree = nullptr;
    RoomDockModel *m_roomModel = nullptr;
    RoomDockFilter *m_roomFilter = nullptr;
    GuestDockModel *m_guestModel = nullptr;
    GuestDockFilter *m_guestFilter = nullptr;
    QLineEdit *m_roomSearchEdit = nullptr;
    QLineEdit *m_guestSearchEdit = nullptr;
    QCheckBox *m_onlyAvailableCheck = nullptr;
    QCheckBox *m_showInactiveCheck = nullptr;
    QLabel *m_occupancyInfoLabel = nullptr;
    QComboBox *m_guestStatusFilter = nullptr;
    QPushButton *m_newGuestButton = nullptr;
};
