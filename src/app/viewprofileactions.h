#pragma once

#include <QObject>

class CalendarView;
class QAction;
class QComboBox;
class QPushButton;
class QString;
class QWidget;
class ViewProfileManager;

// Saved calendar views and the printed plan: the command bar's profile
// combo and "Profile..." button, the profile dialog, the view the window
// starts with, the last state of the calendar, and "Kalender drucken...".
class ViewProfileActions : public QObject
{
    Q_OBJECT

public:
    // The profiles are kept in `profilesFile`; `window` parents the combo,
    // the button and the dialog.
    ViewProfileActions(CalendarView &calendar, const QString &profilesFile, QWidget *window);

    // Choosing an entry applies that view; its widths follow the zoom.
    QComboBox *profileCombo() const { return m_combo; }
    // "Profile...": the dialog that edits the saved views.
    QPushButton *profilesButton() const { return m_profilesButton; }
    // "Kalender drucken..." (Ctrl+Shift+P): the plan as a PDF file.
    QAction *printAction() const { return m_print; }
    ViewProfileManager &profiles() const { return *m_manager; }

    // The view the window starts with: the last applied, else the default.
    void applyStartViewProfile();

public slots:
    void onViewProfileChanged(int index);
    void onShowViewProfiles();
    void onViewProfileSelected(int profileId);
    // Keeps the calendar as it is now as the last state.
    void saveCurrentViewProfile();
    void onPrintCalendar();

private:
    // Refills the combo without applying what it selects.
    void populateViewProfileCombo();
    int currentViewProfileId() const;
    void applyScale();

    CalendarView &m_calendar;
    QWidget *m_window;
    ViewProfileManager *m_manager = nullptr;
    QComboBox *m_combo = nullptr;
    QPushButton *m_profilesButton = nullptr;
    QAction *m_print = nullptr;
};
