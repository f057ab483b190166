/*
 * Builds the HTML page around a business document: generateHtml asks the subclass for its body
 * through generateContent, and pageAround puts the style sheet, logo, sender line, header and
 * footer around it. These frame parts read only m_style, so style changes have to come before the
 * page is requested. The placeholder list is separate state: it takes effect only where
 * replacePlaceholders is called, and pageAround does not call it, so a body must run its own text
 * through it. The static helpers format and check single values and touch neither the style nor
 * the list.
 */
#include "documents/documenttemplate.h"

#include "documents/documentfont.h"
#include "documents/documentparts.h"
#include "documents/embeddedimage.h"
#include "foundation/html.h"
#include "foundation/numbertext.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Sizes from a design file stay within what a page can hold, so a damaged
// or hostile design cannot make a page of one glyph or a padding wider
// than the paper.
int fontPoints(int value)
{
    // Out-of-range sizes are pulled to the nearest bound, not rejected: 0 gives 4, 300 gives 96,
    // 11 stays 11.
    return std::clamp(value, 4, 96);
}

// Gives numbers as strings, so they fit the form of QString::arg that fills several markers at
// once. QString::number ignores the locale, so no grouping signs get into the CSS.
QString n(int value)
{
    return QString::number(value);
}

} // namespace

// The type counts as well: the same key and value print differently as "html" and as "string", so
// such entries are not equal.
bool operator==(const DocumentPlaceholder &a, const DocumentPlaceholder &b)
{
    return a.key == b.key && a.value == b.value && a.type == b.type;
}

DocumentTemplate::DocumentTemplate(const StyleDefaults &style)
    : m_style(style)
{
}

DocumentTemplate::~DocumentTemplate() = default;

void DocumentTemplate::setStyle(const StyleDefaults &style)
{
    m_style = style;
}

void DocumentTemplate::setPlaceholders(const QList<DocumentPlaceholder> &placeholders)
{
    m_placeholders = placeholders;
}

// An updated entry keeps its place in the list, and with it its precedence in replacePlaceholders.
// The type is overwritten too, so updating an "html" entry without naming the type turns it back
// into "string" and its value is escaped from then on.
void DocumentTemplate::setPlaceholder(const QString &key, const QString &value, const QString &type)
{
    for (DocumentPlaceholder &entry : m_placeholders) {
        if (entry.key == key) {
            entry.value = value;
            entry.type = type;
            return;
        }
    }
    m_placeholders.append({key, value, type});
}

void DocumentTemplate::clearPlaceholders()
{
    m_placeholders.clear();
}

QString DocumentTemplate::generateHtml() const
{
    return pageAround(generateContent());
}

// generateCss is virtual, so a subclass's own style sheet is picked up here. The body goes in
// unchanged and must be finished, escaped HTML.
QString DocumentTemplate::pageAround(const QString &body) const
{
    return QStringLiteral("<html><head><style>") + generateCss() + QStringLiteral("</style></head><body>")
           + generateLogo() + generateSenderLine() + generateHeader() + body + generateFooter()
           + QStringLiteral("</body></html>");
}

