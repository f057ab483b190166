#pragma once

#include "api/resourcejson.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>

#include <memory>

class JsonText;

// The JSON text of list rows, kept by booking id together with the row it
// was written from. A row is written again only when it differs from that
// one in any member (Booking's own equality, the guest and room members
// and the link base), so a reused text is always the one writing would
// give. Most pages show bookings that did not change since the last one,
// and writing them was most of the cost of an answer. Safe on any thread.
class BookingTextCache
{
public:
    void append(JsonText &out, const QList<ResourceJson::BookingRow> &rows, const QByteArray &linkBase);

private:
    struct Entry
    {
        ResourceJson::BookingRow row;
        QByteArray linkBase;
        QByteArray text;
    };
    static constexpr qsizetype maxEntries = 5000;

    QMutex m_mutex;
    QHash<int, std::shared_ptr<const Entry>> m_entries;
};
