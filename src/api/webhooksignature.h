#pragma once

#include <QByteArray>

// HMAC and comparison for provider webhooks, from OpenSSL.
namespace WebhookSignature {

QByteArray hmacSha256(const QByteArray &key, const QByteArray &message);
// Without an early exit; different lengths never match.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace WebhookSignature
