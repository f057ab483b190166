// The MT940 reading of the statement parser.

#include "receivables/bankstatement.h"
#include "receivables/mt940information.h"

#include <QFile>
#include <QRegularExpression>

// Opens and decodes; the text then goes to parseMt940(). When the file can't be opened, it returns
// before anything is cleared, so the results of an earlier parse stay in place.
bool BankStatementParser::parseMt940File(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("Datei kann nicht geöffnet werden: %1").arg(path);
        return false;
    }
    return parseMt940(decodeStatement(file.readAll()), error);
}

// Walks the fields in file order. Field 61 opens a transaction, a following 86 fills it in, and
// the next 61, a closing balance or the end of the text hands it over. When it returns false, the
// summary still holds the fields read on the way.
bool BankStatementParser::parseMt940(const QString &input, QString *error)
{
    // A value runs over line breaks and ends at the first one followed by a colon or the end, so a
    // wrapped field 86 arrives as one value.
    static const QRegularExpression fieldPattern(QStringLiteral(":(\\d{2}[A-Z]?):(.*?)\\n(?=:|$)"),
                                                 QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression balancePattern(QStringLiteral("([CD])(\\d{6})([A-Z]{3})([0-9.,]+)"));
    // "2401150115D50,00NTRFNONREF" splits into 240115, 0115, D, no letter, 50,00, NTRF and NONREF.
    // The dot stops at a line break here, so the last group holds the rest of that line only.
    static const QRegularExpression linePattern(
        QStringLiteral("(\\d{6})(\\d{4})?([CD])([A-Z])?([0-9.,]+)([A-Z0-9]{4})?(.*)"));
    static const QRegularExpression namePattern(QStringLiteral("/(ORDP|BENM|NAME)/?([^/]*)"));

    // Many files end without a line break after the closing balance; the
    // field pattern needs one to see the last field.
    QString text = input;
    text.remove(QLatin1Char('\r'));
    if (!text.endsWith(QLatin1Char('\n')))
        text.append(QLatin1Char('\n'));

    m_transactions.clear();
    m_summary = BankStatementSummary();
    BankTransaction pending;
    bool hasPending = false;
    // Clearing the flag keeps a line from being handed over twice: after a closing balance has
    // flushed, the flush behind the loop finds nothing.
    const auto flush = [&]() {
        if (hasPending)
            appendTransaction(pending);
        hasPending = false;
    };
    // `mark` and `amount` are group numbers, which differ between the two patterns. A mark other
    // than C can only be D and turns the amount negative.
    const auto signedAmount = [](const QRegularExpressionMatch &m, int mark, int amount) {
        const double value = parseAmount(m.captured(amount));
        return m.captured(mark) == QLatin1String("C") ? value : -value;
    };

    auto it = fieldPattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch field = it.next();
        const QString tag = field.captured(1);
        const QString value = field.captured(2).trimmed();
        if (tag == QLatin1String("20")) {
            m_summary.statementReference = value;
        } else if (tag == QLatin1String("25")) {
            m_summary.accountId = value;
        } else if (tag == QLatin1String("60F") || tag == QLatin1String("60M")) {
            const QRegularExpressionMatch m = balancePattern.match(value);
            if (m.hasMatch()) {
                m_summary.currency = m.captured(3);
                m_summary.openingBalance = signedAmount(m, 1, 4);
            }
        } else if (tag == QLatin1String("61")) {
            flush();
            pending = BankTransaction();
            hasPending = true;
            const QRegularExpressionMatch m = linePattern.match(value);
            if (m.hasMatch()) {
                const QString ymd = m.captured(1);
                // Two-digit years count from 2000: "240131" becomes 31 January 2024. An impossible
                // day leaves an invalid date.
                pending.date = QDate(2000 + ymd.left(2).toInt(), ymd.mid(2, 2).toInt(), ymd.mid(4, 2).toInt());
                pending.amount = signedAmount(m, 3, 5);
                pending.transactionCode = m.captured(6);
                pending.reference = m.captured(7).trimmed();
            }
        } else if (tag == QLatin1String("86")) {
            // After a closing balance no line is open, so a field 86 there isn't attached to the
            // last transaction.
            if (!hasPending)
                continue;
            // A later field 86 replaces an earlier one as a whole.
            const BankTransaction line = pending;
            // Starting blank matters because the unstructured branch sets few fields; an IBAN from
            // an earlier 86 would otherwise remain.
            pending = BankTransaction();
            pending.date = line.date;
            pending.amount = line.amount;
            pending.transactionCode = line.transactionCode;
            pending.reference = line.reference;
            pending.information = value;
            const Mt940Information info = Mt940Information::read(value);
            if (info.structured) {
                pending.purpose = info.purpose;
                pending.counterparty = info.counterparty;
                pending.iban = info.iban;
                pending.bic = info.bic;
                pending.businessCode = info.businessCode;
                pending.postingText = info.postingText;
                pending.endToEndReference = info.endToEndReference;
                pending.customerReference = info.customerReference;
                pending.mandateReference = info.mandateReference;
                pending.creditorId = info.creditorId;
                pending.ultimateParty = info.ultimateParty;
                pending.returnCode = info.returnCode;
            } else {
                pending.purpose = value;
                // "/ORDP/Weber/REMI/R7" yields "Weber"; with no such tag the counterparty stays
                // empty.
                const QRegularExpressionMatch m = namePattern.match(value);
                if (m.hasMatch())
                    pending.counterparty = m.captured(2).trimmed();
            }
        } else if (tag == QLatin1String("62F") || tag == QLatin1String("62M")) {
            flush();
            const QRegularExpressionMatch m = balancePattern.match(value);
            if (m.hasMatch())
                m_summary.closingBalance = signedAmount(m, 1, 4);
        }
    }
    flush();

    if (m_transactions.isEmpty()) {
        if (error)
            *error = QStringLiteral("Keine Transaktionen im MT940-Format gefunden");
        return false;
    }
    QDate first = m_transactions.first().date, last = first;
    for (const BankTransaction &t : std::as_const(m_transactions)) {
        // An invalid date counts as earlier than every valid one.
        if (!t.date.isValid() || (first.isValid() && t.date < first))
            first = t.date;
        // With 3 January, an invalid date and 9 January, the start ends up invalid and the end is
        // 9 January.
        if (last.isValid() ? t.date > last : t.date.isValid())
            last = t.date;
    }
    m_summary.startDate = first;
    m_summary.endDate = last;
    m_summary.transactionCount = count();
    return true;
}
