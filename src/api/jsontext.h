#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstring>
#include <initializer_list>

// Compact JSON text written straight into one buffer, byte for byte as
// QJsonDocument writes it. For the hot lists: building a QJsonObject per
// record and serializing it afterwards cost more than all the rest of the
// answer. Callers write the members of an object in key order, the order
// QJsonObject keeps.
class JsonText
{
public:
    explicit JsonText(qsizetype reserve = 1024);

    void raw(char c)
    {
        *room(1) = c;
        ++m_used;
    }
    void raw(const char *text, qsizetype size)
    {
        std::memcpy(room(size), text, size_t(size));
        m_used += size;
    }
    template<qsizetype N>
    void raw(const char (&text)[N])
    {
        raw(text, N - 1);
    }
    // A key with its colon, after a comma unless it is the object's first.
    template<qsizetype N>
    void key(const char (&name)[N], bool first = false)
    {
        char *at = room(N + 3);
        if (!first)
            *at++ = ',';
        *at++ = '"';
        std::memcpy(at, name, N - 1);
        at += N - 1;
        *at++ = '"';
        *at++ = ':';
        m_used = at - m_bytes.data();
    }
    void string(const QString &text) { string({QStringView(text)}); }
    // The parts one after the other as one string.
    void string(std::initializer_list<QStringView> parts);
    void integer(qint64 value);
    void number(double value);
    // As a string, the text ResourceJson::dateTimeText gives (ISO, "" when
    // not valid).
    void dateTime(const QDateTime &value);

    qsizetype size() const { return m_used; }
    QByteArray take();

private:
    // Space for n more bytes at the end, returned as where they go.
    char *room(qsizetype n)
    {
        if (m_bytes.size() - m_used < n)
            grow(n);
        return m_bytes.data() + m_used;
    }
    void grow(qsizetype n);
    // Writes one part at the cursor; false for a lone surrogate.
    static bool escape(QStringView text, char *&cursor);

    QByteArray m_bytes; // sized ahead; the first m_used bytes are written
    qsizetype m_used = 0;
};
