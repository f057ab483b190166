/*
 * Turns delimited text into records and records back into bytes. On the way in, decoded text is
 * cut into cells and records in a single pass, with the quoting state carried from one character
 * to the next. On the way out, the writer sends a cell through the formula guard first and the
 * quoting second, so an added apostrophe ends up inside the quotes. The parser leaves such
 * apostrophes in place; taking them off is a separate call.
 */
#include "foundation/csv.h"

#include <QRegularExpression>

namespace Csv {

namespace {

const QChar kQuote = QLatin1Char('"');

bool startsLikeFormula(const QString &value)
{
    if (value.isEmpty())
        return false;
    const QChar first = value.at(0);
    return first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-')
           || first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r');
}

// A number a spreadsheet reads as one: the C form ("-12.5") or the German
// form with a decimal comma ("-50,00", "1.234,50").
bool isPlainNumber(const QString &value)
{
    // Dots count only as separators of full groups of three: "1.234,50" matches, "12.34,5" does
    // not.
    static const QRegularExpression german(
        QStringLiteral("^[+-]?(?:\\d{1,3}(?:\\.\\d{3})+|\\d+)(?:,\\d+)?$"));
    bool ok = false;
    value.toDouble(&ok);
    return (ok && value.trimmed() == value) || german.match(value).hasMatch();
}

} // namespace

QString decode(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QList<QStringList> parse(const QString &text, QChar separator)
{
    QList<QStringList> records;
    QStringList record;
    QString cell;
    bool inQuotes = false;
    bool quotedCell = false; // the current cell began with a quote
    bool recordHasContent = false;

    const auto endCell = [&] {
        record.append(cell);
        cell.clear();
        quotedCell = false;
    };
    const auto endRecord = [&] {
        // A line holding only "" sets the flag and gives a record with one empty cell, while a
        // blank line gives none. "a;" with separator ; gives two cells, the second one empty and
        // added here.
        if (recordHasContent) {
            endCell();
            records.append(record);
        }
        record.clear();
        cell.clear();
        quotedCell = false;
        recordHasContent = false;
    };

    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == kQuote) {
                // Inside quotes a pair stands for one quote, so "a""b" reads as a"b; the second of
                // the pair is skipped, or it would close the field.
                if (i + 1 < n && text.at(i + 1) == kQuote) {
                    cell.append(kQuote);
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                cell.append(c);
            }
            continue;
        }
        if (c == separator) {
            recordHasContent = true;
            endCell();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRecord();
        } else if (c == kQuote && cell.isEmpty() && !quotedCell) {
            inQuotes = true;
            quotedCell = true;
            recordHasContent = true;
        } else {
            cell.append(c);
            recordHasContent = true;
        }
    }
    // Takes in a last record without a line end, also one whose quote was never closed. After a
    // final line end nothing is pending and nothing is added.
    endRecord();
    return records;
}

QString firstRecordText(const QString &text)
{
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A doubled quote flips the state twice and so leaves it as it was.
        if (c == kQuote)
            inQuotes = !inQuotes;
        else if (!inQuotes && (c == QLatin1Char('\r') || c == QLatin1Char('\n')))
            return text.left(i);
    }
    return text;
}

QString field(const QString &value, QChar separator)
{
    if (!value.contains(separator) && !value.contains(kQuote) && !value.contains(QLatin1Char('\n'))
        && !value.contains(QLatin1Char('\r')))
        return value;
    return quoted(value);
}

QString quoted(const QString &value)
{
    QString inner = value;
    // Doubling comes before enclosing, or the outer quotes would be doubled as well.
    inner.replace(kQuote, QStringLiteral("\"\""));
    return kQuote + inner + kQuote;
}

QString guardFormula(const QString &value)
{
    // "-12.5" stays as it is, "-A1" becomes "'-A1".
    if (!startsLikeFormula(value) || isPlainNumber(value))
        return value;
    return QLatin1Char('\'') + value;
}

QString unguardFormula(const QString &value)
{
    // An apostrophe goes only when a formula start follows it: "'-A1" gives "-A1", "'abc" stays.
    if (value.size() > 1 && value.at(0) == QLatin1Char('\'') && startsLikeFormula(value.mid(1)))
        return value.mid(1);
    return value;
}

Writer::Writer(QChar separator, bool byteOrderMark, bool guardFormulas)
    : m_separator(separator)
    , m_guardFormulas(guardFormulas)
{
    if (byteOrderMark)
        m_data.append("\xEF\xBB\xBF");
}

void Writer::addRecord(const QStringList &cells)
{
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line.append(m_separator);
        const QString cell = m_guardFormulas ? guardFormula(cells.at(i)) : cells.at(i);
        line.append(m_quoteEveryField ? quoted(cell) : field(cell, m_separator));
    }
    m_data.append(line.toUtf8());
    m_data.append("\r\n");
}

} // namespace Csv
