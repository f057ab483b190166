#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class DataStore;
struct Booking;

// One booking as a calendar event, before it is written.
struct ICalExportEvent {
    QString uid;
    QDateTime start;          // arrival day, 00:00 local time
    QDateTime end;            // check-out day, 00:00 local time
    QString summary;
    QString description;      // lines separated by line feeds
    QString location;         // room name
    QDateTime created;        // invalid: no CREATED line
    QDateTime lastModified;   // invalid: no LAST-MODIFIED line
    quint32 sequence = 0;
    QString status;           // TENTATIVE, CONFIRMED or CANCELLED
};

// Writes bookings of a model as an iCalendar file (RFC 5545): one all-day
// event per booking, from the arrival day to the check-out day, stamped
// with the export time and naming the house's sender address as its
// organizer (a published event needs both). libical builds and serialises
// the components; the file is replaced only when every byte was written.
//
// A small value on the stack of its caller, GUI thread only; it changes
// nothing in the model. The error texts are fixed German texts.
class ICalExporter
{
public:
    explicit ICalExporter(DataStore *store) : m_store(store) {}

    // Every booking of the model, in list order.
    bool exportAll(const QString &path, QString *error = nullptr) const;
    // The bookings whose stay overlaps the range.
    bool exportRange(const QDateTime &from, const QDateTime &to, const QString &path,
                     QString *error = nullptr) const;
    // The bookings of one room.
    bool exportRoom(int roomId, const QString &path, QString *error = nullptr) const;
    // That one booking only, not the other guests' stays that overlap it.
    bool exportBooking(int bookingId, const QString &path, QString *error = nullptr) const;

    // The whole file: UTF-8, every line ended by CR LF, folded at 75
    // octets. `stamp` is the DTSTAMP of every event.
    QByteArray buildCalendar(const QList<Booking> &bookings,
                             const QDateTime &stamp = QDateTime::currentDateTimeUtc()) const;
    ICalExportEvent eventFromBooking(const Booking &booking) const;

    // The same for every export of the booking.
    static QString makeUid(int bookingId);

private:
    bool write(const QList<Booking> &bookings, const QString &path, QString *error) const;

    DataStore *m_store = nullptr;
};
