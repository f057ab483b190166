#pragma once

#include "model/secretcodec.h"
#include "users/secretprotector.h"

// The service passwords of the data file and of the SQLite database file,
// protected with the installation's secret key (the same key file as the
// users' one-time-code secrets). Both files keep the same protected form.
// The program hands one to its application context at start, after the
// application's names (and so its data folder) are set.
class ProtectorSettingsCodec : public SecretCodec
{
public:
    explicit ProtectorSettingsCodec(const QString &keyFilePath = SecretProtector::defaultKeyFilePath());

    bool isProtected(const QString &text) const override;
    bool protect(const QString &value, QString &stored, QString &error) const override;
    bool unprotect(const QString &stored, QString &value, QString &error) const override;

private:
    SecretProtector m_protector;
};

