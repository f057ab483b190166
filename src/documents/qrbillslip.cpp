/*
 * Draws the payment slip of a Swiss QR-bill and wraps it as an inline image for the invoice's
 * HTML. billFor collects the data, SwissQrBill::payload turns it into text lines, and paint draws
 * both the code and the printed fields from that one payload, so that what is read and what is
 * scanned agree. render paints onto an image, html encodes the image as a data URL, and
 * invoiceSlip adds the test whether the invoice gets a slip at all. Positions are in millimetres
 * and type sizes in points until Pen converts them to pixels. An empty payload or a code that
 * cannot be made ends as false, a null image or an empty string.
 */
#include "documents/qrbillslip.h"

#include "documents/documentfont.h"
#include "documents/qrcode.h"
#include "foundation/iban.h"
#include "foundation/money.h"
#include "model/documents.h"
#include "model/guest.h"
#include "model/guestrepository.h"
#include "model/invoiceaccount.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace QrBillSlip {

namespace {

// Marks the slip's data URL; a media-type parameter that image readers skip.
const QString SlipUrlPrefix = QStringLiteral("data:image/png;qrbill=slip;base64,");

// The receipt is the left part of the slip; the payment part takes the rest, so of 210 mm it has
// 148.
constexpr double ReceiptMm = 62.0;
constexpr double MarginMm = 5.0;

// Free functions have no tr of their own; the fixed context "QrBillSlip" is where translations
// have to be filed.
QString tr(const char *text)
{
    return QCoreApplication::translate("QrBillSlip", text);
}

// "CH4431999123000889012" -> "CH44 3199 9123 0008 8901 2".
QString groupedBy(const QString &text, int size, bool fromRight = false)
{
    // Blanks are removed first, so text that is already grouped is not grouped a second time on
    // top.
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    QStringList parts;
    if (fromRight) {
        // From the right, the short group ends up in front: "1234567" by 3 yields "567", "234" and
        // "1", joined as "1 234 567". The max keeps the start of that last group from going below
        // 0.
        for (qsizetype end = compact.size(); end > 0; end -= size)
            parts.prepend(compact.mid(std::max<qsizetype>(0, end - size), end - std::max<qsizetype>(0, end - size)));
    } else {
        for (qsizetype at = 0; at < compact.size(); at += size)
            parts.append(compact.mid(at, size));
    }
    return parts.join(QLatin1Char(' '));
}

// The lines of the payload as fields: see the guidelines' data structure.
struct Fields {
    // IBAN and reference are already grouped for print here; the amount is still as in the payload
    // and passes through slipAmount later. An empty debtor list means that the payer's box is
    // drawn.
    QString iban, currency, amount, referenceType, reference;
    QStringList creditor, debtor;
};

QStringList addressLines(const QStringList &lines, int first)
{
    // An address takes seven payload lines from its type on: type, name, street, house number,
    // postal code, town, country. Without the "S" there is no address. value() gives an empty
    // string past the end, so a short payload does no harm here.
    if (lines.value(first) != QLatin1String("S"))
        return {};
    const QString name = lines.value(first + 1);
    const QString street = (lines.value(first + 2) + QLatin1Char(' ') + lines.value(first + 3)).trimmed();
    // The country before the postal code only outside Switzerland.
    const QString country = lines.value(first + 6);
    // Country "DE" with "10115" and "Berlin" gives "DE-10115 Berlin"; "CH" or no country leaves
    // out the prefix.
    const QString prefix = country == QLatin1String("CH") || country.isEmpty() ? QString() : country + QLatin1Char('-');
    const QString place = (prefix + lines.value(first + 4) + QLatin1Char(' ') + lines.value(first + 5)).trimmed();
    QStringList out{name};
    if (!street.isEmpty())
        out << street;
    out << place;
    return out;
}

Fields fieldsOf(const QString &payload)
{
    const QStringList lines = payload.split(QLatin1Char('\n'));
    Fields f;
    f.iban = groupedBy(lines.value(3), 4);
    f.creditor = addressLines(lines, 4);
    f.amount = lines.value(18);
    f.currency = lines.value(19);
    f.debtor = addressLines(lines, 20);
    f.referenceType = lines.value(27);
    f.reference = lines.value(28);
    // A QR reference has 27 digits, so groups of five from the right leave two in front. A
    // creditor reference is grouped in fours from the left, like the IBAN.
    if (f.referenceType == QLatin1String("QRR"))
        f.reference = groupedBy(f.reference, 5, true);
    else if (f.referenceType == QLatin1String("SCOR"))
        f.reference = groupedBy(f.reference, 4);
    return f;
}

// "1234.50" -> "1 234.50", as the slip writes amounts.
QString slipAmount(const QString &amount)
{
    // The whole part alone is grouped; the point and the decimals are put back unchanged. Without
    // a point the entire text is the whole part.
    const qsizetype dot = amount.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? amount : amount.left(dot);
    return groupedBy(whole, 3, true) + (dot < 0 ? QString() : amount.mid(dot));
}

// Places text on the painter in millimetres and points. It keeps a reference to the painter, which
// has to outlive it, and the font it sets stays on the painter after the call.
class Pen
{
public:
    Pen(QPainter &painter, double dpi)
        : m_p(painter)
        , m_dpi(dpi)
    {
    }

