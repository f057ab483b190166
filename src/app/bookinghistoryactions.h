#pragma once

#include "app/windowhandler.h"

#include <QObject>

class AppContext;
class QAction;
class User;

// "Rückgängig" and "Wiederholen" over the booking history: their texts
// name the step, they are enabled while there is one, and a step that
// would delete payments or services with a booking asks first.
class BookingHistoryActions : public WindowHandler
{
    Q_OBJECT

public:
    BookingHistoryActions(AppContext &context, WindowHooks hooks);

    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }

    void undo();
    void redo();
    // Texts and enabled states from the current model's history.
    void update();
    // A user who may not edit bookings gets both disabled.
    void applyUser(const User &user);

private:
    void replay(bool undoing);

    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
};
