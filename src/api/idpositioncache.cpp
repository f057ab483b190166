#include "api/idpositioncache.h"

std::shared_ptr<const QHash<int, int>> IdPositionCache::current(const QList<Guest> &guests)
{
    QMutexLocker locker(&m_mutex);
    if (m_stale || m_listData != guests.constData() || m_listSize != guests.size()) {
        auto positions = std::make_shared<QHash<int, int>>();
        positions->reserve(guests.size());
        // Backwards, so that of two guests with one id the first is found,
        // as the linear look-up of the model finds it.
        for (qsizetype i = guests.size() - 1; i >= 0; --i)
            positions->insert(guests.at(i).id, int(i));
        m_positions = std::move(positions);
        m_listData = guests.constData();
        m_listSize = guests.size();
        m_stale = false;
    }
    return m_positions;
}

const Guest *IdPositionCache::find(const QList<Guest> &guests, int id)
{
    const std::shared_ptr<const QHash<int, int>> positions = current(guests);
    const int at = positions->value(id, -1);
    if (at >= 0 && at < guests.size() && guests.at(at).id == id)
        return &guests.at(at);
    // The list changed in place (same storage, same length): look the slow
    // way, and have the hash built again when it was wrong.
    for (qsizetype i = 0; i < guests.size(); ++i) {
        if (guests.at(i).id == id) {
            QMutexLocker locker(&m_mutex);
            m_stale = true;
            return &guests.at(i);
        }
    }
    if (at >= 0) {
        QMutexLocker locker(&m_mutex);
        m_stale = true;
    }
    return nullptr;
}
