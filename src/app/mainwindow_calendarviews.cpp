// Saved calendar views in the main window: the profile combo of the command
// bar, the profile dialog, the view the window starts with; and the
// occupancy plan printed from the calendar.

#include "app/mainwindow.h"

#include "calendar_ui/calendarview.h"
#include "calendar_ui/viewprofiledialog.h"
#include "calendar_ui/viewprofilemanager.h"

#include <QComboBox>
#include <QSettings>

namespace {

// Applies saved view profiles to the calendar by their id. The id comes from the settings at
// start, from the combo or from the profile dialog; the manager turns it into a profile, and only
// a profile with an id above 0 reaches the calendar. Filling the combo goes the other way and
// reads the calendar's current id to choose the entry.
const char *const LastProfileIdKey = "calendar/lastProfileId";

} // namespace

// Tries the remembered id first, then the default profile. A missing setting reads as -1 and one
// that is no number as 0, so neither is looked up. If the default has no id above 0 either, the
// calendar keeps the view it has.
void MainWindow::applyStartViewProfile()
{
    if (!m_calendarView || !m_viewProfileManager)
        return;
    const int lastId = QSettings().value(QLatin1String(LastProfileIdKey), -1).toInt();
    ViewProfile profile;
    if (lastId > 0)
        profile = m_viewProfileManager->profile(lastId);
    if (profile.id <= 0)
        profile = m_viewProfileManager->defaultProfile();
    if (profile.id > 0)
        m_calendarView->applyViewProfile(profile);
}

void MainWindow::onShowViewProfiles()
{
    if (!m_viewProfileManager)
        return;
    // The dialog is shown without blocking, so it must outlive this method: it lives on the heap
    // and deletes itself when closed.
    auto *dialog = new ViewProfileDialog(m_viewProfileManager, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ViewProfileDialog::profileApplied, this, [this](int profileId) {
        if (!m_calendarView || !m_viewProfileManager)
            return;
        const ViewProfile profile = m_viewProfileManager->profile(profileId);
        if (profile.id <= 0)
            return;
        m_calendarView->applyViewProfile(profile);
        // Only after the profile is applied, because the combo picks its entry by the calendar's
        // current id.
        populateViewProfileCombo();
    });
    dialog->show();
}

void MainWindow::onViewProfileChanged(int index)
{
    if (index < 0 || !m_viewProfileCombo || !m_viewProfileManager)
        return;
    // An entry without data gives 0 here and is ignored.
    const int profileId = m_viewProfileCombo->itemData(index).toInt();
    if (profileId > 0)
        onViewProfileSelected(profileId);
}

void MainWindow::onViewProfileSelected(int profileId)
{
    if (!m_calendarView || !m_viewProfileManager)
        return;
    const ViewProfile profile = m_viewProfileManager->profile(profileId);
    if (profile.id > 0)
        m_calendarView->applyViewProfile(profile);
}

void MainWindow::populateViewProfileCombo()
{
    if (!m_viewProfileCombo || !m_viewProfileManager)
        return;
    // Clearing and refilling moves the combo's index; without the blocker each move would be
    // signalled like a choice by the user.
    const QSignalBlocker blocker(m_viewProfileCombo);
    m_viewProfileCombo->clear();
    for (const ViewProfile &profile : m_viewProfileManager->profiles())
        m_viewProfileCombo->addItem(profile.name, profile.id);
    if (m_calendarView) {
        int id = m_calendarView->currentProfileId();
        if (id < 1)
            id = QSettings().value(QLatin1String(LastProfileIdKey), -1).toInt();
        // An id that is no longer among the entries gives -1, and the combo then stays as the
        // filling left it.
        const int index = id > 0 ? m_viewProfileCombo->findData(id) : -1;
        if (index >= 0)
            m_viewProfileCombo->setCurrentIndex(index);
    }
}

int MainWindow::currentViewProfileId() const
{
    return m_calendarView ? m_calendarView->currentProfileId() : -1;
}

void MainWindow::saveCurrentViewProfile()
{
    if (!m_calendarView || !m_viewProfileManager)
        return;
    m_viewProfileManager->saveLastState(currentViewProfileId(), m_calendarView->captureViewProfile());
}

void MainWindow::onPrintCalendar()
{
    if (m_calendarView)
        m_calendarView->printCalendar();
}
