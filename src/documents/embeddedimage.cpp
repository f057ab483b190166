/*
 * Turns an image into PNG text for an HTML page; the path version loads the file and leaves the
 * encoding to the image version.
 */
#include "documents/embeddedimage.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>

namespace EmbeddedImage {

QString pngDataUrl(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QString();
    // An unreadable file gives a null image, caught there.
    return pngDataUrl(QImage(path));
}

QString pngDataUrl(const QImage &image)
{
    if (image.isNull())
        return QString();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return QString();
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace EmbeddedImage
