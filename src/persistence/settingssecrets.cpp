/*
 * Converts the passwords in the settings groups between their model form and their file form. Both
 * directions walk the Secrets table and handle each entry by itself: trouble with one is logged as
 * a warning and the loop goes on, so callers get no failure result. QJsonObject hands out groups
 * as copies, which is why a changed group has to be inserted into its parent again.
 */
#include "persistence/settingssecrets.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

struct SecretEntry {
    QLatin1String group; // top-level member of the data file
    QLatin1String key;
};

const SecretEntry Secrets[] = {
    { QLatin1String("email_settings"), QLatin1String("email_password") },
    { QLatin1String("proxy_settings"), QLatin1String("password") },
};

void warn(const char *text, const SecretEntry &entry, const QString &reason = QString())
{
    // The callers mark their literals with QT_TRANSLATE_NOOP under this same context, and the
    // lookup happens here. %1 becomes the group and %2 the key; the password is not put into the
    // message.
    QString message = QCoreApplication::translate("SettingsSecrets", text).arg(entry.group, entry.key);
    if (!reason.isEmpty())
        message += QStringLiteral(" (") + reason + QLatin1Char(')');
    qWarning().noquote() << message;
}

} // namespace

namespace SettingsSecrets {

void protectForFile(QJsonObject &root, const SecretCodec *codec)
{
    for (const SecretEntry &entry : Secrets) {
        const QJsonValue groupValue = root.value(entry.group);
        // Skipping here also keeps the insert at the end of the loop from creating a group the
        // file did not have.
        if (!groupValue.isObject())
            continue;
        QJsonObject group = groupValue.toObject();
        const QJsonValue raw = group.value(entry.key);
        if (raw.isUndefined() || raw.isNull() || (raw.isString() && raw.toString().isEmpty()))
            continue; // no password, nothing to hide
        // A password stored as a number, such as 1234, becomes the text "1234" and is protected
        // like any other instead of staying readable in the file.
        const QString value = raw.isString() ? raw.toString() : raw.toVariant().toString();
        // Protecting it again would add a second layer, and openFromFile() takes off only one.
        if (codec && raw.isString() && codec->isProtected(value))
            continue; // a value that could not be opened goes back as it came

        QString stored;
        QString error;
        if (!codec) {
            warn(QT_TRANSLATE_NOOP("SettingsSecrets",
                                   "Kein Schutz für Kennwörter eingerichtet: %1/%2 wird nicht in die Datei "
                                   "geschrieben."),
                 entry);
            group.remove(entry.key);
        } else if (value.isEmpty() || !codec->protect(value, stored, error)) {
            // Also reached when the member is an object, whose text form is empty; error is then
            // empty and the warning carries no reason.
            warn(QT_TRANSLATE_NOOP("SettingsSecrets",
                                   "Das Kennwort %1/%2 kann nicht geschützt werden und wird nicht in die "
                                   "Datei geschrieben."),
                 entry, error);
            group.remove(entry.key);
        } else {
            group.insert(entry.key, stored);
        }
        // Needed after a removal as much as after a replacement: until this insert, root still
        // holds the password as it came.
        root.insert(entry.group, group);
    }
}

QJsonObject openFromFile(const QJsonObject &root, const SecretCodec *codec)
{
    QJsonObject opened = root;
    for (const SecretEntry &entry : Secrets) {
        // Taken from root, not from opened. This relies on each group standing only once in
        // Secrets: with two entries for one group, the second insert would undo the first.
        QJsonObject group = root.value(entry.group).toObject();
        // A missing or non-string member gives empty text here and is left untouched.
        const QString stored = group.value(entry.key).toString();
        if (stored.isEmpty())
            continue;
        if (!codec) {
            warn(QT_TRANSLATE_NOOP("SettingsSecrets",
                                   "Kein Schutz für Kennwörter eingerichtet: %1/%2 bleibt, wie es "
                                   "gespeichert ist."),
                 entry);
            continue;
        }
        if (!codec->isProtected(stored))
            continue; // the older Base64 form, which the model holds as it is

        QString value;
        QString error;
        if (!codec->unprotect(stored, value, error)) {
            warn(QT_TRANSLATE_NOOP("SettingsSecrets",
                                   "Das Kennwort %1/%2 kann nicht geöffnet werden und bleibt, wie es "
                                   "gespeichert ist."),
                 entry, error);
            continue;
        }
        group.insert(entry.key, value);
        opened.insert(entry.group, group);
    }
    return opened;
}

} // namespace SettingsSecrets
