#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QLatin1String>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

#include <functional>
#include <vector>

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
// The texts dateToJsonText, dateTimeToJsonText and timeToJsonText give,
// as JSON strings.
void appendDate(QByteArray &out, const QDate &date);
void appendDateTime(QByteArray &out, const QDateTime &dateTime);
void appendTime(QByteArray &out, const QTime &time);

// An array of `count` elements, each appended by `element(out, i, depth)`.
void appendArray(QByteArray &out, qsizetype count, int depth,
                 const std::function<void(QByteArray &, qsizetype, int)> &element);

// An object written member by member in the order given, which must be
// the order of the keys (as a QJsonObject holds them); as Qt writes it at
// `depth`.
class Object
{
public:
    Object(QByteArray &out, int depth) : m_out(out), m_depth(depth) {}
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;

    void insert(QLatin1String key, const QString &value);
    void insert(QLatin1String key, int value);
    void insert(QLatin1String key, double value);
    void insert(QLatin1String key, bool value);
    void insert(QLatin1String key, const QJsonValue &value);
    void insertDate(QLatin1String key, const QDate &date);
    void insertDateTime(QLatin1String key, const QDateTime &dateTime);
    void insertTime(QLatin1String key, const QTime &time);

    // A member written by `value(out, depth)` where its key falls among
    // the members inserted after this call. Added in key order.
    using ValueText = std::function<void(QByteArray &, int)>;
    void insertLater(QLatin1String key, ValueText value);

    // Writes the members still due and the closing brace. Not done by a
    // destructor: the text may outgrow its memory there too, and a
    // destructor that throws ends the program instead of failing the save.
    void close();

private:
    void key(QLatin1String key);
    void member(QLatin1String key);
    void writeLaterBefore(QLatin1String key);
    void writeLater(std::size_t index);

    QByteArray &m_out;
    const int m_depth;
    bool m_any = false;
    std::vector<std::pair<QLatin1String, ValueText>> m_later;
    std::size_t m_laterDone = 0;
};

} // namespace JsonText
