#pragma once

#include <QString>

// The per-user keys of the first start, in the settings scope
// "Quelmont"/"QuelmontOstrel".
namespace FirstStartFlags {

QString settingsOrganization();
QString settingsApplication();

// A first start is one without "firstStartDone"; only the key's presence
// counts, never its value.
bool isFirstStart();
void markFirstStartDone();

// True once the quick-start wizard was completed.
bool isQuickStartDone();
void markQuickStartDone();

// Nothing reads "pendingDemoData"; it is only ever removed.
void removePendingDemoData();

} // namespace FirstStartFlags
