#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

// Keeps stored secrets (one-time-code secrets, service passwords) out of
// the clear. Protected text is "qsp2:" followed by Base64 of
// nonce (24) | ciphertext | tag (16): libsodium's XChaCha20-Poly1305 with
// a fresh random nonce per value and the prefix as associated data. The
// older "qsp1:" form (an HMAC-SHA256 stream) is still opened; whoever
// stores a value protects it anew, so it moves to the current form at the
// next save.
//
// The 32-byte key is per installation and lives in its own file that only
// the owner may read; it is created on first use. A damaged key file is
// never replaced. One protector may be used from several threads.
class SecretProtector
{
public:
    explicit SecretProtector(const QString &keyFilePath = defaultKeyFilePath());
    ~SecretProtector();
    SecretProtector(const SecretProtector &) = delete;
    SecretProtector &operator=(const SecretProtector &) = delete;

    // "secret.key" in the per-user application data folder.
    static QString defaultKeyFilePath();

    // Either protected form, current or older.
    static bool isProtected(const QString &text);

    // Empty text stays empty. On failure (no usable key) returns empty, sets
    // ok false and puts the reason, in German and naming the key file, into
    // error.
    QString protect(const QString &plainText, bool *ok = nullptr, QString *error = nullptr) const;
    // Text without a prefix is taken as an older unprotected value and
    // returned as it is. A damaged or foreign value gives empty and ok false.
    QString unprotect(const QString &storedText, bool *ok = nullptr, QString *error = nullptr) const;

    QString keyFilePath() const { return m_keyFilePath; }

private:
    // A copy of the key, taken under the lock; empty and ok false when
    // there is none (create makes it on first use).
    QByteArray masterKey(bool create, bool *ok, QString *error) const;
    bool loadKey(bool create, QString *error) const;
    bool createKeyFile(QString *error) const;

    QString m_keyFilePath;
    mutable QMutex m_mutex;
    mutable QByteArray m_key; // guarded by m_mutex; wiped when the protector goes
};
