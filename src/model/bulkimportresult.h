#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Outcome of a bulk import of guests or bookings.
struct BulkImportResult {
    int total = 0;
    int imported = 0;
    int skipped = 0;
    int invalid = 0;
    QHash<QString, int> errorCounts; // error code -> entries with it
    QStringList messages;            // summary first, then one per entry
};
