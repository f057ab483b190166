/*
 * Turns bill data into the payment text of a Swiss QR-bill. payload checks IBAN, currency, amount,
 * creditor and reference in turn and returns empty text at the first that fails; only then does it
 * write the lines. structured cleans the address fields through cleanField, and referenceFor
 * chooses the reference type from the IBAN and the given text. A field is known by its line
 * position, so empty fields still take a line.
 */
#include "documents/swissqrbill.h"

#include "documents/countrycode.h"
#include "foundation/iban.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

constexpr int NameLength = 70;
constexpr int StreetLength = 70;
constexpr int HouseNumberLength = 16;
constexpr int PostalCodeLength = 16;
constexpr int TownLength = 35;
constexpr double MaxAmount = 999999999.99;

// Characters the guidelines permit (their "Latin character set").
bool permitted(char32_t c)
{
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0x17F) || (c >= 0x218 && c <= 0x21B) || c == 0x20AC;
}

bool isAlphanumeric(const QString &text)
{
    static const QRegularExpression alnum(QStringLiteral("^[A-Z0-9]+$"));
    return alnum.match(text).hasMatch();
}

struct Address {
    bool present = false;
    QString name, street, houseNumber, postalCode, town, country;
};

// "Bahnhofstrasse 12a" -> "Bahnhofstrasse", "12a".
void splitHouseNumber(const QString &line, QString &street, QString &number)
{
    // Only the last word can be the number, and it has to start with a digit: "Hauptstrasse 12 a"
    // and "12 High Street" stay whole.
    static const QRegularExpression trailing(QStringLiteral("^(.*\\S)\\s+(\\d[\\w/-]*)$"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = trailing.match(line);
    if (match.hasMatch() && match.captured(2).size() <= HouseNumberLength) {
        street = match.captured(1);
        number = match.captured(2);
    } else {
        street = line;
        number.clear();
    }
}

// Name, postal code, town and country are what a structured address needs.
Address structured(const QrBillParty &party, const QString &defaultCountry)
{
    Address a;
    a.name = SwissQrBill::cleanField(party.name, NameLength);
    QString street;
    QString number;
    // The wide limit of 1000 lets the number be split off before the street is cut to 70; cutting
    // first could lose it.
    splitHouseNumber(SwissQrBill::cleanField(party.street, 1000), street, number);
    a.street = SwissQrBill::cleanField(street, StreetLength);
    a.houseNumber = number;
    a.postalCode = SwissQrBill::cleanField(party.postalCode, PostalCodeLength);
    a.town = SwissQrBill::cleanField(party.town, TownLength);
    a.country = party.country.trimmed().isEmpty() ? defaultCountry : CountryCode::fromText(party.country);
    // The street may be empty. A country text that does not give two characters makes the address
    // absent, while a blank one takes the default.
    a.present = !a.name.isEmpty() && !a.postalCode.isEmpty() && !a.town.isEmpty() && a.country.size() == 2;
    return a;
}

void appendAddress(QStringList &lines, const Address &a)
{
    if (!a.present) {
        // Seven empty lines stand for the type and the six fields, so the lines after them keep
        // their places.
        for (int i = 0; i < 7; ++i)
            lines << QString();
        return;
    }
    lines << QStringLiteral("S") << a.name << a.street << a.houseNumber << a.postalCode << a.town << a.country;
}

// Type and reference, or false when a QR-IBAN gets no QR reference.
bool referenceFor(const QString &iban, const QString &given, QString &type, QString &reference)
{
    QString compact = given;
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    compact = compact.toUpper();
    if (Iban::isQrIban(iban)) {
        type = QStringLiteral("QRR");
        if (SwissQrBill::isQrReference(compact)) {
            reference = compact;
            return true;
        }
        // A QR reference from the digits of the invoice number.
        QString digits = compact;
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        // 26 digits leave room for the check digit. "RE-12" gives "12", which becomes 24 zeros,
        // "12" and the check digit 1.
        if (digits.isEmpty() || digits.size() > 26)
            return false;
        digits = digits.rightJustified(26, QLatin1Char('0'));
        reference = digits + QString::number(SwissQrBill::qrReferenceCheckDigit(digits));
        return true;
    }
    if (SwissQrBill::isCreditorReference(compact)) {
        type = QStringLiteral("SCOR");
        reference = compact;
        return true;
    }
    // At most 21 characters fit beside "RF" and two check digits within the limit of 25;
    // "RE-2024/7" becomes "RE20247".
    QString base = compact;
    base.remove(QRegularExpression(QStringLiteral("[^A-Z0-9]")));
    if (!base.isEmpty() && base.size() <= 21) {
        type = QStringLiteral("SCOR");
        reference = SwissQrBill::creditorReferenceFor(base);
    } else {
        type = QStringLiteral("NON");
        reference.clear();
    }
    return true;
}

} // namespace

namespace SwissQrBill {

int qrReferenceCheckDigit(const QString &digits)
{
    static const int table[10] = {0, 9, 4, 6, 8, 2, 7, 1, 3, 5};
    int carry = 0;
    for (const QChar ch : digits) {
        const int digit = ch.unicode() - '0';
        if (digit < 0 || digit > 9)
            return -1;
        // For "12" the carry goes 0, 9, 9, and the result is 10 - 9 = 1. Leading zeros leave the
        // carry at 0, so padding does not change the check digit.
        carry = table[(carry + digit) % 10];
    }
    return (10 - carry) % 10;
}

bool isQrReference(const QString &reference)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{27}$"));
    if (!digits.match(reference).hasMatch())
        return false;
    return qrReferenceCheckDigit(reference.left(26)) == reference.at(26).unicode() - '0';
}

bool isCreditorReference(const QString &reference)
{
    if (reference.size() < 5 || reference.size() > 25 || !reference.startsWith(QLatin1String("RF"))
        || !isAlphanumeric(reference))
        return false;
    return Iban::mod97(QString(reference.mid(4) + reference.left(4))) == 1;
}

QString creditorReferenceFor(const QString &base)
{
    // The remainder is 0 to 96, so the check is 2 to 98 and may need a leading zero. For "1" the
    // text "1RF00" reads as 1271500 with letters counted as 10 to 35; the remainder 24 gives 74,
    // hence "RF741".
    const int check = 98 - Iban::mod97(QString(base + QStringLiteral("RF00")));
    return QStringLiteral("RF") + QString::number(check).rightJustified(2, QLatin1Char('0')) + base;
}

QString cleanField(const QString &text, int maxLength)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        // Turned into blanks ahead of the filter, which would drop them and join two words.
        if (c == '\n' || c == '\r' || c == '\t')
            out += QLatin1Char(' ');
        else if (permitted(c))
            out += QString::fromUcs4(&c, 1);
    }
    // Trimmed again because the cut may leave a blank at the end: "ab cd" cut to 3 is "ab ".
    return out.simplified().left(maxLength).trimmed();
}

