#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>
#include <QStringView>

// JSON text byte for byte as QJsonDocument::Indented makes it, appended to
// a buffer without building a document first: a save writes hundreds of
// megabytes of it. `depth` is the nesting level of the value; its inner
// lines are indented by four spaces per level below it.
namespace JsonText {

// A string in quotes, escaped as Qt escapes it.
void appendString(QByteArray &out, QStringView text);
// A JSON number; "null" when not finite.
void appendNumber(QByteArray &out, const QJsonValue &number);
void appendNumber(QByteArray &out, double value);
void appendNumber(QByteArray &out, int value);
void appendValue(QByteArray &out, const QJsonValue &value, int depth);

// An object written member by member in the order given, which must be
// the order of the keys (as a QJsonObject holds them); as Qt writes it at
// `depth`.
class Object
{
public:
    Object(QByteArray &out, int depth) : m_out(out), m_depth(depth) {}
    // Closes the object.
    ~Object();
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;

    void insert(QLatin1String key, const QString &value);
    void insert(QLatin1String key, int value);
    void insert(QLatin1String key, double value);
    void insert(QLatin1String key, bool value);
    void insert(QLatin1String key, const QJsonValue &value);

private:
    void key(QLatin1String key);

    QByteArray &m_out;
    const int m_depth;
    bool m_any = false;
};

} // namespace JsonText