    // An inch has 25.4 mm: 62 mm at 300 dpi are about 732.3 pixels. The result is not rounded.
    double px(double mm) const { return mm * m_dpi / 25.4; }

    void font(double points, bool bold)
    {
        // The QR-bill asks for a sans face such as Arial or Liberation Sans.
        QFont font = DocumentFont::font();
        // The size is set in pixels because a point size would be scaled by the device's own
        // resolution instead of dpi. 8 pt at 300 dpi become 33 pixels; the lower limit of 1 is
        // there because Qt refuses a pixel size of 0.
        font.setPixelSize(std::max(1, int(std::lround(points * m_dpi / 72.0))));
        font.setBold(bold);
        m_p.setFont(font);
    }

    // One line of text with its top at y mm; gives the y below it.
    double line(double xMm, double yMm, const QString &text, double points, bool bold, double lineMm)
    {
        // The font has to be set before the metrics are taken from the painter. drawText expects
        // the baseline, so the ascent is added to get from the top of the line to it.
        font(points, bold);
        const QFontMetricsF metrics(m_p.font());
        m_p.drawText(QPointF(px(xMm), px(yMm) + metrics.ascent()), text);
        return yMm + lineMm;
    }

    void rightAligned(double rightMm, double yMm, const QString &text, double points, bool bold)
    {
        // The width depends on the font, so this too sets it before measuring; the text then
        // starts its own width to the left of rightMm.
        font(points, bold);
        const QFontMetricsF metrics(m_p.font());
        m_p.drawText(QPointF(px(rightMm) - metrics.horizontalAdvance(text), px(yMm) + metrics.ascent()), text);
    }

private:
    QPainter &m_p;
    double m_dpi;
};

// Heading and value lines of one block of the information section.
double block(Pen &pen, double x, double y, const QString &heading, const QStringList &values, double headingPt,
             double valuePt)
{
    // Points become millimetres (72 pt are 25.4 mm) with some leading on top: a 6 pt heading takes
    // about 2.65 mm and an 8 pt value about 3.39 mm.
    const double headingLine = headingPt * 25.4 / 72.0 * 1.25;
    const double valueLine = valuePt * 25.4 / 72.0 * 1.2;
    y = pen.line(x, y, heading, headingPt, true, headingLine);
    for (const QString &value : values)
        y = pen.line(x, y, value, valuePt, false, valueLine);
    // The returned y includes a gap of 0.8 of a value line, so the next block can start there
    // directly.
    return y + valueLine * 0.8;
}

void paintCode(QPainter &painter, const Pen &pen, const QrCode &code, double xMm, double yMm)
{
    const double side = pen.px(CodeMm);
    // A module is seldom a whole number of pixels, so positions are computed from the left and top
    // edge each time instead of adding up rounded widths.
    const double module = side / code.size();
    const double left = pen.px(xMm);
    const double top = pen.px(yMm);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int y = 0; y < code.size(); ++y) {
        for (int x = 0; x < code.size(); ++x) {
            if (!code.isDark(x, y))
                continue;
            // Edges on whole pixels so that no seam shows between modules.
            const double x0 = std::round(left + x * module);
            const double y0 = std::round(top + y * module);
            // This is the same expression as x0 of the next module, so both round to the same
            // pixel. Modules of 2.4 pixels get the edges 0, 2, 5 and 7: the widths differ, but no
            // gap opens.
            const double x1 = std::round(left + (x + 1) * module);
            const double y1 = std::round(top + (y + 1) * module);
            painter.fillRect(QRectF(x0, y0, x1 - x0, y1 - y0), Qt::black);
        }
    }
    // The Swiss cross on a grid of 7 x 7 parts of 1 mm: a white border of
    // one part, a black square of five, a white cross three long and one
    // wide.
    const double centreX = left + side / 2.0;
    const double centreY = top + side / 2.0;
    const double outer = pen.px(CrossMm);
    const double part = outer / 7.0;
    const double inner = 5.0 * part;
    // The cross goes on after the modules because it covers those in the middle. White, black,
    // white has to stay in this order, as each fill lies on top of the one before.
    painter.fillRect(QRectF(centreX - outer / 2, centreY - outer / 2, outer, outer), Qt::white);
    painter.fillRect(QRectF(centreX - inner / 2, centreY - inner / 2, inner, inner), Qt::black);
    const double arm = 3.0 * part;
    const double bar = part;
    painter.fillRect(QRectF(centreX - bar / 2, centreY - arm / 2, bar, arm), Qt::white);
    painter.fillRect(QRectF(centreX - arm / 2, centreY - bar / 2, arm, bar), Qt::white);
    painter.restore();
}

