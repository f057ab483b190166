#pragma once

#include "booking_ui/bookingwindowservices.h"
#include "session/housesession.h"

#include <functional>

class QWidget;

// The house session with what only the windows need: the services the
// booking windows open and the login question.
class AppContext : public HouseSession
{
    Q_OBJECT

public:
    explicit AppContext(QObject *parent = nullptr) : HouseSession(parent) {}

    // What the booking windows open (document editors and viewers, the
    // guest chooser); the main window fills it, a test may put fakes in.
    BookingWindowServices &bookingWindows() { return m_bookingWindows; }

    // Asks for a login; true when somebody is logged in after. Empty: the
    // login dialog.
    using LoginPrompt = std::function<bool(UserManager &users, QWidget *parent)>;
    const LoginPrompt &loginPrompt() const { return m_loginPrompt; }
    void setLoginPrompt(LoginPrompt prompt) { m_loginPrompt = std::move(prompt); }

private:
    BookingWindowServices m_bookingWindows;
    LoginPrompt m_loginPrompt;
};
