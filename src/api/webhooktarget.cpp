#include "api/webhooktarget.h"

#include <QHostAddress>

namespace WebhookTarget {

namespace {

bool isLocalAddress(QHostAddress address)
{
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        bool mapped = false;
        const QHostAddress v4(address.toIPv4Address(&mapped));
        if (mapped)
            address = v4;
    }
    if (address.isLoopback() || address.isLinkLocal() || address.isNull()
        || address == QHostAddress(QHostAddress::AnyIPv4) || address == QHostAddress(QHostAddress::AnyIPv6))
        return true;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        return address.isInSubnet(QHostAddress("10.0.0.0"), 8)
            || address.isInSubnet(QHostAddress("172.16.0.0"), 12)
            || address.isInSubnet(QHostAddress("192.168.0.0"), 16)
            || address.isInSubnet(QHostAddress("100.64.0.0"), 10)
            || address.isInSubnet(QHostAddress("0.0.0.0"), 8);
    }
    return address.isUniqueLocalUnicast() || address.isSiteLocal();
}

bool isLocal(const QString &host)
{
    const QString lower = host.toLower();
    if (lower == QLatin1String("localhost") || lower.endsWith(QLatin1String(".localhost")))
        return true;
    QHostAddress address;
    return literalAddress(host, &address) && isLocalAddress(address);
}

} // namespace

bool literalAddress(const QString &host, QHostAddress *address)
{
    return address->setAddress(host);
}

QString addressRefusal(const QList<QHostAddress> &addresses, bool allowLocalTargets)
{
    if (addresses.isEmpty())
        return QStringLiteral("Der Server der Webhook-Adresse ist nicht zu finden.");
    if (!allowLocalTargets)
        for (const QHostAddress &address : addresses)
            if (isLocalAddress(address))
                return QStringLiteral("Webhooks an lokale oder private Adressen sind nicht erlaubt.");
    return {};
}

QString refusal(const QUrl &url, bool allowLocalTargets)
{
    if (!url.isValid() || url.isRelative())
        return QStringLiteral("Die Webhook-Adresse ist keine vollständige URL.");
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QStringLiteral("Webhook-Adressen müssen mit http:// oder https:// beginnen.");
    if (url.host().isEmpty())
        return QStringLiteral("Die Webhook-Adresse nennt keinen Server.");
    if (!allowLocalTargets && isLocal(url.host()))
        return QStringLiteral("Webhooks an lokale oder private Adressen sind nicht erlaubt.");
    return {};
}

} // namespace WebhookTarget
