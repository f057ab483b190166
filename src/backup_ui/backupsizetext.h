#pragma once

#include <QString>

// A backup's size as the list shows it: "1.50 KB", "1024 B", "2.00 MB".
QString backupSizeText(qint64 bytes);
