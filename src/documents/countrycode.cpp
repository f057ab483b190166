#include "documents/countrycode.h"

#include <QHash>
#include <QLocale>

namespace {

// Folded for comparison: lower case, umlauts and sharp s spelt out, so
// "Österreich" and "Oesterreich" meet.
QString folded(const QString &text)
{
    QString out = text.simplified().toLower();
    out.replace(QStringLiteral("ä"), QStringLiteral("ae"));
    out.replace(QStringLiteral("ö"), QStringLiteral("oe"));
    out.replace(QStringLiteral("ü"), QStringLiteral("ue"));
    out.replace(QStringLiteral("ß"), QStringLiteral("ss"));
    return out;
}

const QHash<QString, QString> &germanNames()
{
    static const QHash<QString, QString> names = [] {
        const char *table[][2] = {
            {"Deutschland", "DE"}, {"Bundesrepublik Deutschland", "DE"}, {"Österreich", "AT"},
            {"Schweiz", "CH"}, {"Liechtenstein", "LI"}, {"Italien", "IT"}, {"Frankreich", "FR"},
            {"Niederlande", "NL"}, {"Holland", "NL"}, {"Belgien", "BE"}, {"Luxemburg", "LU"},
            {"Spanien", "ES"}, {"Portugal", "PT"}, {"Dänemark", "DK"}, {"Schweden", "SE"},
            {"Norwegen", "NO"}, {"Finnland", "FI"}, {"Island", "IS"}, {"Irland", "IE"},
            {"Großbritannien", "GB"}, {"Vereinigtes Königreich", "GB"}, {"England", "GB"},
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
        QHash<QString, QString> map;
        for (const auto &row : table)
            map.insert(folded(QString::fromUtf8(row[0])), QLatin1String(row[1]));
        return map;
    }();
    return names;
}

const QHash<QString, QString> &englishNames()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> map;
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

} // namespace CountryCode
