#pragma once

#include <QByteArray>
#include <QString>

// Small crypto building blocks shared by password hashing, one-time codes
// and the secret protector. Randomness and comparison come from libsodium;
// HMAC-SHA256 and PBKDF2 stay for reading the older stored forms.
namespace CryptoUtil {

// Starts libsodium once per process; false when it cannot run, and then
// nothing may be protected or hashed.
bool sodiumReady();

// Compares two byte strings without an early exit, so the time taken does
// not tell how many leading bytes matched.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

// count bytes from the system's secure random source.
QByteArray randomBytes(int count);

QByteArray hmacSha256(const QByteArray &key, const QByteArray &message);

// SHA-256 of the text's UTF-8: what is kept of a token in place of the token.
QByteArray tokenDigest(const QString &text);

// PBKDF2 (RFC 8018) with HMAC-SHA256 as the pseudo-random function.
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt,
                        int iterations, int keyLength);

} // namespace CryptoUtil
