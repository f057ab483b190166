#pragma once

#include <QString>

#include <memory>

// Turns a service password of the settings groups into the form the
// database file keeps, and back. Whoever uses the SQLite file installs one
// over the program's secret protector; tests install their own. This area
// knows no key and no cipher.
class StorageSecretCodec
{
public:
    virtual ~StorageSecretCodec() = default;

    // Whether text already is in the protected form.
    virtual bool isProtected(const QString &text) const = 0;
    // Both give false on failure, with the reason in error.
    virtual bool protect(const QString &value, QString &stored, QString &error) const = 0;
    virtual bool unprotect(const QString &stored, QString &value, QString &error) const = 0;
};

namespace StorageSecrets {

// For every later save and load, from any thread; null removes it.
void installCodec(std::shared_ptr<const StorageSecretCodec> codec);
std::shared_ptr<const StorageSecretCodec> installedCodec();

// Whether the key of the group with this category holds a password
// ("email_password" of "email", "password" of "proxy").
bool isSecret(const QString &category, const QString &key);

// The text the file keeps for a password, or false when it must be left
// out: without a codec, or when protecting fails, a password is never
// written in the clear (a warning says so).
bool protectForFile(const QString &category, const QString &key, const QString &value, QString &stored);

// The model's form of a stored password; a value that cannot be opened
// stays as it is, with a warning.
QString openFromFile(const QString &category, const QString &key, const QString &stored);

} // namespace StorageSecrets
