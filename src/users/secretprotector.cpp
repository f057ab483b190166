/*
 * Encrypts short texts for storage and opens them again with a key kept in a separate file.
 * protect() and unprotect() both fetch the key through masterKey(), which locks the mutex and lets
 * loadKey() read the file once and cache it in m_key. Only protect() may lead to createKeyFile().
 * New values are written by seal() in the current form, while unprotect() picks openCurrent() or
 * openLegacy() by the prefix. Failures travel back through fail(), which logs the message and
 * fills the optional ok and error.
 */
#include "users/secretprotector.h"

#include "foundation/fileerrortext.h"

#include "users/cryptoutil.h"
#include "foundation/privatefiles.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sodium.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QLatin1String Prefix("qsp2:");
const QLatin1String LegacyPrefix("qsp1:");
constexpr int KeyBytes = 32;
constexpr int NonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr int TagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr int LegacyNonceBytes = 16;
constexpr int LegacyTagBytes = 32;
// The KDF takes a context of exactly eight bytes, and the extra array element holds the
// terminating zero. Another text would derive another key, and values already stored in the
// current form could no longer be opened.
const char KdfContext[crypto_kdf_CONTEXTBYTES + 1] = "qmsecret";

static_assert(KeyBytes == crypto_kdf_KEYBYTES, "the key file holds a libsodium master key");
static_assert(KeyBytes == crypto_aead_xchacha20poly1305_ietf_KEYBYTES, "one key size throughout");

QString tr(const char *text)
{
    return QCoreApplication::translate("SecretProtector", text);
}

// Returns false in every case, so a caller can log, report and leave in one return statement. Both
// pointers may be null. The message also goes to the log, so it must not contain a secret value.
bool fail(bool *ok, QString *error, const QString &message)
{
    qWarning().noquote() << message;
    if (ok)
        *ok = false;
    if (error)
        *error = message;
    return false;
}

bool syncToDisk(int fd)
{
#ifdef Q_OS_UNIX
    return ::fsync(fd) == 0;
#else
    Q_UNUSED(fd);
    return true;
#endif
}

// Gives the file a second name that must not exist yet; the check and the
// naming are one step, so of two processes creating a key only one wins.
// (QFile::rename falls back to copying over the target when the rename
// itself fails, which would let a loser replace the winner's key.)
bool linkAsNew(const QString &from, const QString &to)
{
#ifdef Q_OS_UNIX
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#else
    return !QFile::exists(to) && QFile::copy(from, to);
#endif
}

// The new name of a file is only safe once its folder is on disk too.
void syncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

// The current form encrypts with a key derived from the master key, so the
// master key itself only ever feeds key derivation (the older form derives
// its own keys through HMAC).
QByteArray currentKey(const QByteArray &masterKey)
{
    QByteArray sub(KeyBytes, Qt::Uninitialized);
    // The subkey number 1 and the context are part of the stored format: both must stay as they
    // are for existing values to open.
    crypto_kdf_derive_from_key(reinterpret_cast<unsigned char *>(sub.data()), KeyBytes, 1, KdfContext,
                               reinterpret_cast<const unsigned char *>(masterKey.constData()));
    return sub;
}

// Overwrites the bytes before releasing them, since clear() alone would leave them in freed
// memory. data() detaches a shared buffer, so call this on a QByteArray that shares its contents
// with no other.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

const unsigned char *bytesOf(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}

// Builds nonce, ciphertext and tag in one buffer: a text of 10 bytes gives 24 + 10 + 16 = 50
// bytes. The prefix is authenticated but not stored in the result, so the caller has to put it in
// front.
QByteArray seal(const QByteArray &masterKey, const QByteArray &plain)
{
    QByteArray key = currentKey(masterKey);
    const QByteArray nonce = CryptoUtil::randomBytes(NonceBytes);
    // Starting from a copy of the nonce puts it at the front already; the resize keeps it there
    // and makes room for what the encryption writes behind it.
    QByteArray out = nonce;
    out.resize(NonceBytes + plain.size() + TagBytes);
    unsigned long long cipherLength = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        reinterpret_cast<unsigned char *>(out.data()) + NonceBytes, &cipherLength,
        bytesOf(plain), static_cast<unsigned long long>(plain.size()),
        reinterpret_cast<const unsigned char *>(Prefix.data()), static_cast<unsigned long long>(Prefix.size()),
        nullptr, bytesOf(nonce), bytesOf(key));
    wipe(key);
    return out;
}

