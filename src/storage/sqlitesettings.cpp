/*
 * Turns a settings value into text plus a type name and back. Containers go through compact JSON,
 * other types through QVariant's own string conversion. Decoding is driven by the type name alone
 * and falls back to the plain text when the name is empty or unknown or the conversion fails, so a
 * row is not lost.
 */
#include "storage/sqlitesettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// Used by both encode and decode: a type listed here is written as JSON and must be read as JSON,
// so the two directions change together.
bool isContainer(const QMetaType &type)
{
    switch (type.id()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QJsonArray:
    case QMetaType::QJsonObject:
    case QMetaType::QJsonValue:
    case QMetaType::QJsonDocument:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace SqliteSettings {

Stored encode(const QVariant &value)
{
    // The null string variant stands for NULL, and the empty type name makes decode return a
    // string, not an invalid variant.
    if (!value.isValid())
        return {QVariant(QMetaType::fromType<QString>()), QString()};
    const QMetaType type = value.metaType();
    const QString typeName = QString::fromLatin1(type.name());
    // A JSON null stays null: NULL under its own type name.
    if (type.id() == QMetaType::Nullptr)
        return {QVariant(QMetaType::fromType<QString>()), typeName};
    if (isContainer(type)) {
        const QJsonValue json = QJsonValue::fromVariant(value);
        QJsonDocument document;
        if (json.isArray())
            document = QJsonDocument(json.toArray());
        else if (json.isObject())
            document = QJsonDocument(json.toObject());
        else // a bare JSON value: wrap it, so the text always parses
            document = QJsonDocument(QJsonArray{json});
        return {QString::fromUtf8(document.toJson(QJsonDocument::Compact)), typeName};
    }
    return {value.toString(), typeName};
}

QVariant decode(const QVariant &text, const QString &typeName)
{
    const QString string = text.toString();
    if (typeName.isEmpty())
        return string;
    const QMetaType type = QMetaType::fromName(typeName.toLatin1());
    if (!type.isValid())
        return string;
    if (type.id() == QMetaType::QString)
        return string;
    // The name alone decides here; the text is ignored.
    if (type.id() == QMetaType::Nullptr)
        return QVariant::fromValue(nullptr);
    if (isContainer(type)) {
        const QJsonDocument document = QJsonDocument::fromJson(string.toUtf8());
        QVariant value;
        if (type.id() == QMetaType::QJsonValue)
            value = QVariant::fromValue(document.array().at(0));
        else if (type.id() == QMetaType::QJsonArray)
            value = QVariant::fromValue(document.array());
        else if (type.id() == QMetaType::QJsonObject)
            value = QVariant::fromValue(document.object());
        else if (type.id() == QMetaType::QJsonDocument)
            value = QVariant::fromValue(document);
        else
            value = document.toVariant();
        // toVariant yields a QVariantList or QVariantMap, so a stored QStringList or QVariantHash
        // still needs this step to get its own type back.
        if (value.metaType() != type)
            value.convert(type);
        return value;
    }
    // "42" with type "int" becomes the number 42. "abc" with "int" fails, and since a failed
    // convert no longer holds the text, the separate string is returned.
    QVariant value(string);
    if (!value.convert(type))
        return string;
    return value;
}

} // namespace SqliteSettings
