#pragma once

#include <QString>
#include <QUrl>

// Subscriber URLs come from outside: only absolute http/https URLs with a
// host, and no address on this machine or its private networks unless
// local targets are allowed explicitly.
namespace WebhookTarget {

// Empty when the URL may be used, else a German reason.
QString refusal(const QUrl &url, bool allowLocalTargets);

} // namespace WebhookTarget
