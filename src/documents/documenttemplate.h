#pragma once

#include "documents/styledefaults.h"
#include "documents/swissqrbill.h"

#include <QDateTime>
#include <QList>
#include <QString>

// One bracketed token of a template ("[INVOICE_NUMBER]") with its value.
// A value of type "html" is inserted as it stands; every other type is
// escaped first.
struct DocumentPlaceholder {
    QString key;
    QString value;
    QString type = QStringLiteral("string");
};

bool operator==(const DocumentPlaceholder &a, const DocumentPlaceholder &b);

// The base of the HTML business documents (invoice, offer, confirmation,
// reminder): the page frame around the body a subclass writes, and the
// helpers the bodies share. A template is short-lived: built, filled,
// asked for its page, destroyed. Every text it reads from records or
// settings is escaped; colours are checked before they reach the style
// sheet, and a font name only chooses one of the installed faces.
class DocumentTemplate
{
public:
    explicit DocumentTemplate(const StyleDefaults &style);
    virtual ~DocumentTemplate();

    const StyleDefaults &style() const { return m_style; }
    void setStyle(const StyleDefaults &style);

    const QList<DocumentPlaceholder> &placeholders() const { return m_placeholders; }
    void setPlaceholders(const QList<DocumentPlaceholder> &placeholders);
    // Changes the first entry with that key, or appends one.
    void setPlaceholder(const QString &key, const QString &value,
                        const QString &type = QStringLiteral("string"));
    void clearPlaceholders();

    // The type-specific body.
    virtual QString generateContent() const = 0;

    // Style sheet, logo, sender line, header, body and footer as one page.
    QString generateHtml() const;
    virtual QString generateCss() const;
    QString generateLogo() const;
    QString generateSenderLine() const;
    QString generateHeader() const;
    // With page numbers on, the footer holds the line "Seite [PAGE] /
    // [PAGES]"; the document printer draws it on every page instead.
    QString generateFooter() const;
    // The argument is HTML already; empty gives empty.
    QString generateAddressBlock(const QString &addressHtml) const;

    // Every placeholder key in the text replaced by its value, in one pass:
    // a value put in is never searched for keys again. Where several keys
    // match at one place, the first in the list wins.
    QString replacePlaceholders(const QString &text) const;

    static QString escapeHtml(const QString &text);
    // 1234.5 -> "1.234,50 €": the German form of amounts on paper.
    static QString formatMoney(double amount, const QString &suffix = QStringLiteral("€"), int decimals = 2);
    // 1234.5 -> "1234,50": decimal comma, no grouping.
    static QString formatNumber(double amount, int decimals = 2);
    // Empty for an invalid date-time.
    static QString formatDate(const QDateTime &dateTime, const QString &format = QStringLiteral("dd.MM.yyyy"));

    // A colour of the form "#RGB" or "#RRGGBB", else the fallback.
    static QString cssColor(const QString &value, const QString &fallback);

    // Swiss QR-bill: the payment text (empty when no valid bill can be
    // made), its QR code as an SVG picture, and as the image a page shows
    // (the page's text layout draws no inline SVG).
    static QString qrBillPayload(const QrBillData &bill);
    static QString qrCodeSvg(const QrBillData &bill);
    static QString qrCodeImage(const QrBillData &bill);
    // The framed block around a picture; empty for an empty picture.
    QString generateQrBill(const QString &picture) const;
    // generateHtml with the block between body and footer.
    QString generateHtmlWithQrBill(const QString &picture) const;

protected:
    // The page around a finished body.
    QString pageAround(const QString &body) const;

    StyleDefaults m_style;
    QList<DocumentPlaceholder> m_placeholders;
};