// The corner marks of a box the payer fills in by hand.
void handBox(QPainter &painter, const Pen &pen, double xMm, double yMm, double wMm, double hMm)
{
    const QRectF r(pen.px(xMm), pen.px(yMm), pen.px(wMm), pen.px(hMm));
    // Each corner mark has two legs of 3 mm; the box is not closed.
    const double c = pen.px(3.0);
    painter.save();
    painter.setPen(QPen(Qt::black, pen.px(0.25)));
    painter.drawPolyline(QPolygonF{{r.left(), r.top() + c}, r.topLeft(), {r.left() + c, r.top()}});
    painter.drawPolyline(QPolygonF{{r.right() - c, r.top()}, r.topRight(), {r.right(), r.top() + c}});
    painter.drawPolyline(QPolygonF{{r.left(), r.bottom() - c}, r.bottomLeft(), {r.left() + c, r.bottom()}});
    painter.drawPolyline(QPolygonF{{r.right() - c, r.bottom()}, r.bottomRight(), {r.right(), r.bottom() - c}});
    painter.restore();
}


// The type and boxes of one part of the slip: the receipt is set smaller
// than the payment part. Sizes in pt, the rest in mm.
struct Part {
    double headingPt;
    double valuePt;
    // headingLine sets how far the empty debtor box lies below its heading. Filled blocks do not
    // use it, since block works out its steps from the type size.
    double headingLine;
    double valueLine;
    double debtorBoxWidth;
    double debtorBoxHeight;
    double amountX;   // from the part's left edge
    double amountY;   // the values' line
    QRectF amountBox; // x from the part's left edge
};

// Filled by position, in the order of the fields above. The receipt's amount box starts 25 mm from
// x = 5 and is 30 mm wide, so it ends at 60 mm, just inside the 62 mm of the receipt.
const Part Receipt{6, 8, 3, 4, 52, 20, 13, 71.5, QRectF(25, 70, 30, 10)};
const Part PaymentPart{8, 10, 4, 5, 65, 25, 18, 72.5, QRectF(18, 72, 36, 15)};

