/*
 * Issues random passes and accepts each one at most once. Only a digest and an expiry time are
 * kept, in m_entries under m_mutex, so the list does not hold a usable pass. Both calls also drop
 * expired entries, which keeps unused passes from piling up.
 */
#include "api/mobiletickets.h"

#include "users/cryptoutil.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>

MobileTickets::MobileTickets(std::function<qint64()> clock)
    : m_clock(std::move(clock))
{
}

qint64 MobileTickets::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

QString MobileTickets::issue()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator *random = QRandomGenerator::system();
    for (char &byte : bytes)
        byte = char(random->generate() & 0xff);
    // 32 bytes become 43 characters once the padding is left off.
    const QString ticket = QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const qint64 at = now();
    QMutexLocker locker(&m_mutex);
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [at](const Entry &e) { return e.expiresAt <= at; }),
                    m_entries.end());
    // Issued at 1000, a pass is good up to 60999 and refused from 61000 on.
    m_entries.append({CryptoUtil::tokenDigest(ticket), at + lifetimeMs});
    return ticket;
}

bool MobileTickets::redeem(const QString &ticket)
{
    if (ticket.isEmpty())
        return false;
    const QByteArray presented = CryptoUtil::tokenDigest(ticket);
    const qint64 at = now();
    QMutexLocker locker(&m_mutex);
    // Every pass is compared in full, so the time tells nothing.
    int found = -1;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (CryptoUtil::constantTimeEquals(m_entries.at(i).digest, presented) && m_entries.at(i).expiresAt > at)
            found = i;
    }
    // Finding and removing happen under one lock, so of two racing calls one wins. The cleanup
    // comes after, as it would shift the index found.
    if (found >= 0)
        m_entries.removeAt(found);
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [at](const Entry &e) { return e.expiresAt <= at; }),
                    m_entries.end());
    return found >= 0;
}
