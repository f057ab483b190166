#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>

// One-time passes for opening the mobile page in a browser, which cannot
// send the API key itself. A pass works once, within its lifetime.
// Thread-safe.
class MobileTickets
{
public:
    static constexpr qint64 lifetimeMs = 60000;

    // The clock in milliseconds; the system clock when empty.
    explicit MobileTickets(std::function<qint64()> clock = {});

    // A fresh random pass (URL-safe text).
    QString issue();
    // True once for a pass that was issued and has not expired.
    bool redeem(const QString &ticket);

private:
    struct Entry
    {
        QByteArray digest;
        qint64 expiresAt = 0;
    };
    qint64 now() const;

    std::function<qint64()> m_clock;
    QMutex m_mutex;
    QList<Entry> m_entries;
};
