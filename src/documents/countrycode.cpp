/*
 * Turns a country as written in an address into its two-letter code, and that code back into the
 * German name to print. fromText() tries the text as a code, then the German table, then Qt's
 * English names; germanName() builds on it and looks the code up in the reversed table. The three
 * lookup maps are built once, on first use, and are not changed afterwards. Keys and searched text
 * must go through the same folded(), or the lookups miss.
 */
#include "documents/countrycode.h"

#include <QHash>
#include <QLocale>

namespace {

// Folded for comparison: lower case, umlauts and sharp s spelt out, so
// "Österreich" and "Oesterreich" meet.
QString folded(const QString &text)
{
    // Lower-casing comes first, so only the small umlauts need replacing below. simplified() also
    // reduces inner runs of blanks to one, so "San  Marino" with two blanks still matches.
    QString out = text.simplified().toLower();
    out.replace(QStringLiteral("ä"), QStringLiteral("ae"));
    out.replace(QStringLiteral("ö"), QStringLiteral("oe"));
    out.replace(QStringLiteral("ü"), QStringLiteral("ue"));
    out.replace(QStringLiteral("ß"), QStringLiteral("ss"));
    return out;
}

// German names with their codes; the first name of a code is the one an
// address prints.
constexpr const char *GermanTable[][2] = {
    {"Deutschland", "DE"}, {"Bundesrepublik Deutschland", "DE"}, {"Österreich", "AT"},
    {"Schweiz", "CH"}, {"Liechtenstein", "LI"}, {"Italien", "IT"}, {"Frankreich", "FR"},
    {"Niederlande", "NL"}, {"Holland", "NL"}, {"Belgien", "BE"}, {"Luxemburg", "LU"},
    {"Spanien", "ES"}, {"Portugal", "PT"}, {"Dänemark", "DK"}, {"Schweden", "SE"},
    {"Norwegen", "NO"}, {"Finnland", "FI"}, {"Island", "IS"}, {"Irland", "IE"},
    {"Vereinigtes Königreich", "GB"}, {"Großbritannien", "GB"}, {"England", "GB"},
    {"Polen", "PL"}, {"Tschechien", "CZ"}, {"Tschechische Republik", "CZ"}, {"Slowakei", "SK"},
    {"Ungarn", "HU"}, {"Slowenien", "SI"}, {"Kroatien", "HR"}, {"Serbien", "RS"},
    {"Rumänien", "RO"}, {"Bulgarien", "BG"}, {"Griechenland", "GR"}, {"Türkei", "TR"},
    {"Zypern", "CY"}, {"Malta", "MT"}, {"Estland", "EE"}, {"Lettland", "LV"}, {"Litauen", "LT"},
    {"Ukraine", "UA"}, {"Russland", "RU"}, {"Monaco", "MC"}, {"San Marino", "SM"},
    {"USA", "US"}, {"Vereinigte Staaten", "US"}, {"Vereinigte Staaten von Amerika", "US"},
    {"Kanada", "CA"}, {"Mexiko", "MX"}, {"Brasilien", "BR"}, {"Argentinien", "AR"},
    {"Australien", "AU"}, {"Neuseeland", "NZ"}, {"Japan", "JP"}, {"China", "CN"},
    {"Indien", "IN"}, {"Israel", "IL"}, {"Südafrika", "ZA"}, {"Ägypten", "EG"},
};

// Several names may lead to one code: "Holland" and "Niederlande" both give NL.
const QHash<QString, QString> &germanNames()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> map;
        for (const auto &row : GermanTable)
            map.insert(folded(QString::fromUtf8(row[0])), QLatin1String(row[1]));
        return map;
    }();
    return names;
}

const QHash<QString, QString> &namesByCode()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> map;
        for (const auto &row : GermanTable) {
            // insert() would overwrite, so the check keeps the first row of a code: DE stays
            // "Deutschland" although "Bundesrepublik Deutschland" follows. The order of rows in
            // GermanTable therefore decides what gets printed.
            if (!map.contains(QLatin1String(row[1])))
                map.insert(QLatin1String(row[1]), QString::fromUtf8(row[0]));
        }
        return map;
    }();
    return names;
}

const QHash<QString, QString> &englishNames()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> map;
        // Starts behind AnyTerritory, which means no particular country. Entries whose code is not
        // two letters long are skipped, so fromText() returns either two letters or nothing.
        for (int t = int(QLocale::AnyTerritory) + 1; t <= int(QLocale::LastTerritory); ++t) {
            const auto territory = QLocale::Territory(t);
            const QString code = QLocale::territoryToCode(territory);
            if (code.size() == 2)
                map.insert(folded(QLocale::territoryToString(territory)), code);
        }
        return map;
    }();
    return names;
}

} // namespace

namespace CountryCode {

QString fromText(const QString &country)
{
    const QString trimmed = country.trimmed();
    if (trimmed.isEmpty())
        return QString();
    // Two letters count as a code only if Qt knows them: "ch" gives "CH". Others go on to the name
    // lookups.
    if (trimmed.size() == 2) {
        const QString code = trimmed.toUpper();
        if (QLocale::codeToTerritory(code) != QLocale::AnyTerritory)
            return code;
    }
    const QString key = folded(trimmed);
    if (const auto it = germanNames().constFind(key); it != germanNames().cend())
        return *it;
    if (const auto it = englishNames().constFind(key); it != englishNames().cend())
        return *it;
    return QString();
}

QString germanName(const QString &country)
{
    // A country can have a code and still no German name here: "Kenya" is known to Qt but not to
    // the table, so it is returned as written. Unrecognised text gives an empty code and ends the
    // same way.
    const QString name = namesByCode().value(fromText(country));
    return name.isEmpty() ? country.trimmed() : name;
}

} // namespace CountryCode
