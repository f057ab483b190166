/*
 * Wraps libsodium for random bytes and comparison, and Qt's hash classes for SHA-256, HMAC and
 * PBKDF2 key derivation. The functions keep no state between calls except the cached result of
 * starting libsodium, which randomBytes checks before drawing. Bad arguments give an empty array,
 * not an error.
 */
#include "users/cryptoutil.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <sodium.h>

namespace CryptoUtil {

bool sodiumReady()
{
    // sodium_init is safe to call from several threads and more than once.
    static const bool ready = sodium_init() >= 0;
    // sodium_init returns 1 when the library was already started, so only a negative result counts
    // as failure.
    return ready;
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // The lengths (of hashes and codes) are not secret.
    if (a.size() != b.size())
        return false;
    // Two empty arrays count as equal, whether null or not.
    if (a.isEmpty())
        return true;
    return sodium_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

QByteArray randomBytes(int count)
{
    if (count <= 0 || !sodiumReady())
        return QByteArray();
    QByteArray bytes(count, Qt::Uninitialized);
    randombytes_buf(bytes.data(), static_cast<size_t>(count));
    return bytes;
}

QByteArray hmacSha256(const QByteArray &key, const QByteArray &message)
{
    // Qt takes the message first and the key second, the reverse of this function's order.
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

QByteArray tokenDigest(const QString &text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt,
                        int iterations, int keyLength)
{
    constexpr int HashLength = 32;
    if (iterations < 1 || keyLength < 1)
        return QByteArray();

    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray derived;
    derived.reserve(keyLength);
    // Each pass adds 32 bytes: a keyLength of 40 takes two blocks, and the 64 bytes are then cut
    // to 40.
    for (quint32 block = 1; derived.size() < keyLength; ++block) {
        QByteArray blockIndex(4, Qt::Uninitialized);
        blockIndex[0] = static_cast<char>((block >> 24) & 0xff);
        blockIndex[1] = static_cast<char>((block >> 16) & 0xff);
        blockIndex[2] = static_cast<char>((block >> 8) & 0xff);
        blockIndex[3] = static_cast<char>(block & 0xff);

        // reset drops the message data but keeps the password as key.
        mac.reset();
        mac.addData(salt);
        mac.addData(blockIndex);
        QByteArray u = mac.result();
        QByteArray t = u;
        // Starts at 1 because the u computed above is already the first iteration.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int j = 0; j < HashLength; ++j)
                t[j] = static_cast<char>(t[j] ^ u[j]);
        }
        derived.append(t);
    }
    derived.truncate(keyLength);
    return derived;
}

} // namespace CryptoUtil
