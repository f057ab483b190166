#pragma once

#include "model/secretcodec.h"

#include <QByteArray>
#include <QString>

// A stand-in for the program's password protection: "enc:" and the hex of
// the text, so a test can read what was stored.
class HexCodec : public SecretCodec
{
public:
    bool isProtected(const QString &text) const override { return text.startsWith(QLatin1String("enc:")); }
    bool protect(const QString &value, QString &stored, QString &) const override
    {
        stored = QStringLiteral("enc:") + QString::fromLatin1(value.toUtf8().toHex());
        return true;
    }
    bool unprotect(const QString &stored, QString &value, QString &) const override
    {
        value = QString::fromUtf8(QByteArray::fromHex(stored.mid(4).toLatin1()));
        return true;
    }
};
