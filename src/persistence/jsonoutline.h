#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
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
// from a cut-off or foreign one before it becomes a backup. It can also
// count, as the text passes, the entries of some record lists that
// certainly say nothing (any non-object, or an object whose members are
// all 0, -0, null, false, "", [] or {}), so that a packed file of such
// entries is refused before its text is held; the reader's own count,
// which also takes 0.0 and the like, stays the exact one.
class JsonOutline
{
public:
    void feed(const char *data, qsizetype size);
    void feed(const QByteArray &bytes) { feed(bytes.constData(), bytes.size()); }

    // Before the first piece: the root members whose entries are counted.
    void countBlankEntriesIn(const QByteArrayList &listKeys) { m_countedLists = listKeys; }
    // So far; of a list whose name stands twice only the last one counts.
    qint64 blankEntries() const { return m_blankTotal + m_listBlank; }

    // After the last piece.
    bool isWholeObject() const;
    bool holdsData() const { return m_holdsData; }

    // Reads the file in pieces; false with `reason` when it cannot be read.
    static bool ofFile(const QString &path, JsonOutline *outline, QString *reason = nullptr);

private:
    // Where a member value of an entry of a counted list stands.
    enum class Value { None, Expected, String, Opened, Scalar };

    void key(char c);
    void startList();
    void finishScalar();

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

    QByteArrayList m_countedLists;
    QHash<QByteArray, qint64> m_blankByList;
    qint64 m_blankTotal = 0; // of the lists read to their end
    qint64 m_listBlank = 0;  // of the one being read
    QByteArray m_list; // the counted list being read, or empty
    bool m_entryExpected = false;
    bool m_inEntry = false;
    bool m_entryBlank = false;
    Value m_value = Value::None;
    char m_scalar[8] = {};
    int m_scalarLength = 0;
};