// Account, reference and debtor from y down; without a debtor the box to
// write one in.
void paintParties(QPainter &painter, Pen &pen, double x, double y, const Fields &f, const QStringList &account,
                  bool withReference, const Part &part)
{
    // Each block returns where the next one starts, so without a reference the debtor moves up and
    // leaves no hole.
    y = block(pen, x, y, tr("Konto / Zahlbar an"), account, part.headingPt, part.valuePt);
    if (withReference)
        y = block(pen, x, y, tr("Referenz"), {f.reference}, part.headingPt, part.valuePt);
    if (!f.debtor.isEmpty()) {
        block(pen, x, y, tr("Zahlbar durch"), f.debtor, part.headingPt, part.valuePt);
    } else {
        pen.line(x, y, tr("Zahlbar durch (Name/Adresse)"), part.headingPt, true, part.headingLine);
        handBox(painter, pen, x, y + part.headingLine, part.debtorBoxWidth, part.debtorBoxHeight);
    }
}

// Currency and amount; without an amount the box to write one in.
void paintAmount(QPainter &painter, Pen &pen, double x, const QString &currency, const QString &amount,
                 const Part &part)
{
    // Both parts put these headings at 68 mm, which lines them up across the slip; the height of
    // the values comes from part.
    pen.line(x, 68, tr("Währung"), part.headingPt, true, part.headingLine);
    pen.line(x + part.amountX, 68, tr("Betrag"), part.headingPt, true, part.headingLine);
    pen.line(x, part.amountY, currency, part.valuePt, false, part.valueLine);
    if (!amount.isEmpty())
        pen.line(x + part.amountX, part.amountY, amount, part.valuePt, false, part.valueLine);
    else
        handBox(painter, pen, x + part.amountBox.x(), part.amountBox.y(), part.amountBox.width(),
                part.amountBox.height());
}

} // namespace

QrBillParty creditorOf(const QVariantMap &sender)
{
    const auto text = [&sender](const char *key) { return sender.value(QLatin1String(key)).toString().trimmed(); };
    QrBillParty creditor{text("company"), text("street"), text("zip"), text("city"), text("country")};
    // Without a country in the sender settings the creditor is taken to be Swiss.
    if (creditor.country.isEmpty())
        creditor.country = QStringLiteral("CH");
    return creditor;
}

QrBillData billFor(const QrBillParty &creditor, const QString &iban, const Invoice &invoice,
                   const InvoiceAccount &account, const Guest *guest, const QString &houseCurrency)
{
    QrBillData bill;
    bill.creditor = creditor;
    bill.iban = iban.trimmed();
    bill.amount = Money::toEuros(account.chargeableCents());
    // A currency code of blanks counts as missing and gives way to the house currency. Either one
    // is then trimmed and put in capitals, so " chf" becomes "CHF".
    const QString code = invoice.currency_code.trimmed().isEmpty() ? houseCurrency : invoice.currency_code;
    bill.currency = code.trimmed().toUpper();
    bill.reference = invoice.invoice_number;
    // The braces fill the party by position: name, street, postal code, city, country. Without a
    // guest the debtor is left as QrBillData creates it.
    if (guest)
        bill.debtor = {guestFullName(*guest), guest->street, guest->zip, guest->city, guest->country};
    return bill;
}

bool carriesSlip(const QrBillData &bill, const InvoiceAccount &account)
{
    // An account with nothing left to charge, or with a credit, gets no slip, and neither does an
    // IBAN that is not Swiss.
    return account.chargeableCents() > 0 && Iban::isSwiss(bill.iban);
}

QString invoiceSlip(const QrBillData &bill, const InvoiceAccount &account)
{
    // The cheap test comes before the image is drawn and encoded. If html then has no result, the
    // div is left out too, so no empty block remains in the letter.
    if (!carriesSlip(bill, account))
        return QString();
    const QString slip = html(bill);
    return slip.isEmpty() ? QString() : QStringLiteral("<div class='qr-bill-slip'>") + slip + QStringLiteral("</div>");
}

