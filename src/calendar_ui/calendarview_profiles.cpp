// Saved calendar views: putting a profile into effect and taking the
// current view as one.

#include "calendar_ui/calendarview.h"

#include "calendar_ui/viewprofile.h"
#include "model/datastore.h"

#include <QScrollBar>
#include <QSettings>

#include <algorithm>

namespace {

const char *const LastProfileIdKey = "calendar/lastProfileId";
const char *const ScrollAlignmentKey = "scroll_alignment";

} // namespace

void CalendarView::applyViewProfile(const ViewProfile &profile)
{
    if (!profile.visibleDate.isValid())
        return;

    setZoomLevel(profile.zoomLevel);
    if (profile.roomColumnWidth > 0 && columnCount() > 0)
        setColumnWidth(0, profile.roomColumnWidth);
    m_statusFilter = profile.statusFilter;
    m_groupFilter = profile.groupFilter;

    // The alignment is a setting of the data file: later jumps to a date
    // follow it too.
    if (m_dataStore) {
        QVariantMap occupancy = m_dataStore->settings(ModelData::OccupancySettings);
        occupancy.insert(QLatin1String(ScrollAlignmentKey),
                         profile.scrollAlignment == 1 ? QStringLiteral("left") : QStringLiteral("center"));
        m_dataStore->setSettings(ModelData::OccupancySettings, occupancy);
    }
    scrollToDate(profile.visibleDate);
    reload();

    m_currentProfileId = profile.id;
    QSettings().setValue(QLatin1String(LastProfileIdKey), profile.id);
}

ViewProfile CalendarView::captureViewProfile() const
{
    ViewProfile profile;
    profile.id = m_currentProfileId;
    profile.zoomLevel = m_zoomLevel;
    profile.roomColumnWidth = columnCount() > 0 ? columnWidth(0) : profile.roomColumnWidth;
    profile.statusFilter = m_statusFilter;
    profile.groupFilter = m_groupFilter;

    // The middle of the day columns, as a centred jump puts a date there.
    const int middle = horizontalScrollBar()->value() / laidOutDayWidth() + visibleDayCount() / 2;
    const QDate date = m_startDate.addDays(middle);
    profile.visibleDate = date.isValid() ? date : QDate::currentDate();

    QString alignment = QStringLiteral("center");
    if (m_dataStore)
        alignment = m_dataStore->settings(ModelData::OccupancySettings)
                        .value(QLatin1String(ScrollAlignmentKey), alignment)
                        .toString();
    profile.scrollAlignment = alignment == QLatin1String("left") ? 1 : 0;
    return profile;
}
