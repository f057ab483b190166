/*
 * Computes raw HMAC-SHA256 digests and compares byte arrays in constant time.
 */
#include "api/webhooksignature.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace WebhookSignature {

QByteArray hmacSha256(const QByteArray &key, const QByteArray &message)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    static const unsigned char empty = 0;
    const unsigned char *data = message.isEmpty() ? &empty
                                                  : reinterpret_cast<const unsigned char *>(message.constData());
    // On success the digest is 32 raw bytes, not hex; a failure gives an empty array.
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()), data, size_t(message.size()), digest, &length))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(digest), int(length));
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // Two empty arrays do not match either, so the empty result of a failed hmacSha256 is not
    // accepted.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    return CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace WebhookSignature
