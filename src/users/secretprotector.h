#pragma once

#include <QByteArray>
#include <QString>

// Keeps stored secrets (one-time-code secrets, service passwords) out of
// the clear. Protected text is "qsp1:" followed by Base64 of
// nonce (16) | ciphertext | tag (32): an HMAC-SHA256 counter-mode stream
// encrypts, an HMAC-SHA256 over prefix, nonce and ciphertext authenticates
// (encrypt-then-MAC). The 32-byte key is per installation and lives in its
// own file that only the owner may read; it is created on first use.
class SecretProtector
{
public:
    explicit SecretProtector(const QString &keyFilePath = defaultKeyFilePath());

    // "secret.key" in the per-user application data folder.
    static QString defaultKeyFilePath();

    static bool isProtected(const QString &text);

    // Empty text stays empty. On failure (no key) returns empty and sets ok false.
    QString protect(const QString &plainText, bool *ok = nullptr) const;
    // Text without the prefix is taken as an older unprotected value and
    // returned as it is. A damaged or foreign value gives empty and ok false.
    QString unprotect(const QString &storedText, bool *ok = nullptr) const;

    QString keyFilePath() const { return m_keyFilePath; }

private:
    QByteArray loadOrCreateKey(bool create) const;

    QString m_keyFilePath;
    mutable QByteArray m_key;
};