QString DocumentTemplate::generateCss() const
{
    // A freshly built StyleDefaults supplies the fallback for each configured colour that cssColor
    // rejects.
    const StyleDefaults defaults;
    const QString body = n(fontPoints(m_style.fontSizeBody));
    const QString header = n(fontPoints(m_style.fontSizeHeader));
    // Two points below the body size, but not under 8: body 12 gives 10, body 9 gives 8. With a
    // body below 8 the "small" text is therefore the larger one.
    const QString small = n(std::max(8, fontPoints(m_style.fontSizeBody) - 2));
    const QString font = DocumentFont::css(m_style.fontFamily);
    const QString primary = cssColor(m_style.primaryColor, defaults.primaryColor);
    const QString secondary = cssColor(m_style.secondaryColor, defaults.secondaryColor);
    const QString text = cssColor(m_style.textColor, defaults.textColor);
    const QString background = cssColor(m_style.backgroundColor, defaults.backgroundColor);
    // The left margin serves as the padding on all four sides, in pixels and limited to 0 to 200.
    const QString padding = n(std::clamp(m_style.marginLeft, 0, 200));
    // Clamped first, then multiplied by four: a width of 50 becomes 200px, and the result stays
    // between 4 and 2000. The height follows the same rule.
    const QString logoWidth = n(std::clamp(m_style.logoWidth, 1, 500) * 4);
    const QString logoHeight = n(std::clamp(m_style.logoHeight, 1, 500) * 4);
    const QString black = QStringLiteral("#000000");
    const QString light = QStringLiteral("#dddddd");

    QString css;
    // The form of arg with several strings fills all markers in one pass, so a percent sign inside
    // an inserted value is not taken for a marker.
    css += QStringLiteral("body { font-family: %1; font-size: %2pt; line-height: 1.4; margin: 0; "
                          "padding: %3px; color: %4; background-color: %5; }")
               .arg(font, body, padding, text, background);
    css += QStringLiteral(".doc-header { margin-bottom: 25px; white-space: pre-line; font-size: %1pt; "
                          "line-height: 1.3; }").arg(body);
    css += QStringLiteral(".address { margin: 0 0 15px 0; font-size: %1pt; line-height: 1.4; }").arg(body);
    css += QStringLiteral(".doc-info { margin: 0 0 12px 0; font-size: %1pt; line-height: 1.4; }").arg(body);
    css += QStringLiteral(".salutation { margin: 0 0 6px 0; font-size: %1pt; line-height: 1.4; }").arg(body);
    css += QStringLiteral(".intro-text { margin: 0 0 15px 0; font-size: %1pt; line-height: 1.4; }").arg(body);
    css += QStringLiteral(".section-title { font-weight: bold; font-size: %1pt; margin: 0 0 6px 0; "
                          "padding-bottom: 3px; border-bottom: 1px solid %2; }").arg(body, black);
    css += DocumentParts::linesTableCss(QStringLiteral("doc-table"), fontPoints(m_style.fontSizeBody), black, light, 6, 5);
    css += QStringLiteral(".downpayment-row td { background-color: #ffdddd; font-weight: bold; }");
    css += QStringLiteral(".total-row { font-weight: bold; }");
    // arg fills the lowest-numbered marker present, so the lone %2 receives the single argument.
    css += QStringLiteral(".total-row td { border-bottom: 1px solid %2; padding: 8px; }").arg(black);
    css += QStringLiteral(".doc-total { margin: 0 0 10px 0; font-size: %1pt; line-height: 1.4; }").arg(body);
    css += QStringLiteral(".vat-breakdown { margin: 0 0 15px 0; font-size: %1pt; line-height: 1.4; }").arg(body);
    css += QStringLiteral(".payment-section { margin-top: 15px; padding-top: 12px; border-top: 1px solid %1; }")
               .arg(light);
    // Markers go by number, not by position: the border takes the second argument although it
    // stands first in the text.
    css += QStringLiteral(".footer { margin-top: 25px; padding-top: 15px; border-top: 1px solid %2; "
                          "font-size: %1pt; white-space: pre-line; line-height: 1.3; }").arg(small, light);
    css += QStringLiteral(".room-name { font-weight: bold; display: block; margin-bottom: 2px; }");
    css += QStringLiteral("p { margin: 0 0 4px 0; font-size: %1pt; line-height: 1.4; }").arg(body);
    css += QStringLiteral(".logo { max-width: %1px; max-height: %2px; margin-bottom: 15px; }")
               .arg(logoWidth, logoHeight);
    css += QStringLiteral(".sender-address { text-align: right; font-size: %1pt; margin-bottom: 10px; "
                          "color: %2; }").arg(small, secondary);
    css += QStringLiteral(".validity { background-color: #fff3cd; padding: 10px; border-left: 4px solid #ffc107; "
                          "margin: 20px 0; }");
    // Yields .reminder-header, .confirmation-header and .offer-header with identical rules, so the
    // three document kinds share one title look.
    for (const char *kind : {"reminder", "confirmation", "offer"}) {
        css += QStringLiteral(".%1-header { font-size: %2pt; font-weight: bold; color: %3; margin-bottom: 10px; }")
                   .arg(QLatin1String(kind), header, primary);
    }
    css += QStringLiteral(".qr-bill { margin-top: 20px; padding: 15px; border: 1px solid %1; background: #f8f9fa; "
                          "text-align: center; }").arg(light);
    css += QStringLiteral(".qr-bill svg { max-width: 300px; height: auto; }");
    css += QStringLiteral(".qr-bill-info { margin-top: 10px; font-size: %1pt; color: %2; }").arg(small, secondary);
    return css;
}

QString DocumentTemplate::generateLogo() const
{
    if (!m_style.headerShowLogo)
        return QString();
    const QString image = EmbeddedImage::pngDataUrl(m_style.logoPath);
    // Without image data the whole block is dropped, so no empty frame or broken picture takes up
    // space.
    if (image.isEmpty())
        return QString();
    const QString &align = m_style.logoAlign;
    // The alignment is written into a style attribute, so only these three exact words pass;
    // anything else, including "Left", becomes left.
    const bool known = align == QLatin1String("left") || align == QLatin1String("center")
                       || align == QLatin1String("right");
    return QStringLiteral("<div style='text-align: %1;'><img class='logo' src='%2' alt='Logo'/></div>")
        .arg(known ? align : QStringLiteral("left"), image);
}

