#include "users/secretprotector.h"

#include "users/cryptoutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QLatin1String Prefix("qsp1:");
constexpr int KeyBytes = 32;
constexpr int NonceBytes = 16;
constexpr int TagBytes = 32;

QByteArray subKey(const QByteArray &key, const char *purpose)
{
    return CryptoUtil::hmacSha256(key, QByteArray("quelmont-secret-") + purpose);
}

// Keystream block i = HMAC-SHA256(encKey, nonce | i), XORed over the data.
QByteArray applyStream(const QByteArray &encKey, const QByteArray &nonce, const QByteArray &data)
{
    QByteArray out = data;
    quint32 counter = 0;
    for (qsizetype pos = 0; pos < out.size(); ++counter) {
        QByteArray block = nonce;
        block.append(static_cast<char>((counter >> 24) & 0xff));
        block.append(static_cast<char>((counter >> 16) & 0xff));
        block.append(static_cast<char>((counter >> 8) & 0xff));
        block.append(static_cast<char>(counter & 0xff));
        const QByteArray stream = CryptoUtil::hmacSha256(encKey, block);
        for (int i = 0; i < stream.size() && pos < out.size(); ++i, ++pos)
            out[pos] = static_cast<char>(out[pos] ^ stream[i]);
    }
    return out;
}

QByteArray tagOf(const QByteArray &macKey, const QByteArray &nonce, const QByteArray &cipher)
{
    return CryptoUtil::hmacSha256(macKey, QByteArray(Prefix.data(), Prefix.size()) + nonce + cipher);
}

} // namespace

SecretProtector::SecretProtector(const QString &keyFilePath)
    : m_keyFilePath(keyFilePath)
{
}

QString SecretProtector::defaultKeyFilePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return dir + QStringLiteral("/secret.key");
}

bool SecretProtector::isProtected(const QString &text)
{
    return text.startsWith(Prefix);
}

QByteArray SecretProtector::loadOrCreateKey(bool create) const
{
    if (!m_key.isEmpty())
        return m_key;

    QFile file(m_keyFilePath);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning() << "Cannot read key file:" << m_keyFilePath;
            return QByteArray();
        }
        const QByteArray key = QByteArray::fromBase64(file.readAll().trimmed());
        if (key.size() != KeyBytes) {
            // Never replace a damaged key file: values protected with it
            // would be lost for good.
            qWarning() << "Damaged key file:" << m_keyFilePath;
            return QByteArray();
        }
        m_key = key;
        return m_key;
    }
    if (!create)
        return QByteArray();

    QDir().mkpath(QFileInfo(m_keyFilePath).absolutePath());
    const QByteArray key = CryptoUtil::randomBytes(KeyBytes);
    // Created owner-only from the start; NewOnly loses a race with another
    // process cleanly instead of overwriting its key.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (QFile::exists(m_keyFilePath))
            return loadOrCreateKey(false);
        qWarning() << "Cannot create key file:" << m_keyFilePath;
        return QByteArray();
    }
    const QByteArray text = key.toBase64() + '\n';
    if (file.write(text) != text.size() || !file.flush()) {
        file.close();
        file.remove();
        qWarning() << "Cannot write key file:" << m_keyFilePath;
        return QByteArray();
    }
    file.close();
    m_key = key;
    return m_key;
}

QString SecretProtector::protect(const QString &plainText, bool *ok) const
{
    if (ok)
        *ok = true;
    if (plainText.isEmpty())
        return QString();
    const QByteArray key = loadOrCreateKey(true);
    if (key.isEmpty()) {
        if (ok)
            *ok = false;
        return QString();
    }
    const QByteArray nonce = CryptoUtil::randomBytes(NonceBytes);
    const QByteArray cipher = applyStream(subKey(key, "enc"), nonce, plainText.toUtf8());
    const QByteArray tag = tagOf(subKey(key, "mac"), nonce, cipher);
    return Prefix + QString::fromLatin1((nonce + cipher + tag).toBase64());
}

QString SecretProtector::unprotect(const QString &storedText, bool *ok) const
{
    if (ok)
        *ok = true;
    if (!isProtected(storedText))
        return storedText;

    auto fail = [ok] {
        if (ok)
            *ok = false;
        return QString();
    };
    const QByteArray raw = QByteArray::fromBase64(storedText.mid(Prefix.size()).toLatin1());
    if (raw.size() < NonceBytes + TagBytes)
        return fail();
    const QByteArray key = loadOrCreateKey(false);
    if (key.isEmpty())
        return fail();

    const QByteArray nonce = raw.left(NonceBytes);
    const QByteArray cipher = raw.mid(NonceBytes, raw.size() - NonceBytes - TagBytes);
    const QByteArray tag = raw.right(TagBytes);
    if (!CryptoUtil::constantTimeEquals(tagOf(subKey(key, "mac"), nonce, cipher), tag))
        return fail();
    return QString::fromUtf8(applyStream(subKey(key, "enc"), nonce, cipher));
}
