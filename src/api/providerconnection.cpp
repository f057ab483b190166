/*
 * Locked access to the connection settings of a provider's service.
 */
#include "api/providerconnection.h"

#include "api/guarded.h"

void ProviderConnection::setBaseUrl(const QString &url)
{
    QMutexLocker lock(&m_mutex);
    m_baseUrl = url;
    while (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
}

QString ProviderConnection::baseUrl() const
{
    return guardedRead(m_mutex, m_baseUrl);
}

void ProviderConnection::setTimeoutMs(int ms)
{
    setGuarded(m_timeoutMs, ms);
}

int ProviderConnection::timeoutMs() const
{
    return guardedRead(m_mutex, m_timeoutMs);
}

bool ProviderConnection::bothSet(const QString &first, const QString &second) const
{
    // The parameters are references, usually to guarded members, so they are read only once the
    // lock is held; the caller must not hold it already.
    QMutexLocker lock(&m_mutex);
    return !first.isEmpty() && !second.isEmpty();
}
