#pragma once

#include "model/secretcodec.h"

#include <QJsonObject>
#include <QString>

// The passwords the settings groups carry: "email_password" of the e-mail
// group and "password" of the proxy group. In the model they stay the
// Base64 text of the password's UTF-8 bytes, the form every reader of the
// group decodes; in the data file and its backups they are protected by
// the codec each call is handed (the model's; null: none). This area knows
// no key and no cipher.
namespace SettingsSecrets {

// Just before writing, on the file's top-level object: each password goes
// to its protected form. Without a codec, or when protecting fails, the
// password is left out of the file and a warning says so: it is never
// written in the clear.
void protectForFile(QJsonObject &root, const SecretCodec *codec);

// Just after reading: protected passwords are opened into the model's
// form. The older Base64 form is taken as it is and so is protected at the
// next save. A value that cannot be opened stays as it is (and is written
// back unchanged), with a warning.
QJsonObject openFromFile(const QJsonObject &root, const SecretCodec *codec);

} // namespace SettingsSecrets
