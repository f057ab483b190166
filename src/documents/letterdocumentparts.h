#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

struct Guest;

// Blocks that the invoice, confirmation and offer letters share. Every
// value from a record or a setting is escaped here.
namespace LetterDocumentParts {

QString day(const QDate &date);
QString day(const QDateTime &dateTime);
// 19 -> "19,0".
QString rate(double percent);
// Zip and city with one blank between them when both are there.
QString postalLine(const QString &zip, const QString &city);

// The logo of the print settings as an inline PNG, or empty when it is
// switched off or does not load.
QString logo(const QVariantMap &printSettings);
// The stored notes of a letter made in the offer window: salutation,
// introduction, down-payment text and closing text, joined by blank
// lines. The first two go before the table, the rest after it, as a
// letter reads; notes without a blank line all go after the table.
struct LetterTexts {
    QString beforeTable;
    QString afterTable;
};
LetterTexts splitNotes(const QString &notes);

// The sender's lines, each ended by "<br>"; the tax id only when asked.
QString senderLines(const QVariantMap &senderSettings, bool withTaxId);
// "<div class='address'>" with company, name, streets, town and a
// country other than "Deutschland"; empty inside without a guest.
QString guestAddress(const Guest *guest);
// "Hallo <first name>," (else the last name), or "Hallo,".
QString greeting(const Guest *guest);

} // namespace LetterDocumentParts
