/*
 * Decides whether a webhook URL may be contacted and answers with a German reason, or an empty
 * string for yes. refusal judges the text of the URL alone, while addressRefusal and
 * ownServerRefusal judge addresses the caller has already resolved, since nothing here looks up a
 * name. An ordinary host name therefore passes refusal and still has to go through the address
 * checks. No state is kept between calls.
 */
#include "api/webhooktarget.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <optional>

namespace WebhookTarget {

namespace {

// False when address and network are of different families, so an IPv4 address wrapped in IPv6
// must be unwrapped before the IPv4 ranges can catch it.
bool in(const QHostAddress &address, const char *network, int bits)
{
    return address.isInSubnet(QHostAddress(QLatin1String(network)), bits);
}

// The IPv4 address a NAT64 or 6to4 address stands for.
std::optional<QHostAddress> embeddedV4(const QHostAddress &address)
{
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    auto v4At = [&bytes](int offset) {
        // Widened before shifting, as a byte of 128 or more shifted by 24 would overflow a signed
        // int.
        return QHostAddress(quint32(bytes[offset]) << 24 | quint32(bytes[offset + 1]) << 16
                            | quint32(bytes[offset + 2]) << 8 | quint32(bytes[offset + 3]));
    };
    // The prefix fills the first 96 bits, so the IPv4 address is bytes 12 to 15: 64:ff9b::a00:1
    // gives 10.0.0.1.
    if (in(address, "64:ff9b::", 96))
        return v4At(12);
    // Here it follows the 16-bit prefix, in bytes 2 to 5: 2002:a00:1:: gives 10.0.0.1.
    if (in(address, "2002::", 16))
        return v4At(2);
    return std::nullopt;
}

bool isLocalV4(const QHostAddress &address)
{
    return address.isLoopback() || address.isLinkLocal() || address.isMulticast() || address.isBroadcast()
        || in(address, "0.0.0.0", 8) || in(address, "10.0.0.0", 8) || in(address, "100.64.0.0", 10)
        || in(address, "172.16.0.0", 12) || in(address, "192.0.0.0", 24)
        || in(address, "192.168.0.0", 16) || in(address, "198.18.0.0", 15)
        || in(address, "240.0.0.0", 4);
}

bool isLocalAddress(QHostAddress address)
{
    // An address that could not be read counts as local and is thus refused.
    if (address.isNull())
        return true;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        bool mapped = false;
        const QHostAddress v4(address.toIPv4Address(&mapped));
        if (mapped)
            address = v4;
    }
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return isLocalV4(address);
    if (const auto v4 = embeddedV4(address); v4 && isLocalV4(*v4))
        return true;
    // NAT64 for a local network leads wherever its operator chose.
    return address.isLoopback() || address.isLinkLocal() || address.isMulticast() || address.isUniqueLocalUnicast()
        || address.isSiteLocal() || address == QHostAddress(QHostAddress::AnyIPv6) || in(address, "64:ff9b:1::", 48)
        || in(address, "::", 96);
}

bool isLocalName(const QString &host)
{
    const QString lower = host.toLower();
    return lower == QLatin1String("localhost") || lower.endsWith(QLatin1String(".localhost"));
}

// Judges only what the text shows. A name that would need a lookup gives false here and is left to
// addressRefusal.
bool isLocal(const QString &host)
{
    if (isLocalName(host))
        return true;
    QHostAddress address;
    return literalAddress(host, &address) && isLocalAddress(address);
}

// This machine, by its name or any of the addresses the host stands for.
bool leadsToThisMachine(const QString &host, const QList<QHostAddress> &addresses, const QHostAddress &bound)
{
    if (isLocalName(host))
        return true;
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    for (QHostAddress address : addresses) {
        bool mapped = false;
        const QHostAddress v4(address.toIPv4Address(&mapped));
        if (mapped)
            address = v4;
        // The scope is dropped on both sides, so a link-local address matches whichever interface
        // it names.
        address.setScopeId(QString());
        if (address.isLoopback() || address == QHostAddress(QHostAddress::AnyIPv4)
            || address == QHostAddress(QHostAddress::AnyIPv6) || (!bound.isNull() && address.isEqual(bound)))
            return true;
        for (QHostAddress mine : own) {
            mine.setScopeId(QString());
            if (address.isEqual(mine))
                return true;
        }
    }
    return false;
}

} // namespace

QString ownServerReason()
{
    return QStringLiteral("Webhooks an die eigenen Server dieses Programms sind nicht erlaubt.");
}

QString ownServerRefusal(const QUrl &url, const QList<QHostAddress> &addresses, const OwnServers &own)
{
    // Without an explicit port the scheme decides: 443 for https, else 80. The port is compared
    // first, so the network interfaces are listed only when it matches.
    const int port = url.port(url.scheme().toLower() == QLatin1String("https") ? 443 : 80);
    if (!own.ports.contains(port) || !leadsToThisMachine(url.host(), addresses, own.bound))
        return {};
    return ownServerReason();
}

bool literalAddress(const QString &host, QHostAddress *address)
{
    return address->setAddress(host);
}

QString addressRefusal(const QList<QHostAddress> &addresses, bool allowLocalTargets)
{
    // No address at all is refused even when local targets are allowed.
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