bool openCurrent(const QByteArray &masterKey, const QByteArray &raw, QByteArray &plain)
{
    // Without this check the size computed for plain below could become negative. Exactly 40 bytes
    // pass and stand for an empty text.
    if (raw.size() < NonceBytes + TagBytes)
        return false;
    QByteArray key = currentKey(masterKey);
    plain.resize(raw.size() - NonceBytes - TagBytes);
    unsigned long long plainLength = 0;
    // Fails when the nonce, ciphertext, tag, prefix or key does not fit, so plain may be used only
    // when this function returns true.
    const int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(
        reinterpret_cast<unsigned char *>(plain.data()), &plainLength, nullptr,
        bytesOf(raw) + NonceBytes, static_cast<unsigned long long>(raw.size() - NonceBytes),
        reinterpret_cast<const unsigned char *>(Prefix.data()), static_cast<unsigned long long>(Prefix.size()),
        bytesOf(raw), bytesOf(key));
    wipe(key);
    return rc == 0;
}

// The older form: keystream block i = HMAC-SHA256(encKey, nonce | i),
// XORed over the data, and an HMAC-SHA256 tag over prefix, nonce and
// ciphertext. Only read any more.
QByteArray legacySubKey(const QByteArray &key, const char *purpose)
{
    // The purpose text gives encryption and authentication separate keys from one master key. The
    // fixed text in front is part of the older format and must not change.
    return CryptoUtil::hmacSha256(key, QByteArray("quelmont-secret-") + purpose);
}

bool openLegacy(const QByteArray &masterKey, const QByteArray &raw, QByteArray &plain)
{
    if (raw.size() < LegacyNonceBytes + LegacyTagBytes)
        return false;
    const QByteArray nonce = raw.left(LegacyNonceBytes);
    const QByteArray cipher = raw.mid(LegacyNonceBytes, raw.size() - LegacyNonceBytes - LegacyTagBytes);
    const QByteArray tag = raw.right(LegacyTagBytes);
    // The tag covers the prefix as well as nonce and ciphertext, and it is checked before anything
    // is decrypted, so plain stays untouched when it does not match.
    const QByteArray expected = CryptoUtil::hmacSha256(
        legacySubKey(masterKey, "mac"), QByteArray(LegacyPrefix.data(), LegacyPrefix.size()) + nonce + cipher);
    if (!CryptoUtil::constantTimeEquals(expected, tag))
        return false;

    const QByteArray encKey = legacySubKey(masterKey, "enc");
    plain = cipher;
    quint32 counter = 0;
    // One HMAC yields 32 bytes of keystream, and the block number is appended to the nonce with
    // its highest byte first. For 70 bytes the blocks 0, 1 and 2 are computed, and the last one
    // supplies only 6 bytes. pos runs on across blocks while i restarts in each.
    for (qsizetype pos = 0; pos < plain.size(); ++counter) {
        QByteArray block = nonce;
        block.append(static_cast<char>((counter >> 24) & 0xff));
        block.append(static_cast<char>((counter >> 16) & 0xff));
        block.append(static_cast<char>((counter >> 8) & 0xff));
        block.append(static_cast<char>(counter & 0xff));
        const QByteArray stream = CryptoUtil::hmacSha256(encKey, block);
        for (int i = 0; i < stream.size() && pos < plain.size(); ++i, ++pos)
            plain[pos] = static_cast<char>(plain[pos] ^ stream[i]);
    }
    return true;
}

} // namespace

SecretProtector::SecretProtector(const QString &keyFilePath)
    : m_keyFilePath(keyFilePath)
{
}

SecretProtector::~SecretProtector()
{
    wipe(m_key);
}

QString SecretProtector::defaultKeyFilePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return dir + QStringLiteral("/secret.key");
}

bool SecretProtector::isProtected(const QString &text)
{
    return text.startsWith(Prefix) || text.startsWith(LegacyPrefix);
}

// Must be called with m_mutex held, because it fills m_key. Once a key is cached the file is not
// read again, so a key file exchanged while the program runs has no effect on this object.
bool SecretProtector::loadKey(bool create, QString *error) const
{
    if (!m_key.isEmpty())
        return true;
    if (!CryptoUtil::sodiumReady())
        return fail(nullptr, error, tr("Die Verschlüsselung (libsodium) kann nicht gestartet werden."));

    QFile file(m_keyFilePath);
    if (!file.exists()) {
        // Only protecting may create a key. A fresh key could not open values that were stored
        // under the missing one, so unprotecting reports the loss instead.
        if (create)
            return createKeyFile(error);
        return fail(nullptr, error,
                    tr("Die Schlüsseldatei %1 fehlt; geschützte Werte können nicht geöffnet werden.")
                        .arg(m_keyFilePath));
    }
    if (!file.open(QIODevice::ReadOnly))
        return fail(nullptr, error, tr("Die Schlüsseldatei %1 kann nicht gelesen werden: %2")
                                        .arg(m_keyFilePath, FileErrorText::of(file)));
    QByteArray text = file.readAll().trimmed();
    // The strict option makes a foreign character an error. The default decoding would skip it and
    // could yield a different key unnoticed.
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    wipe(text);
    if (!decoded || decoded.decoded.size() != KeyBytes) {
        // Never replace a damaged key file: values protected with it would
        // be lost for good.
        return fail(nullptr, error,
                    tr("Die Schlüsseldatei %1 ist beschädigt; geschützte Werte können weder geöffnet "
                       "noch neu geschützt werden.")
                        .arg(m_keyFilePath));
    }
    m_key = decoded.decoded;
    return true;
}

