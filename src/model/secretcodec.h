#pragma once

#include <QString>

// Turns a service password of the settings groups into the form a file
// keeps, and back. The model only carries one for whoever writes or reads
// its files (the data file, its backups, the SQLite database file); the
// program hands in one over its secret protector, a test its own. The
// model knows no key and no cipher.
class SecretCodec
{
public:
    virtual ~SecretCodec() = default;

    // Whether text already is in the protected form.
    virtual bool isProtected(const QString &text) const = 0;
    // Both give false on failure, with the reason in error.
    virtual bool protect(const QString &value, QString &stored, QString &error) const = 0;
    virtual bool unprotect(const QString &stored, QString &value, QString &error) const = 0;
};
