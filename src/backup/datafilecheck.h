#pragma once

#include <QString>

// Whether a file reads as a data file of the program: the JSON data file or
// its compressed form. A restored copy is used only when it does.
namespace DataFileCheck {

bool isDataFile(const QString &path, QString *reason = nullptr);

} // namespace DataFileCheck
