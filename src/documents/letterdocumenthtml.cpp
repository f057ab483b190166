/*
 * Writes a guest letter as one HTML page and prepares a rich-text body for it. The path runs in
 * three steps: around fills the records from the store, the caller adds date, subject and body,
 * and generate puts the page together. The body should pass through paperBody first, because
 * generate inserts it unescaped. Print settings supply type and logo, sender settings the house's
 * lines, and the letter layout its header and footer.
 */
#include "documents/letterdocumenthtml.h"

#include "documents/documentparts.h"
#include "documents/invoicedocumenthtml.h"
#include "foundation/html.h"
#include "model/datastore.h"
#include "model/guestgreeting.h"
#include "model/guestservice.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace LetterDocumentHtml {

namespace {

QString styleSheet(const QVariantMap &print)
{
    const DocumentParts::PrintType type(print);
    const int size = type.size;
    // Paper: dark text on white, whatever the window theme.
    QString css = type.bodyCss(QStringLiteral("1.4"), QStringLiteral("#000000"), QStringLiteral("#ffffff"));
    // Spaces in em: the page's pixels are the printer's, far smaller than
    // a screen's.
    for (const char *rule : {".header { margin-bottom: 1.5em; white-space: pre-line; font-size: %1pt; line-height: 1.3; }",
                             ".address { margin: 0 0 3em 0; font-size: %1pt; line-height: 1.4; }",
                             ".letter-date { margin: 0 0 1.5em 0; font-size: %1pt; text-align: right; }",
                             ".subject { margin: 0 0 1.5em 0; font-size: %1pt; font-weight: bold; }",
                             ".salutation { margin: 0 0 1em 0; font-size: %1pt; line-height: 1.4; }",
                             ".letter-body { font-size: %1pt; line-height: 1.4; }",
                             ".closing { margin: 1.2em 0 0 0; font-size: %1pt; line-height: 1.4; }",
                             "p { margin: 0 0 0.3em 0; font-size: %1pt; line-height: 1.4; }"})
        css += QString::fromUtf8(rule).arg(size);
    css += QStringLiteral(".footer { margin-top: 3em; padding-top: 0.7em; border-top: 1px solid #dddddd; font-size: %1pt; white-space: pre-line; line-height: 1.3; }").arg(type.small);
    css += QStringLiteral(".logo { max-width: 200px; max-height: 80px; margin-bottom: 15px; }");
    css += QStringLiteral(".sender-address { text-align: right; font-size: %1pt; margin-bottom: 10px; color: #666666; }").arg(type.small);
    return css;
}

// "Bergdorf, 02.04.2025" with the house's town, else the date alone.
QString dateLine(const QVariantMap &sender, const QDate &date)
{
    const QString town = sender.value(QStringLiteral("city")).toString().trimmed();
    const QString day = DocumentParts::day(date);
    return town.isEmpty() ? day : town + QStringLiteral(", ") + day;
}

// What the body keeps of its characters' formats on paper.
void clearScreenType(QTextFormat &format)
{
    // Clearing a property, unlike setting black or a fixed size, leaves the page's style sheet in
    // charge of it. Weight, italics, underline and alignment are not listed and so survive. Taking
    // the common base class lets block and character formats share this function.
    for (const int property : {int(QTextFormat::ForegroundBrush), int(QTextFormat::BackgroundBrush),
                               int(QTextFormat::FontPointSize), int(QTextFormat::FontPixelSize),
                               int(QTextFormat::FontFamilies), int(QTextFormat::FontStyleName),
                               int(QTextFormat::TextOutline)})
        format.clearProperty(property);
}

} // namespace

Records around(const DataStore *store, const Booking &booking)
{
    // Date, subject and body are not set here; the caller fills them before generate.
    Records r;
    r.store = store;
    r.booking = booking;
    // The guest is copied into the records, so later changes in the store do not reach this
    // letter. Without a store or a matching guest it stays unset, and the letter is still written.
    if (const Guest *guest = store ? store->guestService().guestById(booking.guest_id) : nullptr)
        r.guest = *guest;
    r.takeLetterLayout(DocumentParts::settingsGroup(store, ModelData::PrintSettings)
                           .value(QStringLiteral("default_letter_layout_id"))
                           .toString());
    return r;
}

