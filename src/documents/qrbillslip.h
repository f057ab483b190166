#pragma once

#include "documents/swissqrbill.h"

#include <QImage>
#include <QString>
#include <QVariantMap>

class InvoiceAccount;
class QPainter;
struct Guest;
struct Invoice;

// The payment part and receipt of a Swiss QR-bill as one 210 x 105 mm
// slip: receipt on the left (62 mm), payment part on the right with the
// Swiss QR Code 46 x 46 mm (quiet zone outside those 46 mm) and the Swiss
// cross of 7 x 7 mm in its middle. A page carries it as one image; the
// document printer recognises that image and sets it at the foot of the
// last page, never split.
namespace QrBillSlip {

constexpr double WidthMm = 210.0;
constexpr double HeightMm = 105.0;
constexpr double CodeMm = 46.0;
constexpr double CrossMm = 7.0;

// The creditor of every QR-bill of the house, from the sender settings
// ("company", "street", "zip", "city", "country", Switzerland when empty).
// The account the bills are paid to is their "qr_iban".
QrBillParty creditorOf(const QVariantMap &senderSettings);

// The bill of an invoice: the creditor and account given, what is open on
// the invoice's account (after what was paid on it or its booking; 0
// when nothing can be charged), the invoice's currency or else the
// house's, the invoice number as reference, the guest as debtor.
QrBillData billFor(const QrBillParty &creditor, const QString &iban, const Invoice &invoice,
                   const InvoiceAccount &account, const Guest *guest, const QString &houseCurrency);

// Whether an invoice's page carries the slip of that bill: only while its
// account has something to charge (never on a paid or cancelled invoice)
// and the account is a Swiss or Liechtenstein IBAN. Every page of an
// invoice asks here.
bool carriesSlip(const QrBillData &bill, const InvoiceAccount &account);
// The slip block an invoice's page ends with ("<div class='qr-bill-slip'>"),
// or empty text when the page carries none or the bill gives no payload.
QString invoiceSlip(const QrBillData &bill, const InvoiceAccount &account);

// Paints the slip with its top-left corner at the painter's origin, in
// device pixels at that many dots per inch. False, painting nothing, when
// the bill gives no valid payload.
bool paint(QPainter &painter, const QrBillData &bill, double dpi);
// The slip as an image of that resolution; null without a valid payload.
QImage render(const QrBillData &bill, int dpi = 300);

// The slip as the image of a page ("<img .../>", 210 mm wide at the page's
// 96 pixels per inch), or empty text without a valid payload.
QString html(const QrBillData &bill);
// True for the image name html() gives, which the printer lifts out.
bool isSlipImage(const QString &imageName);

} // namespace QrBillSlip
