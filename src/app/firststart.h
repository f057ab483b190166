#pragma once

class MainWindow;

// The first start of the program for a user: the welcome dialog, the first
// administrator and, after an accepted welcome, the quick-start wizard on
// the window's still empty model. A completed wizard ends with demo data
// or with the wizard's model in the data file; "firstStartDone" is written
// in every case.
namespace FirstStart {

// True when the data are ready (a completed wizard); otherwise the
// window's data initialisation decides, as at any start.
bool run(MainWindow &window);

} // namespace FirstStart
