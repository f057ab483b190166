/*
 * Claims the data file's extensions but moves no data: load() and save() return false on every
 * path, so m_data changes only through the setters. The error text of load() tells apart a file
 * that cannot be opened, one that is not a JSON object and one that passed both checks.
 */
#include "storage/jsonstorage.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

bool JsonStorage::load(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QCoreApplication::translate("JsonStorage", "Datei konnte nicht geöffnet werden: %1").arg(path);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    file.close();
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        error = QCoreApplication::translate("JsonStorage", "JSON-Fehler: %1").arg(parseError.errorString());
        return false;
    }
    error = QCoreApplication::translate(
        "JsonStorage", "JsonStorage::load() wird nicht direkt verwendet — DataStore nutzt loadFromJson() intern.");
    return false;
}

bool JsonStorage::save(const QString &, QString &)
{
    return false;
}

bool JsonStorage::canHandle(const QString &path) const
{
    // Only the end of the name counts, so "DATA.JSON" is accepted whether or not such a file
    // exists.
    return path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(".vzip"), Qt::CaseInsensitive);
}

QString JsonStorage::defaultExtension() const
{
    return QStringLiteral(".json");
}
