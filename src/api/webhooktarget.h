#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>

// Subscriber URLs come from outside: only absolute http/https URLs with a
// host, and no address on this machine or its private networks unless
// local targets are allowed explicitly.
namespace WebhookTarget {

// Empty when the URL may be used, else a German reason.
QString refusal(const QUrl &url, bool allowLocalTargets);
// The same for the addresses a host name resolved to: every one must pass,
// as the connection may use any of them. Empty when they may be used.
QString addressRefusal(const QList<QHostAddress> &addresses, bool allowLocalTargets);
// The host as an address when the URL names one literally.
bool literalAddress(const QString &host, QHostAddress *address);

// The program's own servers: no delivery may reach them, not even when
// local targets are allowed.
struct OwnServers
{
    QList<int> ports;
    QHostAddress bound; // the REST server's bind address; null: none besides this machine's
};
// Empty unless the URL's port is one of the own servers' and the host, by
// its name or any of the addresses it resolved to, is this machine.
QString ownServerRefusal(const QUrl &url, const QList<QHostAddress> &addresses, const OwnServers &own);
// The reason ownServerRefusal gives.
QString ownServerReason();

} // namespace WebhookTarget
