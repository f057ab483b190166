#include "persistence/jsonoutline.h"

#include "foundation/fileerrortext.h"

#include <QFile>

void JsonOutline::key(char c)
{
    // Longer names are none of the two watched ones.
    if (m_key.size() < 16)
        m_key.append(c);
}

void JsonOutline::feed(const char *data, qsizetype size)
{
    for (qsizetype i = 0; i < size && !m_broken; ++i) {
        const char c = data[i];
        if (m_inString) {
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
        if (isJsonSpace(c))
            continue;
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
            break;
        case ',':
            if (m_depth == 1)
                m_keyExpected = true;
            break;
        case '{':
        case '[':
            if (c == '[' && m_depth == 1 && m_afterColon && (m_key == "rooms" || m_key == "bookings"))
                m_watchArray = true;
            if (!m_started) {
                m_started = true;
                m_keyExpected = true;
            }
            ++m_depth;
            break;
        case '}':
        case ']':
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
