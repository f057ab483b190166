#include "persistence/jsonoutline.h"

#include "foundation/fileerrortext.h"

#include <QFile>

void JsonOutline::key(char c)
{
    // Longer names are none of the watched ones.
    if (m_key.size() < 32)
        m_key.append(c);
}

void JsonOutline::startList()
{
    m_list = m_key;
    m_blankTotal -= m_blankByList.take(m_list);
    m_listBlank = 0;
    m_entryExpected = true;
}

void JsonOutline::finishScalar()
{
    const QByteArrayView token(m_scalar, m_scalarLength);
    if (token != "0" && token != "-0" && token != "null" && token != "false")
        m_entryBlank = false;
    m_value = Value::None;
}

void JsonOutline::feed(const char *data, qsizetype size)
{
    for (qsizetype i = 0; i < size && !m_broken; ++i) {
        const char c = data[i];
        if (m_inString) {
            if (m_value == Value::String) {
                if (m_escape || c != '"')
                    m_entryBlank = false;
                else
                    m_value = Value::None;
            }
            if (m_escape)
                m_escape = false;
            else if (c == '\\')
                m_escape = true;
            else if (c == '"')
                m_inString = m_readingKey = false;
            else if (m_readingKey)
                key(c);
            continue;
        }
        if (m_value == Value::Scalar) {
            if (!isJsonSpace(c) && c != ',' && c != '}' && c != ']') {
                if (m_scalarLength < int(sizeof m_scalar))
                    m_scalar[m_scalarLength++] = c;
                else
                    m_entryBlank = false;
                continue;
            }
            finishScalar();
        }
        if (isJsonSpace(c))
            continue;
        if (!m_list.isEmpty()) {
            if (m_value == Value::Opened) {
                // An empty list or object says nothing; anything in it does.
                if (c != '}' && c != ']')
                    m_entryBlank = false;
                m_value = Value::None;
            } else if (m_value == Value::Expected) {
                if (c == '"') {
                    m_value = Value::String;
                } else if (c == '{' || c == '[') {
                    m_value = Value::Opened;
                } else if (c == ',' || c == '}' || c == ']' || c == ':') {
                    m_entryBlank = false;
                    m_value = Value::None;
                } else {
                    m_value = Value::Scalar;
                    m_scalar[0] = c;
                    m_scalarLength = 1;
                    continue;
                }
            } else if (m_entryExpected && m_depth == 2) {
                m_entryExpected = false;
                if (c == '{') {
                    m_inEntry = true;
                    m_entryBlank = true;
                } else if (c != ']') {
                    // Not an object: nothing a record is read from.
                    ++m_listBlank;
                }
            }
        }
        if (m_ended || (!m_started && c != '{')) {
            m_broken = true;
            break;
        }
        if (m_watchArray) {
            m_watchArray = false;
            if (c != ']')
                m_holdsData = true;
        }
        switch (c) {
        case '"':
            m_inString = true;
            if (m_depth == 1 && m_keyExpected) {
                m_readingKey = true;
                m_keyExpected = false;
                m_key.clear();
            }
            break;
        case ':':
            m_afterColon = m_depth == 1;
            if (m_inEntry && m_depth == 3)
                m_value = Value::Expected;
            break;
        case ',':
            if (m_depth == 1)
                m_keyExpected = true;
            else if (m_depth == 2 && !m_list.isEmpty())
                m_entryExpected = true;
            break;
        case '{':
        case '[':
            if (c == '[' && m_depth == 1 && m_afterColon && (m_key == "rooms" || m_key == "bookings"))
                m_watchArray = true;
            if (c == '[' && m_depth == 1 && m_afterColon && m_countedLists.contains(m_key))
                startList();
            if (!m_started) {
                m_started = true;
                m_keyExpected = true;
            }
            ++m_depth;
            break;
        case '}':
        case ']':
            if (m_inEntry && m_depth == 3) {
                m_inEntry = false;
                if (m_entryBlank) {
                    ++m_listBlank;
                }
            } else if (m_depth == 2 && !m_list.isEmpty()) {
                m_blankByList.insert(m_list, m_listBlank);
                m_blankTotal += m_listBlank;
                m_listBlank = 0;
                m_list.clear();
                m_entryExpected = false;
            }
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
