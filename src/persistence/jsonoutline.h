#pragma once

#include <QByteArray>
#include <QString>

// The four bytes JSON takes as space between its tokens.
inline bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The outline of a data file read piece by piece, without a document or a
// model: whether it is one whole JSON object (brackets and strings closed,
// nothing after it) and whether its "rooms" or "bookings" hold anything.
// It checks the structure, not every token: enough to tell a whole file
// from a cut-off or foreign one before it becomes a backup.
class JsonOutline
{
public:
    void feed(const char *data, qsizetype size);
    void feed(const QByteArray &bytes) { feed(bytes.constData(), bytes.size()); }

    // After the last piece.
    bool isWholeObject() const;
    bool holdsData() const { return m_holdsData; }

    // Reads the file in pieces; false with `reason` when it cannot be read.
    static bool ofFile(const QString &path, JsonOutline *outline, QString *reason = nullptr);

private:
    void key(char c);

    int m_depth = 0;
    bool m_started = false;
    bool m_ended = false;
    bool m_broken = false;
    bool m_inString = false;
    bool m_escape = false;
    // In the root object: the member whose name is being read or was read last.
    bool m_keyExpected = false;
    bool m_readingKey = false;
    QByteArray m_key;
    bool m_afterColon = false;
    bool m_watchArray = false; // "[" of rooms or bookings just seen
    bool m_holdsData = false;
};
