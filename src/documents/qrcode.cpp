/*
 * Turns bytes into a grid of dark and light modules and draws that grid as SVG, image or PNG data
 * URL. encode fills the grid row by row and isDark reads it back, which both drawing methods go
 * through. A failed encode leaves the size at 0, and that null state travels on as empty text or a
 * null image. The quiet zone is not stored; each drawing adds it as an offset on every side.
 */
#include "documents/qrcode.h"

#include "documents/embeddedimage.h"

#include <QPainter>

#include <qrencode.h>

#include <limits>
#include <memory>

namespace {

// Up to eight significant digits without trailing zeros. QString::number ignores the user's
// locale, so the SVG gets a decimal point and not a comma.
QString coordinate(double value)
{
    return QString::number(value, 'g', 8);
}

} // namespace

QrCode QrCode::encode(const QByteArray &bytes)
{
    QrCode code;
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int>::max())
        return code;
    // encodeData keeps every byte in 8-bit mode, NUL included; version 0
    // asks for the smallest that fits.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> symbol(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    // The symbol is null when libqrencode fails, for instance on more bytes than the largest
    // version holds.
    if (!symbol || symbol->width <= 0)
        return code;
    code.m_size = symbol->width;
    code.m_version = symbol->version;
    code.m_dark.resize(qsizetype(code.m_size) * code.m_size);
    // Only the lowest bit of a libqrencode module byte is its colour; the higher bits describe its
    // role in the symbol and must be masked off.
    for (int i = 0; i < code.m_dark.size(); ++i)
        code.m_dark[i] = (symbol->data[i] & 1) != 0;
    return code;
}

bool QrCode::isDark(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_size || y >= m_size)
        return false;
    return m_dark.at(qsizetype(y) * m_size + x);
}

QString QrCode::toSvg(int side) const
{
    if (isNull())
        return QString();
    const QString sideText = QString::number(side);
    // For 21 modules and a side of 300, a module is 300 / (21 + 8) = 10.344828 units wide.
    const double module = double(side) / double(m_size + 2 * QuietZone);
    const QString moduleText = coordinate(module);
    QString path;
    for (int y = 0; y < m_size; ++y) {
        for (int x = 0; x < m_size; ++x) {
            if (!isDark(x, y))
                continue;
            path += QStringLiteral("M%1,%2h%3v%3h-%3z ")
                        .arg(coordinate((x + QuietZone) * module), coordinate((y + QuietZone) * module),
                             moduleText);
        }
    }
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%1' viewBox='0 0 %1 %1'>"
                          "<rect width='%1' height='%1' fill='white'/><path d='%2' fill='black'/></svg>")
        .arg(sideText, path);
}

QImage QrCode::toImage(int modulePixels) const
{
    if (isNull() || modulePixels < 1)
        return QImage();
    // With 21 modules at 4 pixels each the side is (21 + 8) * 4 = 116 pixels.
    const int side = (m_size + 2 * QuietZone) * modulePixels;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < m_size; ++y) {
        for (int x = 0; x < m_size; ++x) {
            if (isDark(x, y)) {
                painter.fillRect((x + QuietZone) * modulePixels, (y + QuietZone) * modulePixels, modulePixels,
                                 modulePixels, Qt::black);
            }
        }
    }
    return image;
}

QString QrCode::pngDataUrl(int modulePixels) const
{
    return EmbeddedImage::pngDataUrl(toImage(modulePixels));
}
