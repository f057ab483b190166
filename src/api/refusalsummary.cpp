/*
 * Decides per peer, under one mutex, whether a refusal gets its log line now or is only counted
 * until the interval has passed.
 */
#include "api/refusalsummary.h"

bool RefusalSummary::admit(const QString &peer, qint64 nowMs, int *leftOut)
{
    QMutexLocker locker(&m_mutex);
    auto it = m_peers.find(peer);
    if (it != m_peers.end() && nowMs - it->lastLineMs < intervalMs) {
        ++it->leftOut;
        return false;
    }
    if (it == m_peers.end()) {
        if (m_peers.size() >= maxPeers) {
            // Peers quiet for an interval owe nothing worth keeping.
            for (auto p = m_peers.begin(); p != m_peers.end();)
                p = nowMs - p->lastLineMs >= intervalMs ? m_peers.erase(p) : std::next(p);
            // When all 4096 peers had a line within the last second, an arbitrary one goes,
            // together with its count.
            if (m_peers.size() >= maxPeers)
                m_peers.erase(m_peers.begin());
        }
        it = m_peers.insert(peer, Peer());
    }
    if (leftOut)
        *leftOut = it->leftOut;
    it->lastLineMs = nowMs;
    it->leftOut = 0;
    return true;
}
