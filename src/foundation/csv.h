#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// The one CSV reader and writer of the program (RFC 4180): a field that
// holds the separator, a double quote or a line break is enclosed in double
// quotes, with every quote inside doubled. Files are UTF-8 and their
// records end with CR LF; they are handled as bytes, so no text mode
// changes the line ends.
namespace Csv {

// UTF-8 text of the bytes; a leading byte-order mark is dropped.
QString decode(const QByteArray &bytes);

// The records of the text. A quoted field keeps separators, line breaks
// and (doubled) quotes; a quote inside an unquoted field is taken as it
// stands. Records end with CR LF, LF or a lone CR; a line without any
// character gives no record. Fields are not trimmed.
QList<QStringList> parse(const QString &text, QChar separator);

// The text up to the first line end outside quotes (the header of a file).
QString firstRecordText(const QString &text);

// One field as written: quoted when it holds the separator, a quote, CR
// or LF.
QString field(const QString &value, QChar separator);
// One field enclosed in double quotes whatever it holds.
QString quoted(const QString &value);

// A spreadsheet takes a cell that starts with = + - @ (or a tab or CR) for
// a formula. Such a cell gets a leading apostrophe, unless it is a plain
// number, which no spreadsheet runs.
QString guardFormula(const QString &value);
// Undoes guardFormula for a cell read back.
QString unguardFormula(const QString &value);

// Builds a whole file: optional byte-order mark, one record per call,
// each ended with CR LF.
class Writer
{
public:
    explicit Writer(QChar separator, bool byteOrderMark = true, bool guardFormulas = true);

    // Every field of the records added from now on is quoted, not only
    // those that need it.
    void setQuoteEveryField(bool on) { m_quoteEveryField = on; }
    void addRecord(const QStringList &cells);
    const QByteArray &data() const { return m_data; }

private:
    QChar m_separator;
    bool m_guardFormulas;
    bool m_quoteEveryField = false;
    QByteArray m_data;
};

} // namespace Csv
