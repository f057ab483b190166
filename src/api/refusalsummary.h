#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

// Folds a flood of like refusals into at most one log line per peer per
// interval; the line that is written tells how many were left out before it.
// Thread-safe.
class RefusalSummary
{
public:
    static constexpr qint64 intervalMs = 1000;
    static constexpr int maxPeers = 4096;

    // True when a line is to be written now; *leftOut gets the refusals of
    // the peer that were not written since its last line.
    bool admit(const QString &peer, qint64 nowMs, int *leftOut);

private:
    struct Peer
    {
        qint64 lastLineMs = 0;
        int leftOut = 0;
    };
    QMutex m_mutex;
    QHash<QString, Peer> m_peers;
};