// Runs inside loadKey() with the lock already held. On success it leaves the new key in m_key, so
// the file need not be read back.
bool SecretProtector::createKeyFile(QString *error) const
{
    const QFileInfo info(m_keyFilePath);
    const auto cannotCreate = [this, error](const QString &reason) {
        return fail(nullptr, error, tr("Die Schlüsseldatei %1 kann nicht angelegt werden: %2")
                                        .arg(m_keyFilePath, reason));
    };
    if (!PrivateFiles::makeFolder(info.absolutePath()))
        return cannotCreate(tr("Der Ordner kann nicht angelegt werden."));

    // The key is written to a temporary file beside the target, which is
    // owner-only from the moment it exists, synced, and then given its name in
    // place: the key file is either whole or not there at all.
    QTemporaryFile temp(info.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return cannotCreate(FileErrorText::of(temp));
    if (!temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return cannotCreate(FileErrorText::of(temp));

    QByteArray key = CryptoUtil::randomBytes(KeyBytes);
    QByteArray text = key.toBase64() + '\n';
    // The order matters: flush() hands Qt's buffer to the system, and only then can the sync put
    // those bytes on disk. The chain stops at the first failure, including a random key of the
    // wrong length.
    const bool written = key.size() == KeyBytes && temp.write(text) == text.size() && temp.flush()
        && syncToDisk(temp.handle());
    wipe(text);
    if (!written) {
        wipe(key);
        return cannotCreate(FileErrorText::of(temp));
    }
    temp.close();

    // When another process made its key in the meantime, that key is the
    // one used. The temporary name goes with the QTemporaryFile either way.
    if (!linkAsNew(temp.fileName(), m_keyFilePath)) {
        wipe(key);
        // Reads the key of the process that was faster. Passing false keeps this from trying to
        // create a file a second time.
        if (QFile::exists(m_keyFilePath))
            return loadKey(false, error);
        return cannotCreate(tr("Die Datei kann nicht an ihren Platz gelegt werden."));
    }
    syncFolder(info.absolutePath());
    // Cached only once the file has its final name, so no value is sealed with a key that was
    // never stored.
    m_key = key;
    return true;
}

// Callers get their own QByteArray and do the encryption after the lock is released, so threads
// wait for each other only while the key is fetched.
QByteArray SecretProtector::masterKey(bool create, bool *ok, QString *error) const
{
    QMutexLocker locker(&m_mutex);
    if (loadKey(create, error))
        return m_key;
    // loadKey() has no ok parameter and reports only through its return value and error, so the
    // flag is cleared here.
    if (ok)
        *ok = false;
    return QByteArray();
}

// Does not look whether the text is protected already: passing a protected value wraps it a second
// time. As the nonce is random, the same text gives a different result at each call, so stored
// values cannot be compared to find equal secrets.
QString SecretProtector::protect(const QString &plainText, bool *ok, QString *error) const
{
    if (ok)
        *ok = true;
    // Leaves before the key is needed, so storing an empty value does not create a key file.
    if (plainText.isEmpty())
        return QString();
    const QByteArray key = masterKey(true, ok, error);
    if (key.isEmpty())
        return QString();
    QByteArray plain = plainText.toUtf8();
    const QByteArray sealed = seal(key, plain);
    wipe(plain);
    return Prefix + QString::fromLatin1(sealed.toBase64());
}

QString SecretProtector::unprotect(const QString &storedText, bool *ok, QString *error) const
{
    if (ok)
        *ok = true;
    const bool current = storedText.startsWith(Prefix);
    if (!current && !storedText.startsWith(LegacyPrefix))
        return storedText;

    const QByteArray key = masterKey(false, ok, error);
    if (key.isEmpty())
        return QString();
    // Both prefixes are five characters long, so cutting off the length of the current one also
    // fits the older form. A prefix of another length would need its own cut.
    const auto raw = QByteArray::fromBase64Encoding(storedText.mid(Prefix.size()).toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    QByteArray plain;
    // raw is false when the Base64 is malformed, and then neither opener runs.
    const bool opened = raw && (current ? openCurrent(key, raw.decoded, plain) : openLegacy(key, raw.decoded, plain));
    if (!opened) {
        // A failed tag cannot tell a damaged value from one sealed with another key, hence one
        // message for both.
        fail(ok, error, tr("Ein geschützter Wert ist beschädigt oder passt nicht zur Schlüsseldatei %1.")
                            .arg(m_keyFilePath));
        return QString();
    }
    const QString text = QString::fromUtf8(plain);
    wipe(plain);
    return text;
}
