#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

// Pictures as the bytes of an uploaded file, also ones whose header lies
// about their size.
namespace ImageBytes {

inline QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// The CRC-32 of a PNG chunk.
inline quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A valid 4 x 4 PNG whose header claims another size; nothing that large
// exists.
inline QByteArray pngClaiming(quint32 width, quint32 height)
{
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray png = encoded(small, "PNG");
    uchar *ihdr = reinterpret_cast<uchar *>(png.data()) + 16;
    qToBigEndian(width, ihdr);
    qToBigEndian(height, ihdr + 4);
    qToBigEndian(crc32(png.mid(12, 17)), reinterpret_cast<uchar *>(png.data()) + 29);
    return png;
}

} // namespace ImageBytes
