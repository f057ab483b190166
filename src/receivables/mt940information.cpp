#include "receivables/mt940information.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <array>

namespace {

// Width of a subfield in the structured form; a bank with longer lines
// shows them, and then the longest line sets the width.
constexpr int kSubfieldWidth = 27;

struct Subfield {
    int code = -1;
    QString text;
};

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isCodeAt(const QString &text, qsizetype at)
{
    return at + 2 < text.size() && text.at(at) == QLatin1Char('?') && isDigit(text.at(at + 1))
        && isDigit(text.at(at + 2));
}

QList<Subfield> subfields(const QString &text, qsizetype at)
{
    QList<Subfield> result;
    while (at < text.size()) {
        Subfield field;
        field.code = text.mid(at + 1, 2).toInt();
        qsizetype end = at + 3;
        while (end < text.size() && !isCodeAt(text, end))
            ++end;
        field.text = text.mid(at + 3, end - at - 3);
        result.append(field);
        at = end;
    }
    return result;
}

bool isPurposeCode(int code)
{
    return (code >= 20 && code <= 29) || (code >= 60 && code <= 63);
}

// The SEPA identifiers a purpose line may start with.
const std::array<QLatin1String, 15> kIdentifiers = {
    QLatin1String("EREF+"), QLatin1String("KREF+"), QLatin1String("MREF+"), QLatin1String("CRED+"),
    QLatin1String("DEBT+"), QLatin1String("SVWZ+"), QLatin1String("ABWA+"), QLatin1String("ABWE+"),
    QLatin1String("IBAN+"), QLatin1String("BIC+"),  QLatin1String("BREF+"), QLatin1String("RREF+"),
    QLatin1String("COAM+"), QLatin1String("OAMT+"), QLatin1String("PURP+")};

QString identifierOf(const QString &line)
{
    for (const QLatin1String &id : kIdentifiers) {
        if (line.startsWith(id))
            return QString(id);
    }
    return QString();
}

struct Segment {
    QString identifier; // empty for the free text before the first one
    QStringList lines;
};

QString joined(const QStringList &lines, qsizetype width = 0)
{
    return Mt940Information::joinLines(lines, width).simplified();
}

qsizetype widthOf(const QStringList &lines)
{
    qsizetype width = kSubfieldWidth;
    for (const QString &line : lines)
        width = std::max(width, line.size());
    return width;
}

} // namespace

QString Mt940Information::joinLines(const QStringList &lines, qsizetype width)
{
    if (width <= 0)
        width = widthOf(lines);
    QString result;
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0 && lines.at(i - 1).size() < width)
            result += QLatin1Char(' ');
        result += lines.at(i);
    }
    return result;
}

Mt940Information Mt940Information::read(const QString &value)
{
    Mt940Information info;
    // Line breaks are the statement's own wrapping at its line length and
    // carry no meaning; a subfield code may even be cut by one.
    QString text = value;
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text = text.trimmed();
    // Some files, written by hand or by smaller banks, leave the business
    // code out and start with the first subfield.
    const bool withCode = text.size() >= 6 && isDigit(text.at(0)) && isDigit(text.at(1)) && isDigit(text.at(2))
        && isCodeAt(text, 3);
    if (!withCode && !isCodeAt(text, 0))
        return info;
    info.structured = true;
    if (withCode)
        info.businessCode = text.left(3);

    QList<Subfield> fields = subfields(text, withCode ? 3 : 0);
    // Purpose lines in the order of their codes: "?20" to "?29", then
    // "?60" to "?63"; a code given twice keeps the order of the text.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const Subfield &a, const Subfield &b) { return a.code < b.code; });
    QStringList posting, primaNota, purposeLines, bic, iban, name, returnCode;
    for (const Subfield &field : std::as_const(fields)) {
        if (field.code == 0)
            posting << field.text;
        else if (field.code == 10)
            primaNota << field.text;
        else if (isPurposeCode(field.code))
            purposeLines << field.text;
        else if (field.code == 30)
            bic << field.text;
        else if (field.code == 31)
            iban << field.text;
        else if (field.code == 32 || field.code == 33)
            name << field.text;
        else if (field.code == 34)
            returnCode << field.text;
    }
    info.postingText = joined(posting);
    info.primaNota = joined(primaNota);
    info.bic = joined(bic).remove(QLatin1Char(' '));
    info.iban = joined(iban).remove(QLatin1Char(' '));
    info.counterparty = joined(name);
    info.returnCode = joined(returnCode);

    // A line that starts with an identifier opens its part; the lines after
    // it go on with it until the next identifier.
    QList<Segment> segments;
    for (const QString &line : std::as_const(purposeLines)) {
        const QString id = identifierOf(line);
        if (!id.isEmpty() || segments.isEmpty())
            segments.append(Segment{id, {}});
        segments.last().lines << line;
    }
    const qsizetype width = widthOf(purposeLines);
    QString svwz, freeText;
    for (const Segment &segment : std::as_const(segments)) {
        const QString text = joined(segment.lines, width).mid(segment.identifier.size()).trimmed();
        const auto add = [&text](QString &into) { into = into.isEmpty() ? text : into + QLatin1Char(' ') + text; };
        if (segment.identifier.isEmpty())
            add(freeText);
        else if (segment.identifier == QLatin1String("SVWZ+"))
            add(svwz);
        else if (segment.identifier == QLatin1String("EREF+")) {
            if (text != QLatin1String("NOTPROVIDED"))
                add(info.endToEndReference);
        } else if (segment.identifier == QLatin1String("KREF+"))
            add(info.customerReference);
        else if (segment.identifier == QLatin1String("MREF+"))
            add(info.mandateReference);
        else if (segment.identifier == QLatin1String("CRED+"))
            add(info.creditorId);
        else if (segment.identifier == QLatin1String("ABWA+"))
            add(info.ultimateParty);
        else if (segment.identifier == QLatin1String("IBAN+") && info.iban.isEmpty())
            info.iban = text;
        else if (segment.identifier == QLatin1String("BIC+") && info.bic.isEmpty())
            info.bic = text;
    }
    if (!svwz.isEmpty())
        info.purpose = svwz;
    else if (!freeText.isEmpty())
        info.purpose = freeText;
    else
        info.purpose = joined(purposeLines, width);
    return info;
}
