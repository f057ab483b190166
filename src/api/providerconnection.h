#pragma once

#include "api/guarded.h"
#include "api/providerrequest.h"

#include <QMutex>
#include <QString>

// What a payment provider's service keeps of its connection: the base URL
// (without a trailing slash) and the time-out of a call, set and read from
// any thread under the service's lock, which guards its other settings too.
class ProviderConnection
{
public:
    void setBaseUrl(const QString &url);
    QString baseUrl() const;
    void setTimeoutMs(int ms);
    int timeoutMs() const;

protected:
    ProviderConnection() = default;
    ~ProviderConnection() = default;

    // Sets one of the service's settings under its lock.
    template<typename T>
    void setGuarded(T &setting, const T &value)
    {
        guardedWrite(m_mutex, setting, value);
    }

    // Whether both credentials a call needs are set.
    bool bothSet(const QString &first, const QString &second) const;

    // A call before the credentials are set goes nowhere: result then
    // carries the refusal.
    template<typename Result>
    static bool mayCall(bool configured, Result &result, const QString &refusal)
    {
        if (!configured)
            result.error = refusal;
        return configured;
    }

    mutable QMutex m_mutex;
    QString m_baseUrl;
    int m_timeoutMs = ProviderRequest::DefaultTimeoutMs;
};
