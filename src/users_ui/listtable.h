#pragma once

#include <QList>

class QHBoxLayout;
class QPushButton;
class QTableView;

// The read-only lists of the users windows: whole rows selected one at a
// time, no editing in place, alternating rows, last column stretched.
void setupReadOnlyList(QTableView *table);

// The row of buttons under such a list, at its right: the list's actions,
// a gap, then `close` as the default button. Enter never runs an action.
QHBoxLayout *listButtonRow(const QList<QPushButton *> &actions, QPushButton *close);
