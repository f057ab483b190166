/*
 * Goes through JSON text one character at a time with its state in members, so a piece may end
 * anywhere, even inside an escape or a number. feed drives it: string characters come first, then
 * a number or word that has just ended is settled, then count sees the character, and last the
 * brackets change the depth. While counting is on, a stack of frames follows the open lists and
 * entries; a member value that says something clears the blank flag of frame m_owner, and close
 * adds up the entries still blank.
 */
#include "persistence/jsonoutline.h"

#include "foundation/fileerrortext.h"

#include <QFile>

#include <algorithm>

namespace {

// Caps the powers of ten, so that a number with endless digits cannot overflow them: m_exponent *
// 10 + 9 stays near 10^10, far inside a qint64.
constexpr qint64 kSaturated = 1000000000;

// The power of ten below which a double is 0: the smallest one is 4.9e-324.
constexpr qint64 kZeroBelow = -323;

} // namespace

void JsonOutline::key(char c)
{
    // Longer names are none of the watched ones.
    if (m_key.size() < 32)
        m_key.append(c);
}

void JsonOutline::startList(bool root)
{
    if (root) {
        m_list = m_key;
        // A second root list of the same name takes back what the first one added: with 3 blank
        // entries in the first "rooms" and 1 in the second, the total goes 3, 0, 1.
        m_blankTotal -= m_blankByList.take(m_list);
        m_listBlank = 0;
    }
    m_frames[m_open++] = Frame{false, m_depth + 1, true};
    m_elementExpected = true;
}

void JsonOutline::startScalar(char c)
{
    m_value = Value::Scalar;
    m_nonZero = m_inFraction = m_inExponent = m_exponentNegative = false;
    m_exponent = m_leading = 0;
    m_numberWord = c != '-' && (c < '0' || c > '9');
    m_wordLength = 0;
    scalar(c);
}

void JsonOutline::scalar(char c)
{
    if (m_numberWord) {
        if (m_wordLength < int(sizeof m_word))
            m_word[m_wordLength++] = c;
        else
            m_frames[m_owner].blank = false;
        return;
    }
    if (c == '.') {
        m_inFraction = true;
    } else if (c == 'e' || c == 'E') {
        m_inExponent = true;
    } else if (m_inExponent) {
        if (c == '-')
            m_exponentNegative = true;
        else if (c >= '0' && c <= '9')
            m_exponent = std::min(kSaturated, m_exponent * 10 + (c - '0'));
    } else if (c >= '0' && c <= '9') {
        // The power of ten of the first digit that is not 0.
        if (m_nonZero) {
            // Before the point, digits after the first non-zero one raise the power: 500 ends at
            // 2. Behind it, each digit up to and including the first non-zero one lowers it: 0.005
            // ends at -3.
            if (!m_inFraction)
                m_leading = std::min(kSaturated, m_leading + 1);
        } else {
            if (m_inFraction)
                m_leading = std::max(-kSaturated, m_leading - 1);
            m_nonZero = c != '0';
        }
    }
}

// Called at the first space, comma or closing bracket after the value, before close takes the
// entry's frame away. 0.005e3 gives -3 + 3 = 0 and is not blank; 0e7 has no non-zero digit and
// 1e-400 gives -400, so both are blank.
void JsonOutline::finishScalar()
{
    bool blank;
    if (m_numberWord) {
        const QByteArrayView word(m_word, m_wordLength);
        blank = word == "null" || word == "false";
    } else {
        // Any form of zero, also one too small for a double.
        blank = !m_nonZero || m_leading + (m_exponentNegative ? -m_exponent : m_exponent) < kZeroBelow;
    }
    if (!blank)
        m_frames[m_owner].blank = false;
    m_value = Value::None;
}

// A character outside strings while counted lists are open.
void JsonOutline::count(char c)
{
    if (m_value == Value::Opened) {
        // An empty list or object says nothing; anything in it does.
        if (c != '}' && c != ']')
            m_frames[m_owner].blank = false;
        // No return here: the "{" that shows a nested list is not empty is also the start of that
        // list's first entry, which the frame check below must see.
        m_value = Value::None;
    } else if (m_value == Value::Expected) {
        if (c == '"') {
            m_value = Value::String;
        } else if (c == '{' || c == '[') {
            m_value = Value::Opened;
            // A nested list needs two frames, its own and its entry's: inside a root entry 2 + 2
            // fit, inside a nested entry 4 + 2 do not.
            m_nestedStart = c == '[' && m_open + 2 <= kFrames && m_nestedLists.contains(m_member);
        } else if (c == ',' || c == '}' || c == ']' || c == ':') {
            m_frames[m_owner].blank = false;
            m_value = Value::None;
        } else {
            startScalar(c);
        }
        return;
    }
    const Frame &top = m_frames[m_open - 1];
    if (m_elementExpected && !top.entry && m_depth == top.depth) {
        // Cleared at the first character of an element, so that 12 counts once; the next comma at
        // this depth sets it again.
        m_elementExpected = false;
        if (c == '{' && m_open < kFrames) {
            m_frames[m_open++] = Frame{true, m_depth + 1, true};
            m_memberExpected = true;
        } else if (c != ']') {
            // Not an object: nothing a record is read from.
            ++m_listBlank;
        }
    }
}