// Payload and code are both made before the first stroke, so on false the painter is untouched.
// The slip starts at the painter's origin; a caller who wants it elsewhere moves the origin first.
bool paint(QPainter &painter, const QrBillData &bill, double dpi)
{
    const QString payload = SwissQrBill::payload(bill);
    if (payload.isEmpty())
        return false;
    const QrCode code = QrCode::encode(payload.toUtf8());
    if (code.isNull())
        return false;
    const Fields f = fieldsOf(payload);
    Pen pen(painter, dpi);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(QRectF(0, 0, pen.px(WidthMm), pen.px(HeightMm)), Qt::white);
    painter.setPen(QPen(Qt::black, pen.px(0.2), Qt::DashLine));
    // Where to cut: above the slip and between receipt and payment part.
    painter.drawLine(QPointF(0, 0), QPointF(pen.px(WidthMm), 0));
    painter.drawLine(QPointF(pen.px(ReceiptMm), 0), QPointF(pen.px(ReceiptMm), pen.px(HeightMm)));
    painter.setPen(Qt::black);

    const QStringList account = QStringList{f.iban} + f.creditor;
    // The reference block needs both a type other than "NON" and a text, so that no heading stands
    // without a value.
    const bool withReference = f.referenceType != QLatin1String("NON") && !f.reference.isEmpty();
    const QString amount = f.amount.isEmpty() ? QString() : slipAmount(f.amount);

    // Receipt.
    double x = MarginMm;
    pen.line(x, MarginMm, tr("Empfangsschein"), 11, true, 7);
    paintParties(painter, pen, x, 12.0, f, account, withReference, Receipt);
    paintAmount(painter, pen, x, f.currency, amount, Receipt);
    pen.rightAligned(ReceiptMm - MarginMm, 82, tr("Annahmestelle"), 6, true);

    // Payment part.
    x = ReceiptMm + MarginMm;
    pen.line(x, MarginMm, tr("Zahlteil"), 11, true, 7);
    paintCode(painter, pen, code, x, 17.0);
    paintAmount(painter, pen, x, f.currency, amount, PaymentPart);
    // The third column begins one margin to the right of the code and at the top margin, level
    // with the "Zahlteil" title.
    paintParties(painter, pen, x + CodeMm + MarginMm, MarginMm, f, account, withReference, PaymentPart);
    painter.restore();
    return true;
}

QImage render(const QrBillData &bill, int dpi)
{
    // Tested before the image is allocated; paint works out the payload again for itself.
    if (SwissQrBill::payload(bill).isEmpty())
        return QImage();
    // At 300 dpi, 210 mm become 2480 pixels and 105 mm become 1240.
    const int width = int(std::lround(WidthMm * dpi / 25.4));
    const int height = int(std::lround(HeightMm * dpi / 25.4));
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Stores the resolution in the image, so that its physical size is known: 300 dpi are 11811
    // dots per metre.
    const int dotsPerMetre = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QPainter painter(&image);
    if (!paint(painter, bill, dpi))
        return QImage();
    return image;
}

QString html(const QrBillData &bill)
{
    const QImage image = render(bill);
    if (image.isNull())
        return QString();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // 96 pixels per inch: 210 mm are 794 pixels, 105 mm 397.
    const int width = int(std::lround(WidthMm / 25.4 * 96.0));
    // The size shown is independent of the resolution the image was drawn at; the extra pixels
    // remain available for printing.
    const int height = int(std::lround(HeightMm / 25.4 * 96.0));
    return QStringLiteral("<p style='margin: 0;'><img src='%1%2' width='%3' height='%4' alt='QR-Rechnung'/></p>")
        .arg(SlipUrlPrefix, QString::fromLatin1(bytes.toBase64()), QString::number(width), QString::number(height));
}

bool isSlipImage(const QString &imageName)
{
    // html writes this same prefix, so the two have to change together. Another inline PNG,
    // starting with "data:image/png;base64,", does not match because it lacks the extra parameter.
    return imageName.startsWith(SlipUrlPrefix);
}

} // namespace QrBillSlip