QString payload(const QrBillData &bill)
{
    const QString iban = Iban::compact(bill.iban);
    if (!Iban::isSwiss(iban))
        return QString();
    const QString currency = bill.currency.trimmed().toUpper();
    if (currency != QLatin1String("CHF") && currency != QLatin1String("EUR"))
        return QString();
    const double amount = std::round(bill.amount * 100.0) / 100.0;
    // NaN is not above the maximum in a comparison, so it needs its own test. A negative amount
    // passes here and is written as an empty line below.
    if (!std::isfinite(amount) || amount > MaxAmount)
        return QString();

    const Address creditor = structured(bill.creditor, QStringLiteral("CH"));
    if (!creditor.present)
        return QString();
    // An incomplete debtor address is left out: the payer then writes it.
    const Address debtor = structured(bill.debtor, creditor.country);

    QString referenceType;
    QString reference;
    if (!referenceFor(iban, bill.reference, referenceType, reference))
        return QString();

    // 4 lines here, 7 for the creditor, 7 reserved, 2 for amount and currency, 7 for the debtor
    // and 4 at the end make 31.
    QStringList lines{QStringLiteral("SPC"), QStringLiteral("0200"), QStringLiteral("1"), iban};
    appendAddress(lines, creditor);
    for (int i = 0; i < 7; ++i) // ultimate creditor: reserved, always empty
        lines << QString();
    lines << (amount >= 0.01 ? QString::number(amount, 'f', 2) : QString()) << currency;
    appendAddress(lines, debtor);
    lines << referenceType << reference << QString() << QStringLiteral("EPD");
    return lines.join(QLatin1Char('\n'));
}

} // namespace SwissQrBill