QString generate(const Records &r)
{
    const QVariantMap print = DocumentParts::settingsGroup(r.store, ModelData::PrintSettings);
    const QVariantMap sender = DocumentParts::settingsGroup(r.store, ModelData::SenderSettings);
    // Points into the records passed in, so it is valid only as long as they are; null when there
    // is no guest.
    const Guest *guest = r.guest ? &*r.guest : nullptr;

    QString html = QStringLiteral("<html><head><style>") + styleSheet(print) + QStringLiteral("</style></head><body>");
    html += DocumentParts::logo(print);
    html += DocumentParts::senderBlock(sender, false);
    // The layout text is stripped of RTF before it is escaped, since escaping first would alter
    // the text the stripping has to read. The header rule's pre-line setting keeps its line
    // breaks.
    if (r.letterLayout && !r.letterLayout->header_text.isEmpty())
        html += QStringLiteral("<div class='header'>")
                + Html::escape(InvoiceDocumentHtml::stripRtf(r.letterLayout->header_text)) + QStringLiteral("</div>");
    html += DocumentParts::addressBlock(DocumentParts::recipientLines(QString(), QString(), guest, DocumentParts::houseCountry(sender)));
    // Paragraphs of their own: the text layout drops the margins of a
    // division around a single paragraph.
    html += QStringLiteral("<p class='letter-date'>%1</p>").arg(Html::escape(dateLine(sender, r.date)));
    // A subject of blanks alone counts as none and leaves no empty paragraph behind.
    if (!r.subject.trimmed().isEmpty())
        html += QStringLiteral("<p class='subject'><b>%1</b></p>").arg(Html::escape(r.subject.trimmed()));
    html += QStringLiteral("<p class='salutation'>%1</p>").arg(Html::escape(GuestGreeting::formal(guest)));
    // The one text placed here without escaping: it must already be HTML, and a plain string with
    // "<" or "&" would break the markup.
    html += QStringLiteral("<div class='letter-body'>") + r.bodyHtml + QStringLiteral("</div>");
    // Both texts go into one arg call, which replaces the markers in a single pass, so a signature
    // containing "%1" stays as it is.
    html += QStringLiteral("<p class='closing'>%1<br>%2</p>")
                .arg(QStringLiteral("Mit freundlichen Grüßen"), Html::escape(GuestGreeting::signature(sender)));
    if (r.letterLayout && !r.letterLayout->footer_text.isEmpty())
        html += QStringLiteral("<div class='footer'>")
                + Html::escape(InvoiceDocumentHtml::stripRtf(r.letterLayout->footer_text)) + QStringLiteral("</div>");
    return html + QStringLiteral("</body></html>");
}

QString paperBody(const QTextDocument &body)
{
    // Works on a clone, so the document open in the editor keeps its fonts and colours.
    const std::unique_ptr<QTextDocument> paper(body.clone());
    // Formats are collected first: setting one merges fragments under the
    // iterator.
    struct Span {
        int from, to;
        QTextCharFormat format;
    };
    QList<Span> spans;
    QList<QPair<int, QTextBlockFormat>> blocks;
    for (QTextBlock block = paper->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat blockFormat = block.blockFormat();
        clearScreenType(blockFormat);
        blocks.append({block.position(), blockFormat});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            clearScreenType(format);
            // The end is exclusive: a fragment at position 10 with 5 characters gives 10 to 15.
            // Changing formats moves no text, so the positions collected here still hold in the
            // loops below.
            spans.append({fragment.position(), fragment.position() + fragment.length(), format});
        }
    }
    QTextCursor cursor(paper.get());
    for (const auto &[position, format] : blocks) {
        cursor.setPosition(position);
        // Sets the whole format instead of merging it, because a merge cannot remove a property
        // and the cleared ones would come back.
        cursor.setBlockFormat(format);
        // The block's own character format is kept apart from its fragments, so it has to be
        // cleared as well; an empty paragraph has no fragment at all.
        QTextCharFormat blockChars = cursor.blockCharFormat();
        clearScreenType(blockChars);
        cursor.setBlockCharFormat(blockChars);
    }
    for (const Span &span : spans) {
        cursor.setPosition(span.from);
        cursor.setPosition(span.to, QTextCursor::KeepAnchor);
        cursor.setCharFormat(span.format);
    }
    // Only what lies inside the body element: its own style carries the
    // editor's face and size.
    const QString html = paper->toHtml();
    const qsizetype open = html.indexOf(QLatin1String("<body"));
    // Looks for the end of the opening tag, whose attributes vary. In <body style="x">abc</body>
    // it lies at 15 and the closing tag at 19, so three characters from 16 on are taken: abc.
    const qsizetype start = open < 0 ? -1 : html.indexOf(QLatin1Char('>'), open);
    const qsizetype end = html.lastIndexOf(QLatin1String("</body>"));
    // Covers a missing opening or closing tag. The plain text, escaped, then stands in, so the
    // words survive without their formatting.
    if (start < 0 || end < start)
        return Html::escapeLines(body.toPlainText());
    return html.mid(start + 1, end - start - 1).trimmed();
}

} // namespace LetterDocumentHtml
