/*
 * Reads a JSON table of postal codes into m_entries and answers lookups by code or by the
 * beginning of a town name. Both indexes hold positions in m_entries, so parseJson rebuilds them
 * whenever it replaces the rows. Lookups do not load anything themselves: until load() has
 * succeeded they give empty results. Codes pass through normalizeZip when stored and in exact
 * lookups, so different spellings of a code meet in one key.
 */
#include "masterdata_ui/postalcodeservice.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtDebug>

namespace {

// The dash between code and town in a completion text; no code holds one.
constexpr QChar completionDash(0x2014);

QString completionText(const PostalCodeEntry &entry)
{
    // This dash must stay the same character as completionDash, where zipFromCompletion cuts
    // "10115 — Berlin" back to "10115".
    return QStringLiteral("%1 — %2").arg(entry.zip, entry.city);
}

} // namespace

// findByCityPrefix drops duplicates by this comparison, so rows differing in state or country
// alone both stay.
bool operator==(const PostalCodeEntry &a, const PostalCodeEntry &b)
{
    return a.zip == b.zip && a.city == b.city && a.state == b.state && a.country == b.country;
}

PostalCodeService *PostalCodeService::instance()
{
    // Created on the first call and not deleted, so the pointer stays valid until the process
    // ends.
    static PostalCodeService *service = new PostalCodeService;
    return service;
}

// The first source that yields at least one usable entry wins. A readable source without any
// counts as a failure and the next one is tried; after a complete failure a later call starts
// over.
bool PostalCodeService::load()
{
    if (isLoaded())
        return true;
    if (loadFromResource(QStringLiteral(":/data/postal_codes.json")))
        return true;
    const QString dir = QCoreApplication::applicationDirPath();
    const QStringList files = {dir + QStringLiteral("/data/postal_codes.json"),
                               dir + QStringLiteral("/../data/postal_codes.json")};
    for (const QString &file : files) {
        if (loadFromFile(file))
            return true;
    }
    qWarning() << "[PostalCodeService] No postal code data available (resource and"
               << files.join(QStringLiteral(", ")) << "missing).";
    return false;
}

bool PostalCodeService::readSource(const QString &path, const char *failure)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << failure << path;
        return false;
    }
    return parseJson(file.readAll());
}

bool PostalCodeService::loadFromResource(const QString &path)
{
    return readSource(path, "[PostalCodeService] Failed to open resource:");
}

bool PostalCodeService::loadFromFile(const QString &path)
{
    return readSource(path, "[PostalCodeService] Failed to open file:");
}

bool PostalCodeService::parseJson(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        qWarning() << "[PostalCodeService] JSON parse error:" << error.errorString();
        return false;
    }
    const QJsonArray rows = document.array();
    // Cleared only after the document has proved to be an array, so a broken one leaves the old
    // table in place. An array without usable rows does empty the table, and the result is then
    // false too.
    m_entries.clear();
    m_entries.reserve(rows.size());
    for (const QJsonValue &value : rows) {
        if (!value.isObject())
            continue;
        const QJsonObject row = value.toObject();
        PostalCodeEntry entry;
        // toString() gives an empty string for a missing member or a JSON number, so a row with
        // the number 10115 as "zip" is dropped below.
        entry.zip = normalizeZip(row.value(QLatin1String("zip")).toString());
        entry.city = row.value(QLatin1String("city")).toString().trimmed();
        entry.state = row.value(QLatin1String("state")).toString().trimmed();
        entry.country = row.value(QLatin1String("country")).toString().trimmed();
        if (entry.country.isEmpty())
            entry.country = QStringLiteral("DE");
        if (!entry.zip.isEmpty() && !entry.city.isEmpty())
            m_entries.append(entry);
    }
    rebuildIndexes();
    qDebug() << "[PostalCodeService] Loaded" << m_entries.size() << "postal code entries.";
    return isLoaded();
}

void PostalCodeService::rebuildIndexes()
{
    m_zipIndex.clear();
    m_cityPrefixIndex.clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        const PostalCodeEntry &entry = m_entries.at(i);
        // Positions are appended in ascending order, which keeps the towns of one code in table
        // order.
        m_zipIndex[entry.zip].append(i);
        const QString key = cityKey(entry.city);
        // "Berlin" has the key "ber" and is entered under "b", "be" and "ber", so a typed text of
        // any length needs a single hash access.
        for (int j = 1; j <= key.size(); ++j)
            m_cityPrefixIndex[key.left(j)].append(i);
    }
}

