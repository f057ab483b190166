#pragma once

class MainWindow;

// The main window's way to work at the program's start: shown (at a first
// start only after the welcome), the sign-in where accounts exist while
// the data file is read meanwhile, the first administrator, the first
// start's dialogs, then the data taken over.
namespace WindowStart {

// False when another program holds the data file (after saying who) or
// nobody signed in: the program ends, and the file read meanwhile is
// dropped unseen.
bool run(MainWindow &window, bool firstStart);

} // namespace WindowStart
