#include "api/providerconnection.h"

void ProviderConnection::setBaseUrl(const QString &url)
{
    QMutexLocker lock(&m_mutex);
    m_baseUrl = url;
    while (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
}

QString ProviderConnection::baseUrl() const
{
    QMutexLocker lock(&m_mutex);
    return m_baseUrl;
}

void ProviderConnection::setTimeoutMs(int ms)
{
    setGuarded(m_timeoutMs, ms);
}

int ProviderConnection::timeoutMs() const
{
    QMutexLocker lock(&m_mutex);
    return m_timeoutMs;
}
