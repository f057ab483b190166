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

} // namespace WebhookTarget
