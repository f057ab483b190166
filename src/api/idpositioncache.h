#pragma once

#include "model/guest.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>

#include <memory>

// Guest id -> position in the model's guest list, kept across requests: a
// page of bookings looks up a hundred guests, and a hash of fifty thousand
// built for each request cost more than the whole rest of the answer. The
// hash is built again when the list is another one, has another length or
// another last guest; every hit is checked against the record, so an edit
// in place can never hand out the wrong guest. Call with the model's read
// lock held (or on the GUI thread).
class IdPositionCache
{
public:
    const Guest *find(const QList<Guest> &guests, int id);

private:
    struct Positions
    {
        QHash<int, int> at;
    };
    std::shared_ptr<const Positions> current(const QList<Guest> &guests);

    QMutex m_mutex;
    const Guest *m_listData = nullptr;
    qsizetype m_listSize = -1;
    int m_lastId = 0;
    bool m_stale = true;
    std::shared_ptr<const Positions> m_positions;
    // Ids looked for the slow way in vain since the last build: bookings
    // of a removed guest are not searched for again on every page.
    QSet<int> m_missing;
};
