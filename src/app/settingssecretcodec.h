#pragma once

#include "persistence/settingssecrets.h"
#include "storage/storagesecrets.h"
#include "users/secretprotector.h"

// The service passwords of the data file and of the SQLite database file,
// protected with the installation's secret key (the same key file as the
// users' one-time-code secrets). Both files keep the same protected form.
class ProtectorSettingsCodec : public SettingsSecretCodec, public StorageSecretCodec
{
public:
    explicit ProtectorSettingsCodec(const QString &keyFilePath = SecretProtector::defaultKeyFilePath());

    bool isProtected(const QString &text) const override;
    bool protect(const QString &value, QString &stored, QString &error) const override;
    bool unprotect(const QString &stored, QString &value, QString &error) const override;

private:
    SecretProtector m_protector;
};

// Installs one for the whole program, for both files. Called once at
// start, after the application's names (and so its data folder) are set.
void installSettingsSecretCodec();
