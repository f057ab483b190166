#pragma once

#include <QString>

class QImage;

// An image file as a "data:image/png;base64,..." URL, the only kind of
// image a rendered document shows. Empty when the path is empty, names no
// file or holds no readable image.
namespace EmbeddedImage {

QString pngDataUrl(const QString &path);
// An image made in memory; empty for a null image.
QString pngDataUrl(const QImage &image);

} // namespace EmbeddedImage
