#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>

// Turns a service password of the settings groups into the form the data
// file keeps, and back. The program installs one over its secret protector
// at start; tests install their own. This area knows no key and no cipher.
class SettingsSecretCodec
{
public:
    virtual ~SettingsSecretCodec() = default;

    // Whether text already is in the protected form.
    virtual bool isProtected(const QString &text) const = 0;
    // Both give false on failure, with the reason in error.
    virtual bool protect(const QString &value, QString &stored, QString &error) const = 0;
    virtual bool unprotect(const QString &stored, QString &value, QString &error) const = 0;
};

// The passwords the settings groups carry: "email_password" of the e-mail
// group and "password" of the proxy group. In the model they stay the
// Base64 text of the password's UTF-8 bytes, the form every reader of the
// group decodes; in the data file and its backups they are protected.
namespace SettingsSecrets {

// For every later read and write, from any thread; null removes it.
void installCodec(std::shared_ptr<const SettingsSecretCodec> codec);
std::shared_ptr<const SettingsSecretCodec> installedCodec();

// Just before writing, on the file's top-level object: each password goes
// to its protected form. Without a codec, or when protecting fails, the
// password is left out of the file and a warning says so: it is never
// written in the clear.
void protectForFile(QJsonObject &root);

// Just after reading: protected passwords are opened into the model's
// form. The older Base64 form is taken as it is and so is protected at the
// next save. A value that cannot be opened stays as it is (and is written
// back unchanged), with a warning.
QJsonObject openFromFile(const QJsonObject &root);

} // namespace SettingsSecrets