QString DocumentTemplate::generateSenderLine() const
{
    if (m_style.senderBlock.isEmpty())
        return QString();
    return QStringLiteral("<div class='sender-address'>%1</div>").arg(m_style.senderBlock);
}

QString DocumentTemplate::generateHeader() const
{
    if (!m_style.showHeader)
        return QString();
    QString html = QStringLiteral("<div class='doc-header'>");
    for (const QString *line : {&m_style.headerLine1, &m_style.headerLine2, &m_style.headerLine3}) {
        // Empty lines are skipped and leave no gap, but the div itself is written even when all
        // three are empty.
        if (!line->isEmpty())
            html += escapeHtml(*line) + QStringLiteral("<br>");
    }
    return html + QStringLiteral("</div>");
}

QString DocumentTemplate::generateFooter() const
{
    if (!m_style.showFooter)
        return QString();
    QString html = QStringLiteral("<div class='footer'>");
    if (!m_style.footerText.isEmpty())
        html += escapeHtml(m_style.footerText);
    if (m_style.footerShowPageNumbers) {
        if (!m_style.footerText.isEmpty())
            html += QStringLiteral("<br>");
        // A translation must keep both bracketed tokens unchanged, as the printer looks for them
        // literally.
        html += QCoreApplication::translate("DocumentTemplateEngine", "Seite [PAGE] / [PAGES]");
    }
    // The day the HTML is generated, not a date of the document: building the same page tomorrow
    // prints another date.
    if (m_style.footerShowDate)
        html += QStringLiteral("<br>") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    return html + QStringLiteral("</div>");
}

QString DocumentTemplate::generateAddressBlock(const QString &addressHtml) const
{
    if (addressHtml.isEmpty())
        return QString();
    return QStringLiteral("<div class='address'>%1</div>").arg(addressHtml);
}

QString DocumentTemplate::replacePlaceholders(const QString &text) const
{
    QStringList alternatives;
    QHash<QString, const DocumentPlaceholder *> byKey;
    for (const DocumentPlaceholder &entry : m_placeholders) {
        // An empty key would match at every position of the text. For a repeated key the first
        // entry counts, which is also the one setPlaceholder changes.
        if (entry.key.isEmpty() || byKey.contains(entry.key))
            continue;
        // The hash points into m_placeholders, which must not change until the loop below is done.
        byKey.insert(entry.key, &entry);
        // Keys are literal text; unescaped, the brackets of "[DATE]" would form a character class
        // matching single letters.
        alternatives.append(QRegularExpression::escape(entry.key));
    }
    if (alternatives.isEmpty())
        return text;

    // The alternation tries the keys in list order at the leftmost place.
    const QRegularExpression tokens(alternatives.join(QLatin1Char('|')));
    QString result;
    // Everything before this offset is already in the result. With "[A]" standing for 7, the text
    // "x[A]y" matches from 1 to 4: "x" and "7" are appended, the offset becomes 4, and "y" follows
    // after the loop.
    qsizetype copied = 0;
    auto it = tokens.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Never null: the pattern is case-sensitive and consists of the escaped keys, so the
        // matched text is exactly one of them.
        const DocumentPlaceholder *entry = byKey.value(match.captured(0));
        result += QStringView(text).mid(copied, match.capturedStart(0) - copied);
        // The comparison is exact, so a type such as "HTML" is escaped like any other.
        result += entry->type == QLatin1String("html") ? entry->value : escapeHtml(entry->value);
        copied = match.capturedEnd(0);
    }
    result += QStringView(text).mid(copied);
    return result;
}

QString DocumentTemplate::escapeHtml(const QString &text)
{
    return Html::escape(text);
}

QString DocumentTemplate::formatMoney(double amount, const QString &suffix, int decimals)
{
    return NumberText::format(amount, decimals) + QLatin1Char(' ') + suffix;
}

QString DocumentTemplate::formatNumber(double amount, int decimals)
{
    return NumberText::formatPlain(amount, decimals);
}

QString DocumentTemplate::formatDate(const QDateTime &dateTime, const QString &format)
{
    // An invalid date gives an empty string, so a missing date leaves a blank in the text.
    return dateTime.isValid() ? dateTime.toString(format) : QString();
}

QString DocumentTemplate::cssColor(const QString &value, const QString &fallback)
{
    static const QRegularExpression colour(QStringLiteral("^#(?:[0-9A-Fa-f]{3}|[0-9A-Fa-f]{6})$"));
    // Trimming comes first, so " #abc " passes as "#abc". "red", "#1234" and anything with a
    // semicolon or brace give the fallback, which is returned unchecked and so must be valid CSS
    // itself.
    const QString trimmed = value.trimmed();
    return colour.match(trimmed).hasMatch() ? trimmed : fallback;
}
