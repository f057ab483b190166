#pragma once

#include "settings/settingscatalogue.h"

#include <QList>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;

// Pieces the settings pages share.
namespace PageLayout {

// A status row's German name, translated.
QString statusName(const SettingsCatalogue::StatusRow &row);
// A scroll area for `tab` and the column of group boxes inside it.
QVBoxLayout *scrollingColumn(QWidget *&tab, int margins = 20, int spacing = 20);
// Fills `page` with a scroll area 15 px in from its edges; the column
// inside holds the group boxes, 16 px apart.
QVBoxLayout *insetScrollingColumn(QWidget *page);
QLabel *wrappedLabel(const QString &text);
// A titled group box at the end of the column, the explanation (when
// given) in its first line; its contents go into the layout returned.
QVBoxLayout *addBox(QVBoxLayout *column, const QString &title, const QString &explanation = QString());
// The narrow "+" and "-" buttons under a list, found by `name`.
QPushButton *smallButton(const QString &text, const QString &name);
// Those buttons side by side at the left of their row.
QHBoxLayout *buttonRow(const QList<QPushButton *> &buttons);
// Fills `page` from edge to edge with the tab widget returned, to which the
// caller adds the tabs.
QTabWidget *tabbedPage(QWidget *page);

} // namespace PageLayout
