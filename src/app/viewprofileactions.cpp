/*
 * Applies saved calendar views from the command bar's combo, from the profile dialog and at the
 * start, and hands the calendar's state and its printing on. The combo and the dialog deliver only
 * an id; the profile is then read anew from the manager and reaches the calendar only when its own
 * id is positive. Which entry the combo shows comes from the calendar or, while that has no
 * current profile, from the id kept in QSettings.
 */
#include "app/viewprofileactions.h"

#include "calendar_ui/calendarview.h"
#include "calendar_ui/viewprofiledialog.h"
#include "calendar_ui/viewprofilemanager.h"
#include "ui/uiscalemanager.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSettings>

namespace {

// Written by the calendar whenever it applies a view.
const char *const LastProfileIdKey = "calendar/lastProfileId";

} // namespace

ViewProfileActions::ViewProfileActions(CalendarView &calendar, const QString &profilesFile, QWidget *window)
    : QObject(window)
    , m_calendar(calendar)
    , m_window(window)
    , m_manager(new ViewProfileManager(profilesFile, this))
{
    m_combo = new QComboBox(window);
    m_combo->setToolTip(tr("Gespeicherte Kalender-Ansicht laden"));
    populateViewProfileCombo();
    connect(m_combo, &QComboBox::currentIndexChanged, this, &ViewProfileActions::onViewProfileChanged);

    m_profilesButton = new QPushButton(tr("Profile..."), window);
    m_profilesButton->setProperty("variant", QStringLiteral("subtle"));
    m_profilesButton->setToolTip(tr("Ansichts-Profile verwalten (speichern, löschen, bearbeiten)"));
    connect(m_profilesButton, &QPushButton::clicked, this, &ViewProfileActions::onShowViewProfiles);

    m_print = new QAction(tr("Kalender drucken..."), this);
    m_print->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    connect(m_print, &QAction::triggered, this, &ViewProfileActions::onPrintCalendar);

    // scaleChanged reports only later changes, so the first widths are set by hand.
    applyScale();
    connect(UiScaleManager::instance(), &UiScaleManager::scaleChanged, this, &ViewProfileActions::applyScale);
}

void ViewProfileActions::applyScale()
{
    const UiScaleManager *scale = UiScaleManager::instance();
    m_combo->setMinimumWidth(scale->scaled(120));
    m_combo->setMaximumWidth(scale->scaled(180));
}

void ViewProfileActions::applyStartViewProfile()
{
    // A missing key gives -1 and text that is no number gives 0; both skip the lookup. The default
    // takes over as well when the lookup yields no positive id, and without a default the calendar
    // is left as it is.
    const int lastId = QSettings().value(QLatin1String(LastProfileIdKey), -1).toInt();
    ViewProfile profile;
    if (lastId > 0)
        profile = m_manager->profile(lastId);
    if (profile.id <= 0)
        profile = m_manager->defaultProfile();
    if (profile.id > 0)
        m_calendar.applyViewProfile(profile);
}

void ViewProfileActions::onShowViewProfiles()
{
    // show() returns at once, so the dialog lives on the heap and deletes itself when closed.
    auto *dialog = new ViewProfileDialog(m_manager, m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ViewProfileDialog::profileApplied, this, [this](int profileId) {
        const ViewProfile profile = m_manager->profile(profileId);
        if (profile.id <= 0)
            return;
        m_calendar.applyViewProfile(profile);
        // The refill asks the calendar for its current profile, so it comes after the applying. It
        // also picks up names the dialog has changed.
        populateViewProfileCombo();
    });
    dialog->show();
}

void ViewProfileActions::onViewProfileChanged(int index)
{
    // Qt reports -1 when the combo has no current entry.
    if (index < 0)
        return;
    const int profileId = m_combo->itemData(index).toInt();
    if (profileId > 0)
        onViewProfileSelected(profileId);
}

void ViewProfileActions::onViewProfileSelected(int profileId)
{
    const ViewProfile profile = m_manager->profile(profileId);
    if (profile.id > 0)
        m_calendar.applyViewProfile(profile);
}

void ViewProfileActions::populateViewProfileCombo()
{
    // clear() moves the current index to -1 and the first addItem() moves it to 0; unblocked, the
    // second change would apply the first profile.
    const QSignalBlocker blocker(m_combo);
    m_combo->clear();
    for (const ViewProfile &profile : m_manager->profiles())
        m_combo->addItem(profile.name, profile.id);
    int id = m_calendar.currentProfileId();
    if (id < 1)
        id = QSettings().value(QLatin1String(LastProfileIdKey), -1).toInt();
    // An id without an entry gives -1, and the selection stays as the refill left it.
    const int index = id > 0 ? m_combo->findData(id) : -1;
    if (index >= 0)
        m_combo->setCurrentIndex(index);
}

int ViewProfileActions::currentViewProfileId() const
{
    return m_calendar.currentProfileId();
}

void ViewProfileActions::saveCurrentViewProfile()
{
    m_manager->saveLastState(currentViewProfileId(), m_calendar.captureViewProfile());
}

void ViewProfileActions::onPrintCalendar()
{
    m_calendar.printCalendar();
}
