#pragma once

#include "model/guest.h"
#include "model/guestside.h"
#include "model/recordlist.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The guest CSV layout, written and read: 25 German columns from "ID" to
// "Notizen"; the reader also knows English and other usual column names.
// Pure conversion between records and cells; the files are the caller's.
namespace GuestCsv {

// ';' unless the header has none but at least one ','.
QChar separatorFor(const QString &headerText);

QStringList header();

// The e-mail address and telephone number written for a guest: the first
// contact entry of each kind, else the guest's own field.
struct Contacts {
    QString email;
    QString phone;
};
// The written contacts of every guest that has contact entries, by guest id,
// from one pass over the entries.
QHash<int, Contacts> contactsByGuest(const RecordList<GuestCommunication> &entries);

QStringList row(const Guest &guest, const Contacts &contacts);

// Where each known field stands in a file; -1 when it is missing.
struct Columns {
    QHash<QString, int> index; // field key -> column
    int of(const char *field) const { return index.value(QLatin1String(field), -1); }
    // A file without a first-name, last-name or company column cannot be read.
    bool hasNameColumn() const;
};
Columns columnsOf(const QStringList &headerCells);

// A new guest from one record (no id, no stamps).
Guest guestFromRecord(const QStringList &record, const Columns &columns);

} // namespace GuestCsv
