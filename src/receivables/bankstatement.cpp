/*
 * Turns a bank's CSV export into transactions and a summary, and makes a first guess at the format
 * of a statement file. A file is decoded to text, its first record decides between semicolon and
 * comma, the headings give the column positions, and the rows below them are read one at a time.
 * The transactions and summary held by the parser are replaced only once the headings have been
 * accepted, so a failed reading leaves the earlier one in place.
 */
#include "receivables/bankstatement.h"

#include "foundation/csv.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

// An empty array comes back both for an empty file and for a failed open; callers tell them apart
// by `ok`, which must not be null.
QByteArray readTextFile(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly | QIODevice::Text);
    return *ok ? file.readAll() : QByteArray();
}

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString openError(const QString &path)
{
    return QStringLiteral("Datei kann nicht geöffnet werden: %1").arg(path);
}

} // namespace

QString BankStatementParser::decodeStatement(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // One invalid sequence sends the whole text through the second decoding, so the two are not
    // mixed. There the byte 0x80 takes entry 0 of the table, the euro sign, while 0xFC stands for
    // itself, "ü".
    if (utf8.hasError()) {
        text.clear();
        text.reserve(bytes.size());
        for (const char c : bytes) {
            // char may be signed: without the cast 0xFC would be negative and become a wrong
            // character.
            const auto b = static_cast<unsigned char>(c);
            text.append(QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b)));
        }
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The MT940 tags are looked for first, since the text of such a statement may hold enough commas
// to pass for CSV. Separators are counted over the whole head, not per line, and four of one kind
// are needed. A file that cannot be opened gives an empty text, just as an unknown format does.
QString BankStatementParser::detectFormat(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QString head = QString::fromUtf8(file.read(200));
    if (head.contains(QLatin1String(":20:")) && head.contains(QLatin1String(":25:")))
        return QStringLiteral("MT940");
    if (head.count(QLatin1Char(',')) > 3 || head.count(QLatin1Char(';')) > 3)
        return QStringLiteral("CSV");
    return QString();
}

bool BankStatementParser::parseCsvFile(const QString &path, QString *error)
{
    bool ok = false;
    const QByteArray bytes = readTextFile(path, &ok);
    if (!ok) {
        if (error)
            *error = openError(path);
        return false;
    }
    const QString content = decodeStatement(bytes);
    // Only the first record is counted, because decimal commas in the rows of a semicolon file
    // would distort the choice. On a tie the comma is taken.
    const QString first = Csv::firstRecordText(content);
    if (first.count(QLatin1Char(';')) > first.count(QLatin1Char(',')))
        return parseSemicolonCsv(content, error);
    return parseCommaCsv(content, error);
}

bool BankStatementParser::parseSemicolonCsv(const QString &content, QString *error)
{
    return parseCsv(content, QLatin1Char(';'), error);
}

bool BankStatementParser::parseCommaCsv(const QString &content, QString *error)
{
    return parseCsv(content, QLatin1Char(','), error);
}

