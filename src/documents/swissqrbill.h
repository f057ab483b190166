#pragma once

#include <QString>

// The payment text of a Swiss QR-bill (Swiss Implementation Guidelines for
// the QR-bill, data version "0200"), made valid from what the program
// holds: the IBAN without blanks, structured addresses ("S") with
// two-letter country codes, no line breaks inside a field, the field
// lengths of the guidelines, and a reference of type QRR (QR-IBAN only),
// SCOR or NON.

struct QrBillParty {
    QString name;
    QString street; // street and house number; a trailing number is split off
    QString postalCode;
    QString town;
    QString country; // a code or a country name
};

struct QrBillData {
    QrBillParty creditor;
    QString iban;
    double amount = 0.0; // 0 or less: the payer fills it in
    QString currency = QStringLiteral("EUR");
    // The invoice's reference: a QR reference, a creditor reference
    // ("RF..."), or any text such as an invoice number, which becomes one.
    QString reference;
    QrBillParty debtor; // no name: no debtor
};

namespace SwissQrBill {

// The 31 lines joined by "\n", or empty text when no valid bill can be
// made: an IBAN that is not a Swiss or Liechtenstein one with a correct
// check, a currency other than CHF and EUR, a creditor without name,
// postal code, town or known country, an amount above 999999999.99, or a
// QR-IBAN with a reference that gives no QR reference. The IBAN is judged
// by foundation/Iban (Iban::isSwiss, Iban::isQrIban).
QString payload(const QrBillData &bill);

// 27 digits whose last one is the recursive modulo-10 check of the others.
bool isQrReference(const QString &reference);
// "RF", two check digits, 1 to 21 letters or digits (ISO 11649).
bool isCreditorReference(const QString &reference);
// The check digit of the recursive modulo-10 method for a digit string.
int qrReferenceCheckDigit(const QString &digits);
// A creditor reference made of up to 21 letters and digits.
QString creditorReferenceFor(const QString &base);
// A field as the guidelines take it: line breaks and tabs become blanks,
// blank runs one blank, characters outside the permitted Latin set
// dropped, trimmed and cut to maxLength characters.
QString cleanField(const QString &text, int maxLength);

} // namespace SwissQrBill
