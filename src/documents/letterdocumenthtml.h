#pragma once

#include "documents/stayrecords.h"

#include <QDate>
#include <QString>

class QTextDocument;

// A letter to a booking's guest as one HTML page in the house's letter
// form, as offers and confirmations have it: logo, sender lines, the
// default letter layout's header, the guest's address, the date, the
// subject, the greeting, the body, the closing and the layout's footer.
namespace LetterDocumentHtml {

struct Records : StayRecords {
    QDate date;
    QString subject;
    // Paragraphs as paperBody gives them; inserted as they stand.
    QString bodyHtml;
};

// The booking as given, its guest as the store has it now, and the
// house's default letter layout.
Records around(const DataStore *store, const Booking &booking);

QString generate(const Records &records);

// The paragraphs of a rich-text body for paper: bold, italic, underline,
// lists and alignment stay; the editor's face, type size and colours go,
// so the page's own type and dark text apply.
QString paperBody(const QTextDocument &body);

} // namespace LetterDocumentHtml