// True means that the headings were usable, not that a transaction was found: rows too short or
// without a readable date are passed over without an error.
bool BankStatementParser::parseCsv(const QString &content, QChar separator, QString *error)
{
    QList<QStringList> records = Csv::parse(content, separator);
    // Rows of nothing but blank cells go first, so that the first record left is the heading.
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](const QStringList &cells) { return cells.join(QString()).trimmed().isEmpty(); }),
                  records.end());
    if (records.isEmpty()) {
        if (error)
            *error = QStringLiteral("Datei ist leer");
        return false;
    }
    const CsvColumnMap columns = detectColumns(records.first());
    if (columns.date < 0 || columns.amount < 0) {
        if (error)
            *error = QStringLiteral("Erforderliche Spalten (Datum, Betrag) nicht gefunden");
        return false;
    }

    // Each reading starts from a fresh summary: an account of an earlier
    // file must not mark this one's lines.
    m_transactions.clear();
    m_summary = BankStatementSummary();
    // Cells a row needs to reach both required columns: with the date at 0 and the amount at 4
    // that is 5. Shorter rows are skipped before at() could run past their end.
    const int needed = std::max(columns.date, columns.amount) + 1;
    for (int r = 1; r < records.size(); ++r) {
        QStringList cells = records.at(r);
        for (QString &cell : cells)
            cell = cell.trimmed();
        if (cells.size() < needed)
            continue;
        BankTransaction transaction;
        transaction.date = parseDate(cells.at(columns.date));
        if (!transaction.date.isValid())
            continue;
        // The separator decides how "1.234" is read. An amount that is no number gives 0.0, and
        // the line is kept.
        transaction.amount = parseAmount(cells.at(columns.amount), separator);
        // For optional columns: a position of -1 or one beyond a short row leaves the field at its
        // default.
        const auto take = [&cells](int index, QString &field) {
            if (index >= 0 && index < cells.size())
                field = cells.at(index);
        };
        // Not done with take(), because an empty cell would then replace the default "EUR".
        if (columns.currency >= 0 && columns.currency < cells.size() && !cells.at(columns.currency).isEmpty())
            transaction.currency = cells.at(columns.currency);
        take(columns.purpose, transaction.purpose);
        take(columns.counterparty, transaction.counterparty);
        take(columns.iban, transaction.iban);
        take(columns.bic, transaction.bic);
        take(columns.reference, transaction.reference);
        transaction.rawFields = cells;
        appendTransaction(std::move(transaction));
    }
    if (!m_transactions.isEmpty())
        finishCsvSummary();
    return true;
}

void BankStatementParser::appendTransaction(BankTransaction transaction)
{
    // Counted before the append, so ids start at 1 and a line's id is its index plus one.
    transaction.id = count() + 1;
    m_transactions.append(std::move(transaction));
}

// No balance is taken from the file: the opening one is set to 0 and the closing one is the net of
// the lines, so 100 received and 30 paid out give 70.
void BankStatementParser::finishCsvSummary()
{
    QDate first, last;
    double sum = 0.0;
    for (const BankTransaction &t : std::as_const(m_transactions)) {
        if (!first.isValid() || t.date < first)
            first = t.date;
        if (!last.isValid() || t.date > last)
            last = t.date;
        sum += t.amount;
    }
    m_summary.startDate = first;
    m_summary.endDate = last;
    m_summary.openingBalance = 0.0;
    m_summary.closingBalance = sum;
    m_summary.transactionCount = count();
}

CsvColumnMap BankStatementParser::detectColumns(const QStringList &headings)
{
    QHash<QString, int> positions;
    // A heading that occurs twice keeps its last position, as insert() replaces the value.
    for (int i = 0; i < headings.size(); ++i)
        positions.insert(headings.at(i).trimmed().toLower(), i);
    // The order of the names is the order of preference, wherever the columns stand: with "Saldo"
    // and "Betrag" both present, the amount comes from "Betrag".
    const auto find = [&positions](std::initializer_list<const char *> names) {
        for (const char *name : names) {
            const auto it = positions.constFind(QString::fromUtf8(name));
            if (it != positions.constEnd())
                return it.value();
        }
        return -1;
    };
    CsvColumnMap map;
    map.date = find({"buchungstag", "buchung", "datum", "date", "transaktionsdatum", "booking date"});
    map.amount = find({"betrag", "umsatz", "amount", "waehrung", "buchungsbetrag", "transaction amount", "saldo"});
    map.purpose = find({"verwendungszweck", "buchungstext", "beschreibung", "vorgang", "description", "purpose",
                        "details", "transaction description"});
    map.counterparty = find({"beguenstigter", "beguenstigter/zahlungspflichtiger", "begnstigter / auftraggeber",
                             "empfaenger", "empfaenger/zahlungspflichtiger", "auftraggeber", "name", "counterparty",
                             "recipient", "sender", "payee", "payer"});
    map.iban = find({"iban", "kontonummer", "account number"});
    map.bic = find({"bic", "swift", "blz"});
    map.reference = find({"kundenreferenz", "referenz", "mandatsreferenz", "creditor id", "reference", "transaction id"});
    map.currency = find({"waehrung", "currency", "curr"});
    return map;
}

