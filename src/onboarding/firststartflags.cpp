/*
 * Keeps the marks of the first start in QSettings. Each function opens a short-lived QSettings on
 * the same organization and application pair, so a mark set by one call is seen by the next.
 */
#include "onboarding/firststartflags.h"

#include <QSettings>

namespace FirstStartFlags {

namespace {
// Stored on users' machines: with a changed key text, a finished step would look undone.
const QString FirstStartDoneKey = QStringLiteral("firstStartDone");
const QString QuickStartDoneKey = QStringLiteral("quickStartDone");
} // namespace

QString settingsOrganization() { return QStringLiteral("Quelmont"); }
QString settingsApplication() { return QStringLiteral("QuelmontOstrel"); }

bool isFirstStart()
{
    return !QSettings(settingsOrganization(), settingsApplication()).contains(FirstStartDoneKey);
}

void markFirstStartDone()
{
    QSettings(settingsOrganization(), settingsApplication()).setValue(FirstStartDoneKey, true);
}

bool isQuickStartDone()
{
    return QSettings(settingsOrganization(), settingsApplication()).value(QuickStartDoneKey, false).toBool();
}

void markQuickStartDone()
{
    QSettings(settingsOrganization(), settingsApplication()).setValue(QuickStartDoneKey, true);
}

void removePendingDemoData()
{
    QSettings(settingsOrganization(), settingsApplication()).remove(QStringLiteral("pendingDemoData"));
}

} // namespace FirstStartFlags
