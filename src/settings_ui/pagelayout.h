#pragma once

#include "settings/settingscatalogue.h"

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

// Pieces the settings pages share.
namespace PageLayout {

// A status row's German name, translated.
QString statusName(const SettingsCatalogue::StatusRow &row);
// A scroll area for `tab` and the column of group boxes inside it.
QVBoxLayout *scrollingColumn(QWidget *&tab, int margins = 20, int spacing = 20);
QLabel *wrappedLabel(const QString &text);

} // namespace PageLayout