// "SW1A 1AA" becomes "SW1A1AA" and "A-1010" becomes "A1010". Upper and lower case are kept apart.
QString PostalCodeService::normalizeZip(const QString &zip)
{
    QString result = zip.trimmed();
    result.remove(QLatin1Char(' '));
    result.remove(QLatin1Char('-'));
    return result;
}

QString PostalCodeService::cityKey(const QString &city)
{
    return city.trimmed().left(3).toLower();
}

QList<PostalCodeEntry> PostalCodeService::findByZip(const QString &zip) const
{
    QList<PostalCodeEntry> result;
    for (int i : m_zipIndex.value(normalizeZip(zip)))
        result.append(m_entries.at(i));
    return result;
}

QStringList PostalCodeService::completions(const QString &text, int limit) const
{
    QStringList result;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return result;
    // Appends an entry's line unless it is there already, as with two rows differing only in
    // state, and tells whether the limit is reached.
    const auto offer = [&](const PostalCodeEntry &entry) {
        const QString line = completionText(entry);
        if (!result.contains(line))
            result.append(line);
        return result.size() >= limit;
    };
    if (t.at(0).isDigit()) {
        // The map is sorted, so codes with a common beginning are neighbours: for "101" the walk
        // starts at the first key not below "101" and stops at the first that no longer begins
        // with it.
        for (auto it = m_zipIndex.lowerBound(t); it != m_zipIndex.cend() && it.key().startsWith(t); ++it) {
            for (int i : it.value()) {
                if (offer(m_entries.at(i)))
                    return result;
            }
        }
        return result;
    }
    for (int i : m_cityPrefixIndex.value(cityKey(t))) {
        const PostalCodeEntry &entry = m_entries.at(i);
        // The index covers three characters at most; for "Berg" the key "ber" also brings Berlin,
        // which this comparison sorts out.
        if (entry.city.startsWith(t, Qt::CaseInsensitive) && offer(entry))
            return result;
    }
    return result;
}

QString PostalCodeService::zipFromCompletion(const QString &text)
{
    // Only the town a completion adds goes; a code keeps its blanks and
    // hyphens ("SW1A 1AA", "1012 AB", "A-1010"), as typed or stored.
    QString t = text.trimmed();
    const qsizetype town = t.indexOf(completionDash);
    if (town >= 0)
        t = t.left(town).trimmed();
    return t;
}

// Falls back to the first row in table order when no German one has the code, and gives nullptr
// for an unknown code. The pointer leads into m_entries and holds only until the next parseJson.
const PostalCodeEntry *PostalCodeService::preferredEntry(const QString &zip) const
{
    const QList<int> positions = m_zipIndex.value(normalizeZip(zip));
    for (int i : positions) {
        if (m_entries.at(i).country == QLatin1String("DE"))
            return &m_entries.at(i);
    }
    return positions.isEmpty() ? nullptr : &m_entries.at(positions.first());
}

QString PostalCodeService::cityForZip(const QString &zipOrCompletion) const
{
    // When several towns share the code, this gives just one of them; citiesForZip gives the
    // others too.
    const PostalCodeEntry *entry = preferredEntry(zipFromCompletion(zipOrCompletion));
    return entry ? entry->city : QString();
}

QString PostalCodeService::stateForZip(const QString &zip) const
{
    const PostalCodeEntry *entry = preferredEntry(zip);
    return entry ? entry->state : QString();
}

QList<PostalCodeEntry> PostalCodeService::findByCityPrefix(const QString &prefix) const
{
    QList<PostalCodeEntry> result;
    const QString key = prefix.left(10).trimmed().toLower().left(3);
    // An empty prefix gives no entries rather than the whole table.
    if (key.isEmpty())
        return result;
    for (int i : m_cityPrefixIndex.value(key)) {
        const PostalCodeEntry &entry = m_entries.at(i);
        if (entry.city.startsWith(prefix, Qt::CaseInsensitive) && !result.contains(entry))
            result.append(entry);
    }
    return result;
}

QStringList PostalCodeService::citiesForZip(const QString &zip) const
{
    QStringList result;
    for (const PostalCodeEntry &entry : findByZip(zip)) {
        if (!result.contains(entry.city))
            result.append(entry.city);
    }
    return result;
}

QStringList PostalCodeService::allPostalCodes() const
{
    // The keys are normalized, distinct and sorted as text, not as numbers: "10115" comes before
    // "1067".
    return m_zipIndex.keys();
}
