#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>

// One QR code symbol (ISO/IEC 18004) of some bytes: byte mode, error
// correction level M, the smallest version that holds them. Encoded by
// libqrencode; the pictures carry the quiet zone of four modules.
class QrCode
{
public:
    static constexpr int QuietZone = 4;

    QrCode() = default;
    // A null code when the bytes are empty or too long for any version.
    static QrCode encode(const QByteArray &bytes);

    bool isNull() const { return m_size == 0; }
    // Modules across the symbol, quiet zone not counted.
    int size() const { return m_size; }
    int version() const { return m_version; }
    bool isDark(int x, int y) const;

    // An SVG picture of side x side units: a white square and one black
    // square per dark module, in rows from the top, left to right.
    QString toSvg(int side = 300) const;
    // Black modules of modulePixels square on white, quiet zone included.
    QImage toImage(int modulePixels) const;
    // toImage as a "data:image/png;base64,..." URL, or empty text.
    QString pngDataUrl(int modulePixels) const;

private:
    int m_size = 0;
    int m_version = 0;
    QVector<bool> m_dark;
};
