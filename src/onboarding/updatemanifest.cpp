/*
 * Turns the raw body of the update feed into an UpdateManifest, and only for bytes that carry a
 * valid signature for the given key. The envelope is parsed first and its two base64 fields
 * decoded; the signature is then checked over the decoded bytes, and the inner JSON is parsed from
 * those same bytes. The caller's manifest is assigned once, after the last check, so a false
 * return leaves it as it was.
 */
#include "onboarding/updatemanifest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <sodium.h>

QByteArray UpdateManifest::builtInPublicKey()
{
    return QByteArray::fromHex("374e1a597592286effcf233538efa6df5fd195a978cd4895ad8f2a54ee1f1b78");
}

bool UpdateManifest::fromSignedFeed(const QByteArray &body, const QByteArray &publicKey, UpdateManifest *manifest,
                                    QString *error)
{
    const auto fail = [error](const char *text) {
        if (error)
            *error = QString::fromLatin1(text);
        return false;
    };
    const QJsonDocument outer = QJsonDocument::fromJson(body);
    if (outer.isNull() || !outer.isObject())
        return fail("Invalid JSON response");
    const QJsonObject envelope = outer.object();
    // A missing, non-text or malformed field comes back as an empty array, which the length checks
    // below refuse.
    const auto decoded = [&envelope](const char *key) {
        const QByteArray::FromBase64Result result = QByteArray::fromBase64Encoding(
            envelope.value(QLatin1String(key)).toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        return result ? *result : QByteArray();
    };
    const QByteArray signedBytes = decoded("manifest");
    const QByteArray signature = decoded("signature");
    if (signedBytes.isEmpty() || signature.size() != crypto_sign_BYTES)
        return fail("Update feed is not signed");
    // The libsodium call below takes no length for key or signature and reads a fixed number of
    // bytes, so both sizes must be checked before it. sodium_init() gives 1 when it already ran,
    // so only a negative result is a failure.
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || sodium_init() < 0)
        return fail("No key to check the update feed");
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                    reinterpret_cast<const unsigned char *>(signedBytes.constData()),
                                    quint64(signedBytes.size()),
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()))
        != 0)
        return fail("Update feed signature is invalid");

    const QJsonDocument inner = QJsonDocument::fromJson(signedBytes);
    if (inner.isNull() || !inner.isObject())
        return fail("Invalid JSON response");
    const QJsonObject object = inner.object();
    UpdateManifest read;
    read.latest = object.value(QLatin1String("latest")).toString();
    read.downloadUrl = object.value(QLatin1String("download_url")).toString();
    read.changelog = object.value(QLatin1String("changelog")).toString();
    if (read.latest.isEmpty())
        return fail("Version field missing in response");
    const QString hash = object.value(QLatin1String("sha256")).toString();
    read.sha256 = QByteArray::fromHex(hash.toLatin1());
    // fromHex() skips characters that are not hex digits, so the text length alone proves nothing:
    // 64 characters with 10 others among them leave 54 digits, or 27 bytes, and are refused.
    if (hash.size() != 64 || read.sha256.size() != 32)
        return fail("Checksum field missing in response");
    const double size = object.value(QLatin1String("size")).toDouble(-1);
    // JSON numbers arrive as doubles. A missing size reads as -1, and 1048576.5 differs from its
    // whole part 1048576, so both are refused.
    if (size <= 0 || size != double(qint64(size)))
        return fail("Size field missing in response");
    read.size = qint64(size);
    *manifest = read;
    return true;
}
