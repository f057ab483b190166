#include "api/idpositioncache.h"

std::shared_ptr<const IdPositionCache::Positions> IdPositionCache::current(const QList<Guest> &guests)
{
    QMutexLocker locker(&m_mutex);
    const int lastId = guests.isEmpty() ? 0 : guests.constLast().id;
    if (m_stale || m_listData != guests.constData() || m_listSize != guests.size() || m_lastId != lastId) {
        auto positions = std::make_shared<Positions>();
        positions->at.reserve(guests.size());
        // Backwards, so that of two guests with one id the first is found,
        // as the linear look-up of the model finds it.
        for (qsizetype i = guests.size() - 1; i >= 0; --i)
            positions->at.insert(guests.at(i).id, int(i));
        m_positions = std::move(positions);
        m_listData = guests.constData();
        m_listSize = guests.size();
        m_lastId = lastId;
        m_stale = false;
        m_missing.clear();
    }
    return m_positions;
}

const Guest *IdPositionCache::find(const QList<Guest> &guests, int id)
{
    const std::shared_ptr<const Positions> positions = current(guests);
    const int at = positions->at.value(id, -1);
    if (at >= 0 && at < guests.size() && guests.at(at).id == id)
        return &guests.at(at);
    {
        QMutexLocker locker(&m_mutex);
        if (at < 0 && m_missing.contains(id))
            return nullptr;
    }
    // The list changed in place (same storage, same length): look the slow
    // way, and have the hash built again when it was wrong.
    for (qsizetype i = 0; i < guests.size(); ++i) {
        if (guests.at(i).id == id) {
            QMutexLocker locker(&m_mutex);
            m_stale = true;
            return &guests.at(i);
        }
    }
    QMutexLocker locker(&m_mutex);
    if (at >= 0)
        m_stale = true;
    else if (m_missing.size() < 10000)
        m_missing.insert(id);
    return nullptr;
}
