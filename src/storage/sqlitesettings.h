#pragma once

#include <QString>
#include <QVariant>

// A settings value in the database file: its text and its type name, so
// that it comes back as the type it went in. Texts, numbers, flags and
// dates take Qt's text form; lists and maps a JSON text; a null is NULL.
namespace SqliteSettings {

struct Stored {
    QVariant text;    // NULL for an invalid value
    QString typeName; // empty for an invalid value
};

Stored encode(const QVariant &value);

// An empty type name (a row of the first layout) gives the text itself.
QVariant decode(const QVariant &text, const QString &typeName);

} // namespace SqliteSettings
