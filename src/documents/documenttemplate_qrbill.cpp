#include "documents/documenttemplate.h"

#include "documents/qrcode.h"

#include <QCoreApplication>

namespace {

// The guidelines print the code 46 mm wide; at 96 px per inch that is
// 174 px. Eight pixels a module keep the printed squares sharp.
constexpr int PrintedSidePx = 174;
constexpr int ModulePixels = 8;

QrCode codeFor(const QrBillData &bill)
{
    const QString payload = DocumentTemplate::qrBillPayload(bill);
    return payload.isEmpty() ? QrCode() : QrCode::encode(payload.toUtf8());
}

} // namespace

QString DocumentTemplate::qrBillPayload(const QrBillData &bill)
{
    return SwissQrBill::payload(bill);
}

QString DocumentTemplate::qrCodeSvg(const QrBillData &bill)
{
    return codeFor(bill).toSvg(300);
}

QString DocumentTemplate::qrCodeImage(const QrBillData &bill)
{
    const QString url = codeFor(bill).pngDataUrl(ModulePixels);
    if (url.isEmpty())
        return QString();
    // A block of its own: inline, the text layout sets the title beside it.
    return QStringLiteral("<div style='text-align: center;'><img src='%1' width='%2' height='%2' alt='QR'/></div>")
        .arg(url, QString::number(PrintedSidePx));
}

QString DocumentTemplate::generateQrBill(const QString &picture) const
{
    if (picture.isEmpty())
        return QString();
    return QStringLiteral("<div class='qr-bill'><p style='font-weight: bold; margin-bottom: 8px;'>")
           + QCoreApplication::translate("DocumentTemplateEngine", "QR-Rechnung / QR-facture")
           + QStringLiteral("</p>") + picture + QStringLiteral("<p class='qr-bill-info'>")
           + QCoreApplication::translate("DocumentTemplateEngine", "Scanne den QR-Code mit deiner Banking-App.")
           + QStringLiteral("</p></div>");
}

QString DocumentTemplate::generateHtmlWithQrBill(const QString &picture) const
{
    return pageAround(generateContent() + generateQrBill(picture));
}
