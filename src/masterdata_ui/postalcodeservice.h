#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// One row of the postal-code table.
struct PostalCodeEntry {
    QString zip;     // normalized: no blanks, no hyphens
    QString city;
    QString state;
    QString country; // "DE" when the table gives none
};

bool operator==(const PostalCodeEntry &a, const PostalCodeEntry &b);

// The built-in table of postal codes with city and federal state, for the
// completion of address fields. A process-wide service of the GUI thread,
// loaded once from ":/data/postal_codes.json" (or a file beside the
// program). The table is a JSON array of objects with the string members
// "zip", "city", "state" and optionally "country".
class PostalCodeService : public QObject
{
    Q_OBJECT

public:
    static PostalCodeService *instance();

    // True when entries are held afterwards; reads nothing once loaded.
    bool load();
    bool isLoaded() const { return !m_entries.isEmpty(); }

    // Up to `limit` texts "code — city" for a typed code prefix (text
    // starting with a digit) or city prefix; a limit below 1 still gives
    // the first match.
    QStringList completions(const QString &text, int limit) const;
    // The code of a completion text, or a typed code trimmed and otherwise
    // as it stands; lookups normalize it themselves.
    static QString zipFromCompletion(const QString &text);
    // City and state of a code (German entry first); empty when unknown.
    QString cityForZip(const QString &zipOrCompletion) const;
    QString stateForZip(const QString &zip) const;

    QList<PostalCodeEntry> findByZip(const QString &zip) const;
    QList<PostalCodeEntry> findByCityPrefix(const QString &prefix) const;
    QStringList citiesForZip(const QString &zip) const;
    QStringList allPostalCodes() const;

    static QString normalizeZip(const QString &zip);
    // First three characters of the trimmed text, lower case.
    static QString cityKey(const QString &city);

    bool loadFromResource(const QString &path);
    bool loadFromFile(const QString &path);
    // Replaces the entries by the rows of the document; false (entries
    // unchanged) for a document that is no JSON array.
    bool parseJson(const QByteArray &data);
    void rebuildIndexes();

private:
    PostalCodeService() = default;
    bool readSource(const QString &path, const char *failure);
    const PostalCodeEntry *preferredEntry(const QString &zip) const;

    QList<PostalCodeEntry> m_entries;
    QMap<QString, QList<int>> m_zipIndex;
    QHash<QString, QList<int>> m_cityPrefixIndex;
};
