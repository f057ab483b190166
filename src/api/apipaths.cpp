/*
 * Works out the API version of a path, strips its prefix and turns a query string into a map. The
 * query is split into pairs first and decoded afterwards, so an escaped separator cannot cut a
 * value in two.
 */
#include "api/apipaths.h"

#include <QByteArray>
#include <QUrl>

namespace ApiPaths {

ApiVersion detectApiVersion(const QString &path)
{
    return path.startsWith(QLatin1String("/api/v1/")) ? ApiVersion::V1 : ApiVersion::V2;
}

QString stripVersionPrefix(const QString &path)
{
    // Seven characters go, the slash stays: "/api/v2/guests" becomes "/guests".
    if (path.startsWith(QLatin1String("/api/v1/")) || path.startsWith(QLatin1String("/api/v2/")))
        return path.mid(7);
    return path;
}

namespace {

// Decodes percent-escapes but keeps "%26" and "%3D" as they were, so a
// decoded value never splits into pairs it did not have.
QString decodeComponent(const QString &text)
{
    // Decoding works on bytes, because one character may span several escapes: "%C3%A4" is a
    // single letter once fromUtf8() reads both.
    const QByteArray raw = text.toUtf8();
    QByteArray out;
    out.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        // An escape cut short at the end, such as "%4", is copied as it stands.
        if (c == '%' && i + 2 < raw.size()) {
            const QByteArray hex = raw.mid(i + 1, 2);
            bool ok = false;
            const int value = hex.toInt(&ok, 16);
            if (ok && value != '&' && value != '=') {
                out.append(char(value));
                i += 2;
                continue;
            }
        }
        out.append(c);
    }
    return QString::fromUtf8(out);
}

} // namespace

QMap<QString, QString> parseQueryParams(const QString &target)
{
    QMap<QString, QString> params;
    const int question = target.indexOf(QLatin1Char('?'));
    if (question < 0)
        return params;
    const QString query = target.mid(question + 1);
    const QStringList pairs = query.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        // The first "=" separates: "a=b=c" gives "a" the value "b=c".
        const int eq = pair.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? pair : pair.left(eq);
        const QString value = eq < 0 ? QString() : pair.mid(eq + 1);
        params.insert(decodeComponent(name), decodeComponent(value));
    }
    return params;
}

QString versionText(ApiVersion version)
{
    return version == ApiVersion::V1 ? QStringLiteral("v1") : QStringLiteral("v2");
}

} // namespace ApiPaths
