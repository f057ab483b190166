#pragma once

#include "model/secretcodec.h"

#include <QString>

// The service passwords of the settings groups in the database file. Each
// call is handed the codec of the model being written or read (null: none);
// this area knows no key and no cipher.

namespace StorageSecrets {

// Whether the key of the group with this category holds a password
// ("email_password" of "email", "password" of "proxy").
bool isSecret(const QString &category, const QString &key);

// The text the file keeps for a password, or false when it must be left
// out: without a codec, or when protecting fails, a password is never
// written in the clear (a warning says so).
bool protectForFile(const SecretCodec *codec, const QString &category, const QString &key, const QString &value,
                    QString &stored);

// The model's form of a stored password; a value that cannot be opened
// stays as it is, with a warning.
QString openFromFile(const SecretCodec *codec, const QString &category, const QString &key, const QString &stored);

} // namespace StorageSecrets