// At the bracket that closes the innermost frame.
void JsonOutline::close()
{
    const Frame frame = m_frames[--m_open];
    m_value = Value::None;
    m_memberExpected = m_elementExpected = false;
    if (frame.entry) {
        // Entries of nested lists add to the same sum as those of their root list, so both are
        // taken back together when the name comes again.
        m_listBlank += frame.blank;
    } else if (m_open == 0) {
        m_blankByList.insert(m_list, m_listBlank);
        m_blankTotal += m_listBlank;
        m_listBlank = 0;
        m_list.clear();
    }
}

void JsonOutline::feed(const char *data, qsizetype size)
{
    for (qsizetype i = 0; i < size && !m_broken; ++i) {
        const char c = data[i];
        if (m_inString) {
            if (m_value == Value::String) {
                if (m_escape || c != '"')
                    m_frames[m_owner].blank = false;
                else
                    m_value = Value::None;
            }
            if (m_escape) {
                m_escape = false;
            } else if (c == '\\') {
                m_escape = true;
            } else if (c == '"') {
                m_inString = m_readingKey = m_readingMember = false;
            } else if (m_readingKey) {
                key(c);
            } else if (m_readingMember && m_member.size() < 32) {
                m_member.append(c);
            }
            continue;
        }
        // A number or word has no closing character of its own. The one that ends it is not used
        // up: it goes on below, where a bracket must still change the depth.
        if (m_value == Value::Scalar) {
            if (!isJsonSpace(c) && c != ',' && c != '}' && c != ']') {
                scalar(c);
                continue;
            }
            finishScalar();
        }
        if (isJsonSpace(c))
            continue;
        if (m_open > 0)
            count(c);
        if (m_ended || (!m_started && c != '{')) {
            m_broken = true;
            break;
        }
        if (m_watchArray) {
            m_watchArray = false;
            if (c != ']')
                m_holdsData = true;
        }
        // Taken before a bracket changes m_depth: at a closing one the depth is still that inside
        // the frame, which tells the frame's own bracket from deeper ones.
        const bool inTop = m_open > 0 && m_depth == m_frames[m_open - 1].depth;
        const bool inEntry = inTop && m_frames[m_open - 1].entry;
        switch (c) {
        case '"':
            m_inString = true;
            if (m_depth == 1 && m_keyExpected) {
                m_readingKey = true;
                m_keyExpected = false;
                m_key.clear();
            } else if (inEntry && m_memberExpected) {
                m_readingMember = true;
                m_memberExpected = false;
                m_member.clear();
            }
            break;
        case ':':
            m_afterColon = m_depth == 1;
            if (inEntry) {
                m_value = Value::Expected;
                m_owner = m_open - 1;
            }
            break;
        case ',':
            if (m_depth == 1)
                m_keyExpected = true;
            else if (inEntry)
                m_memberExpected = true;
            else if (inTop)
                m_elementExpected = true;
            break;
        case '{':
        case '[':
            if (c == '[' && m_depth == 1 && m_afterColon && (m_key == "rooms" || m_key == "bookings"))
                m_watchArray = true;
            if (c == '[' && m_depth == 1 && m_afterColon && m_counting)
                startList(true);
            else if (c == '[' && m_nestedStart)
                startList(false);
            m_nestedStart = false;
            if (!m_started) {
                m_started = true;
                m_keyExpected = true;
            }
            ++m_depth;
            break;
        case '}':
        case ']':
            if (inTop)
                close();
            if (--m_depth < 0)
                m_broken = true;
            else if (m_depth == 0)
                m_ended = true;
            break;
        default:
            break;
        }
        if (c != ':')
            m_afterColon = false;
    }
}

bool JsonOutline::isWholeObject() const
{
    return m_started && m_ended && !m_broken && !m_inString;
}

// True says only that the file was read to its end; isWholeObject tells whether it is whole. A
// text found broken is still read on, so false stands for a failed open or read alone.
bool JsonOutline::ofFile(const QString &path, JsonOutline *outline, QString *reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = FileErrorText::of(file);
        return false;
    }
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        if (got < 0) {
            if (reason)
                *reason = FileErrorText::of(file);
            return false;
        }
        if (got == 0)
            return true;
        outline->feed(piece.constData(), got);
    }
}
