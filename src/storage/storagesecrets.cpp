/*
 * Turns passwords into their protected form on the way to the database file and back on the way
 * out, with the codec doing the actual work. Both directions first ask the codec whether the text
 * is already protected, so a password that cannot be opened survives reading and writing
 * unchanged. Failures are logged with category and key, not with the password.
 */
#include "storage/storagesecrets.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

void warn(const char *text, const QString &category, const QString &key, const QString &reason = QString())
{
    QString message = QCoreApplication::translate("StorageSecrets", text).arg(category, key);
    // Added after the placeholders are filled, so a percent sign in the reason is not taken for
    // one.
    if (!reason.isEmpty())
        message += QStringLiteral(" (") + reason + QLatin1Char(')');
    qWarning().noquote() << message;
}

} // namespace

namespace StorageSecrets {

bool isSecret(const QString &category, const QString &key)
{
    return (category == QLatin1String("email") && key == QLatin1String("email_password"))
        || (category == QLatin1String("proxy") && key == QLatin1String("password"));
}

bool protectForFile(const SecretCodec *codec, const QString &category, const QString &key, const QString &value,
                    QString &stored)
{
    if (!codec) {
        warn(QT_TRANSLATE_NOOP("StorageSecrets",
                               "Kein Schutz für Kennwörter eingerichtet: %1/%2 wird nicht in die Datenbank "
                               "geschrieben."),
             category, key);
        return false;
    }
    // Protecting such a value again would wrap it twice, while openFromFile takes off only one
    // layer.
    if (codec->isProtected(value)) {
        stored = value; // one that could not be opened goes back as it came
        return true;
    }
    QString error;
    if (!codec->protect(value, stored, error)) {
        warn(QT_TRANSLATE_NOOP("StorageSecrets",
                               "Kennwort %1/%2 konnte nicht geschützt werden und wird nicht in die Datenbank "
                               "geschrieben."),
             category, key, error);
        return false;
    }
    return true;
}

QString openFromFile(const SecretCodec *codec, const QString &category, const QString &key, const QString &stored)
{
    // Text that is not protected passes through without a warning, as does everything when there
    // is no codec.
    if (!codec || !codec->isProtected(stored))
        return stored;
    QString value;
    QString error;
    if (!codec->unprotect(stored, value, error)) {
        warn(QT_TRANSLATE_NOOP("StorageSecrets", "Kennwort %1/%2 konnte nicht geöffnet werden."), category, key,
             error);
        return stored;
    }
    return value;
}

} // namespace StorageSecrets