// The patterns span the whole value, so trailing text such as a time gives an invalid date, as
// does an impossible day. With slashes the month comes first: "03/05/24" is 5 March 2024, while
// "03.05.24" is 3 May.
QDate BankStatementParser::parseDate(const QString &text)
{
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})[.](\\d{1,2})[.](\\d{2,4})$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    static const QRegularExpression slashed(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2,4})$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2})$"));
    const QString value = text.trimmed();
    const auto num = [](const QRegularExpressionMatch &m, int i) { return m.captured(i).toInt(); };
    const auto century = [](int year) { return year < 100 ? year + 2000 : year; };
    QRegularExpressionMatch m = dotted.match(value);
    if (m.hasMatch())
        return QDate(century(num(m, 3)), num(m, 2), num(m, 1));
    m = iso.match(value);
    if (m.hasMatch())
        return QDate(num(m, 1), num(m, 2), num(m, 3));
    m = slashed.match(value);
    if (m.hasMatch())
        return QDate(century(num(m, 3)), num(m, 1), num(m, 2));
    m = compact.match(value);
    if (m.hasMatch())
        return QDate(2000 + num(m, 3), num(m, 2), num(m, 1));
    return QDate();
}

double BankStatementParser::parseAmount(const QString &text)
{
    return parseAmount(text, QLatin1Char(','));
}

double BankStatementParser::parseAmount(const QString &input, QChar separator)
{
    static const QRegularExpression signs(QStringLiteral("[€$£¥]"));
    static const QRegularExpression germanGroups(QStringLiteral("^\\d{1,3}(\\.\\d{3})+$"));
    QString text = input.trimmed();
    text.remove(signs);
    text.remove(QLatin1String("EUR"));
    text.remove(QLatin1String("USD"));
    // Trimmed again so that the sign tests see the ends of the number: "12,50- EUR" has become
    // "12,50- " by now.
    text = text.trimmed();

    // The three notations for a negative amount set a flag rather than flip it, so "(-5)" is still
    // -5.
    bool negative = false;
    if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'))) {
        negative = true;
        text = text.mid(1, text.size() - 2);
    }
    if (text.endsWith(QLatin1Char('-'))) {
        negative = true;
        text.chop(1);
    }
    if (text.startsWith(QLatin1Char('-'))) {
        negative = true;
        text.remove(0, 1);
    }
    if (text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    text = text.trimmed();

    const int comma = text.lastIndexOf(QLatin1Char(','));
    const int point = text.lastIndexOf(QLatin1Char('.'));
    // The separator further right is the decimal one. "1.234,56" loses its point and becomes
    // 1234.56; "1,234.56" loses its comma and gives the same.
    if (comma >= 0 && comma > point) {
        text.remove(QLatin1Char('.'));
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (point >= 0 && point > comma) {
        // Here the point stands alone or last. "1.234.567" in a semicolon file is 1234567, but
        // "12.50" does not fit the groups of three and stays 12.5.
        if (separator == QLatin1Char(';') && comma < 0 && germanGroups.match(text).hasMatch())
            text.remove(QLatin1Char('.'));
        else
            text.remove(QLatin1Char(','));
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        return 0.0;
    return negative ? -value : value;
}

// The result has a decimal point and two places: "1.234,5 €" gives "1234.50", and text that is no
// number gives "0.00".
QString BankStatementParser::normalizeAmount(const QString &text)
{
    return QString::number(parseAmount(text), 'f', 2);
}
