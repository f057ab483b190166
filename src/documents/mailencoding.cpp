/*
 * Turns text into the 7-bit forms that the headers, parameters and body of an e-mail need. The two
 * checks at the start are separate from the encoders: headerText, parameter and quotedPrintable do
 * not call them, so a caller has to test a value itself. headerText and parameter share one test
 * that decides between plain and encoded output, and parameter and quotedPrintable write their
 * escapes through the same hex helper. Nothing is kept between calls.
 */
#include "documents/mailencoding.h"

#include <QList>

namespace {

// Blank (0x20) to tilde (0x7e) pass; tab, CR, LF and DEL do not. An empty text passes too.
bool isPrintableAscii(const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7e)
            return false;
    }
    return true;
}

const char Hex[] = "0123456789ABCDEF";

// The byte has to be unsigned: 0xE4 then gives the indexes 14 and 4, so "E4", while a signed char
// would index before the table.
void appendHex(QByteArray &out, char prefix, uchar byte)
{
    out += prefix;
    out += Hex[byte >> 4];
    out += Hex[byte & 0x0f];
}

} // namespace

namespace MailEncoding {

bool breaksLine(const QString &text)
{
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n') || ch.unicode() == 0)
            return true;
    }
    return false;
}

bool isPlainAddress(const QString &address)
{
    const int at = address.lastIndexOf(QLatin1Char('@'));
    // at <= 0 covers both a missing "@" (-1) and an empty local part (0).
    if (at <= 0 || at == address.size() - 1)
        return false;
    for (const QChar ch : address) {
        if (ch.unicode() <= 0x20 || ch.unicode() >= 0x7f || ch == QLatin1Char('<') || ch == QLatin1Char('>'))
            return false;
    }
    return true;
}

QByteArray headerText(const QString &text)
{
    // A long plain line is left alone: folding it could change its meaning.
    if (isPrintableAscii(text))
        return text.toLatin1();

    // 45 bytes make 60 Base64 characters, which with "=?UTF-8?B?" and "?="
    // stay within the 75 an encoded word may have.
    constexpr int MaxBytes = 45;
    QByteArray out;
    QByteArray chunk;
    const auto flush = [&]() {
        if (chunk.isEmpty())
            return;
        // Decoders drop the white space between two neighbouring encoded words, so the fold adds
        // no blank to the text.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        int length = 1;
        // A surrogate pair is converted as one unit; half a pair has no UTF-8 form.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            length = 2;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        // With 44 bytes collected, a two-byte "ä" would make 46, so the word is closed first.
        if (chunk.size() + bytes.size() > MaxBytes)
            flush();
        chunk += bytes;
        i += length - 1;
    }
    flush();
    return out;
}

QByteArray parameter(const QByteArray &name, const QString &value)
{
    if (isPrintableAscii(value) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\\')))
        return name + "=\"" + value.toLatin1() + '"';

    QByteArray out = name + "*=UTF-8''";
    for (const char c : value.toUtf8()) {
        const uchar byte = static_cast<uchar>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
            || (byte >= '0' && byte <= '9') || byte == '.' || byte == '-' || byte == '_';
        if (plain)
            out += c;
        else
            appendHex(out, '%', byte);
    }
    return out;
}

QByteArray quotedPrintable(const QString &text)
{
    constexpr int MaxLine = 76;
    QString normalized = text;
    // CR LF goes first; otherwise the next replacement would turn it into two line breaks.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    QByteArray out;
    const QList<QByteArray> lines = normalized.toUtf8().split('\n');
    for (int l = 0; l < lines.size(); ++l) {
        const QByteArray &line = lines.at(l);
        int column = 0;
        for (int i = 0; i < line.size(); ++i) {
            const uchar byte = static_cast<uchar>(line.at(i));
            const bool last = i == line.size() - 1;
            QByteArray token;
            // Blanks at the end of a line would be lost on the way.
            if ((byte >= 33 && byte <= 126 && byte != '=') || ((byte == ' ' || byte == '\t') && !last))
                token = QByteArray(1, char(byte));
            else
                appendHex(token, '=', byte);
            // Room for the soft break "=" unless this token ends the line.
            const int room = last ? MaxLine : MaxLine - 1;
            // At column 73 a token "=C3" reaches 76: it fits when it ends the line, but elsewhere
            // it moves on, because a later break still needs a column for its "=".
            if (column + token.size() > room) {
                out += "=\r\n";
                column = 0;
            }
            out += token;
            column += token.size();
        }
        if (l < lines.size() - 1)
            out += "\r\n";
    }
    return out;
}

} // namespace MailEncoding
