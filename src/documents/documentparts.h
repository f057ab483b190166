#pragma once

#include <QString>

struct Guest;

// Pieces that several document bodies share. Every value from a record is
// escaped here.
namespace DocumentParts {

// "<div class='salutation'>" with the guest's names, or the general form.
QString salutation(const Guest *guest);
// Name, street and postal code with town, each followed by "<br>" and
// left out when empty; with withCountry, a country other than
// "Deutschland" as a last line.
QString guestAddress(const Guest &guest, bool withCountry);
// A recipient text of the document (its line breaks kept), else the
// guest's address, else empty.
QString recipientAddress(const QString &recipientText, const Guest *guest, bool withCountry);
// 19 -> "19,0".
QString rateText(double rate);

// The six-column table of document lines: its head, one line (description
// as HTML) and the total row that closes it.
QString linesTableHead();
QString lineRow(const QString &descriptionHtml, const QString &people, const QString &quantity, double unitPrice,
                double rate, double total,
                const QString &symbol = QStringLiteral("€"));
// A people count for its cell: empty below 1.
QString peopleText(int people);
QString linesTableEnd(double total, const QString &symbol = QStringLiteral("€"));

} // namespace DocumentParts
