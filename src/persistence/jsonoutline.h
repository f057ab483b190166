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
// count, as the text passes, the entries of the record lists that say
// nothing (any non-object, or an object whose members are all null, false,
// a zero in any form, "", [] or {}), by the reader's rule: every list at
// the root and the lists named inside their entries. So a packed file of
// such entries is refused before its text is held.
class JsonOutline
{
public:
    void feed(const char *data, qsizetype size);
    void feed(const QByteArray &bytes) { feed(bytes.constData(), bytes.size()); }

    // Before the first piece: counts the entries of every list at the root
    // and of the lists of these names inside their entries.
    void countBlankEntries(const QByteArrayList &nestedListKeys)
    {
        m_counting = true;
        m_nestedLists = nestedListKeys;
    }
    // So far; of a list whose name stands twice only the last one counts.
    qint64 blankEntries() const { return m_blankTotal + m_listBlank; }

    // After the last piece.
    bool isWholeObject() const;
    bool holdsData() const { return m_holdsData; }

    // Reads the file in pieces; false with `reason` when it cannot be read.
    static bool ofFile(const QString &path, JsonOutline *outline, QString *reason = nullptr);

private:
    // Where a member value of the innermost entry stands.
    enum class Value { None, Expected, String, Opened, Scalar };

    void key(char c);
    void startList(bool root);
    void startScalar(char c);
    void scalar(char c);
    void finishScalar();
    void count(char c);
    void close();

    // The counted lists and their entries that are open, outermost first:
    // a root list, an entry, a nested list, an entry.
    struct Frame {
        bool entry = false;
        int depth = 0;      // the depth inside it
        bool blank = true;  // of an entry: nothing said so far
    };
    static constexpr int kFrames = 4;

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

    bool m_counting = false;
    QByteArrayList m_nestedLists;
    QHash<QByteArray, qint64> m_blankByList;
    qint64 m_blankTotal = 0; // of the lists read to their end
    qint64 m_listBlank = 0;  // of the root list being read
    QByteArray m_list;       // its name
    Frame m_frames[kFrames];
    int m_open = 0;
    bool m_elementExpected = false; // in the innermost list
    bool m_memberExpected = false;  // in the innermost entry: a name next
    bool m_readingMember = false;
    QByteArray m_member;
    Value m_value = Value::None;
    // The number being read: whether a digit of its mantissa is not 0, and
    // the power of ten of its first such digit, exponent included.
    bool m_nonZero = false;
    bool m_inFraction = false;
    bool m_inExponent = false;
    bool m_exponentNegative = false;
    qint64 m_exponent = 0;
    qint64 m_leading = 0;
    bool m_numberWord = false; // true, false or null rather than a number
    char m_word[6] = {};
    int m_wordLength = 0;
    int m_owner = 0; // the frame of the entry whose member value is read
    bool m_nestedStart = false;
};
