#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class DataStore;
struct Guest;

// One event of an iCalendar file, as the import shows and books it.
struct ICalImportEvent {
    QString uid;
    QDateTime start;          // always valid in a kept event
    QDateTime end;
    QString summary;
    QString description;
    QString location;
    QString status;           // as written; CONFIRMED when missing
    QDateTime created;
    QDateTime lastModified;
    QString channel;          // the portal the event came from, or "Unknown"
    bool isDuplicate = false;
    int guestId = 0;          // a known guest of the summary's name, 0 for none
    int roomId = 0;           // proposed room, 0 for none; the user may change it
};

// Reads the reservations of an iCalendar file (the feeds of rental and
// booking portals) and books them: parsing reads the model and changes
// nothing; importing creates the missing guests and the bookings, and
// saves nothing. libical parses the text (unfolding, unescaping, the
// components), so an alarm inside an event stays the alarm's.
//
// GUI thread only; a small value owned by its caller.
class ICalImporter
{
public:
    // Larger files are refused before a byte is read.
    static constexpr qint64 MaxFileSize = 10 * 1024 * 1024;

    explicit ICalImporter(DataStore *store) : m_store(store) {}

    // Appends the file's events to `events`; false with the reason when
    // the file cannot be read or holds no usable event. `unreadable` gets
    // one line "<name>: <reason>" for every event that cannot be booked
    // (no readable start, no stay after it), in file order.
    bool parseFile(const QString &path, QList<ICalImportEvent> &events, QString *error = nullptr,
                   QStringList *unreadable = nullptr) const;
    // The same on the file's bytes, with channel, duplicate mark, room and
    // guest filled in from the model.
    bool parseEvents(const QByteArray &text, QList<ICalImportEvent> &events, QString *error = nullptr,
                     QStringList *unreadable = nullptr) const;
    // The events alone, without looking at the model.
    static bool extractEvents(const QByteArray &text, QList<ICalImportEvent> &events,
                              QString *error = nullptr, QStringList *unreadable = nullptr);

    // Books every event handed in (leaving out duplicates is the caller's
    // choice): a new guest where none was matched, then the booking. The
    // number of bookings made; `error` lists every event that failed, one
    // per line, and is empty when none did.
    int importEvents(const QList<ICalImportEvent> &events, QString *error = nullptr);

    static QString detectChannel(const QString &uid, const QString &summary, const QString &description);
    // "Last, First", "First Middle Last" or a single word as last name.
    static Guest guestFromSummary(const QString &summary);

private:
    DataStore *m_store = nullptr;
};
