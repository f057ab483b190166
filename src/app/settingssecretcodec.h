#pragma once

#include "persistence/settingssecrets.h"
#include "users/secretprotector.h"

// The data file's service passwords, protected with the installation's
// secret key (the same key file as the users' one-time-code secrets).
class ProtectorSettingsCodec : public SettingsSecretCodec
{
public:
    explicit ProtectorSettingsCodec(const QString &keyFilePath = SecretProtector::defaultKeyFilePath());

    bool isProtected(const QString &text) const override;
    bool protect(const QString &value, QString &stored, QString &error) const override;
    bool unprotect(const QString &stored, QString &value, QString &error) const override;

private:
    SecretProtector m_protector;
};

// Installs it for the whole program. Called once at start, after the
// application's names (and so its data folder) are set.
void installSettingsSecretCodec();
