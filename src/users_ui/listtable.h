#pragma once

class QTableView;

// The read-only lists of the users windows: whole rows selected one at a
// time, no editing in place, alternating rows, last column stretched.
void setupReadOnlyList(QTableView *table);
