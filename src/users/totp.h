#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Time-based one-time codes as authenticator apps show them
// (RFC 6238 on top of RFC 4226, HMAC-SHA1, Base32 secrets per RFC 4648).
class Totp
{
public:
    Totp() = delete;

    static constexpr int Digits = 6;
    static constexpr int StepSeconds = 30;

    static QString generateSecret();
    static QString code(const QString &secret, quint64 unixTime,
                        int digits = Digits, int stepSeconds = StepSeconds);
    static bool verify(const QString &secret, const QString &code, int window);

    // The time step (unixTime / 30 + offset) whose code equals code, looking
    // window steps either side of unixTime; -1 when none matches. Codes are
    // compared in constant time.
    static qint64 matchingStep(const QString &secret, const QString &code,
                               int window, quint64 unixTime);

    static QString provisioningUri(const QString &secret, const QString &accountName,
                                   const QString &issuer);
    static QStringList backupCodes(int count);

    static QString base32Encode(const QByteArray &data);
    static QByteArray base32Decode(const QString &text);
    static QByteArray hmacSha1(const QByteArray &key, const QByteArray &message);
};
