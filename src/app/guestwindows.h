#pragma once

#include "app/windowhandler.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class AppContext;
class GuestManagementWindow;
class QAction;
struct Guest;

// The guest management windows: the entries that open one on the current
// model, the booking editor's guest choice, deleting a guest by list
// position, and closing the open windows before the session ends. The
// windows' saves and deletions reach the file through the window's save.
class GuestWindows : public WindowHandler
{
    Q_OBJECT

public:
    struct Hooks {
        // After a guest was deleted in a window: the status line counts anew.
        std::function<void()> updateStatus;
    };

    // Installs the booking editor's guest chooser into the context.
    GuestWindows(AppContext &context, WindowHooks window, Hooks hooks);

    // "Neuer Gast" (Ctrl+G), "Gäste verwalten", "Alle Gäste".
    QAction *newGuestAction() const { return m_newGuest; }
    QAction *manageGuestsAction() const { return m_manageGuests; }
    QAction *allGuestsAction() const { return m_allGuests; }

    // A guest window on the current model, with the guest of that id in
    // its card when it is above 0; null without a model.
    GuestManagementWindow *openGuestManagementWindow(int guestId);
    // Closes the open guest windows; false when one of them stays open.
    bool closeGuestWindows();
    // Deletes the guest at that position of the model's list after
    // confirmation (a second one when the guest has bookings).
    void deleteGuest(int position);

public slots:
    void onNewGuest();
    void onManageGuests();
    void onShowAllGuests();

private slots:
    void onGuestSaved(const Guest &guest);

private:
    void connectGuestManagementWindow(GuestManagementWindow *window);
    void installGuestChooser();

    Hooks m_back;
    QAction *m_newGuest = nullptr;
    QAction *m_manageGuests = nullptr;
    QAction *m_allGuests = nullptr;
    QList<QPointer<GuestManagementWindow>> m_guestWindows;
};
