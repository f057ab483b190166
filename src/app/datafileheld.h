#pragma once

#include "session/datafilelock.h"

#include <QString>

class QWidget;

// The message that another program holds a data file: at start, when
// opening one and when saving under its name.
namespace DataFileHeld {

QString title();
// Which file, which user on which machine; `consequence` follows as a
// paragraph of its own.
QString text(const QString &dataFilePath, const DataFileLock::Holder &holder, const QString &consequence);
void tell(QWidget *parent, const QString &dataFilePath, const DataFileLock::Holder &holder,
          const QString &consequence);

} // namespace DataFileHeld
