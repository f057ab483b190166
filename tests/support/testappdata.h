#pragma once

#include <QString>

// Every test runs with a home of its own (see quelmont_add_test) and with
// the standard paths in test mode; these name the program's data folder
// there.
namespace TestSupport {

// The program's data folder of this test run.
QString appDataDir();
// The data file the program opens at start.
QString dataFile();
// Removes the data folder, so that the next step starts as a first start.
void clearAppData();

} // namespace TestSupport
