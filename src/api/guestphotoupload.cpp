/*
 * Cuts the first part with a file name out of a multipart body, checks it, decodes it and stores a
 * fresh JPEG and a thumbnail through the storage backend. The steps in process run from cheap to
 * costly: byte count, signature, claimed dimensions, then the decode; a step that refuses leaves
 * its reason in the result and ends the run. The original is stored before the thumbnail, and the
 * file record is filled in only once both have a path. Between uploads only the backend pointer
 * and the size and quality settings last.
 */
#include "api/guestphotoupload.h"

#include "api/localfilestorage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <cstring>

namespace {

// Puts the messages in the "QObject" context, as the class here is no QObject with a tr of its
// own; translations must be listed under that context to be found.
QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// Callers learn of a failure from empty bytes alone. A null image gives them without a warning; a
// failed write is logged after the caller's prefix.
QByteArray encode(const QImage &image, const char *format, int quality, const char *what)
{
    if (image.isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A negative quality keeps the writer's default, which toPngBytes relies on; other values are
    // clamped, so 0 becomes 1 and 130 becomes 100.
    if (quality >= 0)
        writer.setQuality(std::clamp(quality, 1, 100));
    if (!writer.write(image)) {
        qWarning() << what << writer.errorString();
        return QByteArray();
    }
    return bytes;
}

// The pixels alone: text chunks and comments of the source (places,
// cameras, names) must not reach the stored file. The view shares the
// decoded buffer, so a large picture is not held twice; the source must
// outlive it.
QImage pixelsOnly(const QImage &image)
{
    // The stride is passed along because rows may be padded; without it they would be read from
    // the wrong offsets. The const pointer makes the view read-only, so a later write to it would
    // first make a copy.
    QImage view(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format());
    // Only indexed pictures have a table; setting it copies their (small) buffer.
    if (!image.colorTable().isEmpty())
        view.setColorTable(image.colorTable());
    return view;
}

bool startsWith(const QByteArray &data, const char *prefix, int length)
{
    // The size is tested first, so memcmp cannot read past the end of short data.
    return data.size() >= length && std::memcmp(data.constData(), prefix, size_t(length)) == 0;
}

} // namespace

QByteArray toJpegBytes(const QImage &image, int quality)
{
    return encode(image, "JPEG", quality, "toJpegBytes failed:");
}

QByteArray toPngBytes(const QImage &image)
{
    return encode(image, "PNG", -1, "toPngBytes failed:");
}

GuestPhotoUpload::GuestPhotoUpload(FileStorageBackend *storage)
    : m_storage(storage)
{
    if (!m_storage) {
        m_ownStorage = std::make_unique<LocalFileStorage>(
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
            + QStringLiteral("/uploads"));
        m_storage = m_ownStorage.get();
    }
}

// Defined here because the header only forward-declares FileStorageBackend, and the unique_ptr
// needs the complete type to delete it.
GuestPhotoUpload::~GuestPhotoUpload() = default;

QString GuestPhotoUpload::originalKey(int guestId, const QString &uploadId)
{
    return QStringLiteral("guests/%1/%2.jpg").arg(guestId).arg(uploadId);
}

QString GuestPhotoUpload::thumbnailKey(int guestId, const QString &uploadId)
{
    return QStringLiteral("guests/%1/%2_thumb.jpg").arg(guestId).arg(uploadId);
}

// Walks the body from delimiter to delimiter and stops at the first part whose headers hold a file
// name. With boundary "abc" it looks for "--abc"; "--abc--" closes the body and means no file was
// found. The outputs are written only on success.
bool GuestPhotoUpload::extractMultipartFile(const QByteArray &body, const QString &boundary,
                                            QString &fileName, QByteArray &fileData)
{
    const QByteArray delimiter = "--" + boundary.toUtf8();
    qsizetype position = 0;
    while (position < body.size()) {
        const qsizetype found = body.indexOf(delimiter, position);
        if (found < 0)
            return false;
        qsizetype p = found + delimiter.size();
        if (body.size() - p >= 2 && body.at(p) == '-' && body.at(p + 1) == '-')
            return false;
        if (body.size() - p >= 2 && body.at(p) == '\r' && body.at(p + 1) == '\n')
            p += 2;
        else if (body.size() - p >= 1 && body.at(p) == '\n')
            p += 1;

        const qsizetype next = body.indexOf(delimiter, p);
        QByteArray part = body.mid(p, (next < 0 ? body.size() : next) - p);
        // Only the CR LF before the next delimiter belongs to it; the
        // file's own last bytes may well be CR or LF.
        if (part.endsWith("\r\n"))
            part.chop(2);
        // The next round starts on the delimiter that ended this part, so it is found again at
        // once. It lies beyond the previous one, so the loop always advances.
        position = next < 0 ? body.size() : next;

        qsizetype headerEnd = part.indexOf("\r\n\r\n");
        if (headerEnd >= 0) {
            headerEnd += 4;
        } else {
            headerEnd = part.indexOf("\n\n");
            // A part without a blank line has no end of headers and is skipped, as is one without
            // a file name, such as a plain form field.
            if (headerEnd < 0)
                continue;
            headerEnd += 2;
        }
        const QString headers = QString::fromUtf8(part.left(headerEnd));
        const qsizetype marker = headers.indexOf(QLatin1String("filename="), 0, Qt::CaseInsensitive);
        if (marker < 0)
            continue;

        // Nine is the length of "filename=". From here on the offsets count characters of the
        // decoded headers, while headerEnd counts bytes of the part; the two must not be mixed.
        const qsizetype i = marker + 9;
        qsizetype start = i;
        qsizetype end = -1;
        if (i < headers.size() && headers.at(i) == QLatin1Char('"')) {
            start = i + 1;
            end = headers.indexOf(QLatin1Char('"'), start);
        } else {
            end = headers.indexOf(QLatin1Char('\r'), i);
            if (end < 0)
                end = headers.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                end = headers.size();
        }
        // An empty name or a missing closing quote gives an empty file name, yet the part still
        // counts as the file.
        fileName = end > start ? headers.mid(start, end - start).trimmed() : QString();
        fileData = part.mid(headerEnd);
        return true;
    }
    return false;
}

bool GuestPhotoUpload::detectImageMimeType(const QByteArray &data, QString &mimeType)
{
    mimeType.clear();
    // The longest signature below, PNG's, takes eight bytes.
    if (data.size() <= 7)
        return false;
    if (startsWith(data, "\xFF\xD8\xFF", 3))
        mimeType = QStringLiteral("image/jpeg");
    else if (startsWith(data, "\x89PNG\r\n\x1A\n", 8))
        mimeType = QStringLiteral("image/png");
    else if (startsWith(data, "GIF87a", 6) || startsWith(data, "GIF89a", 6))
        mimeType = QStringLiteral("image/gif");
    else if (startsWith(data, "BM", 2))
        mimeType = QStringLiteral("image/bmp");
    else if (startsWith(data, "RIFF", 4) && data.size() >= 12 && data.mid(8, 4) == "WEBP")
        return false;

    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // A matching signature is not enough: a reader must accept the data too. On this failure
    // mimeType may already be set, so callers must go by the return value.
    if (!reader.canRead())
        return false;
    if (mimeType.isEmpty())
        mimeType = QStringLiteral("image/") + QString::fromLatin1(reader.format()).toLower();
    return true;
}

QImage GuestPhotoUpload::makeThumbnail(const QImage &image, int edge)
{
    if (image.isNull() || edge < 1)
        return QImage();
    // Expanding makes both sides at least the edge, and the overhang is cut off evenly. For edge
    // 200, a 600 x 400 picture becomes 300 x 200 and loses 50 columns on each side; smaller
    // pictures are enlarged.
    QImage scaled = image.scaled(edge, edge, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    if (scaled.width() > edge || scaled.height() > edge)
        scaled = scaled.copy((scaled.width() - edge) / 2, (scaled.height() - edge) / 2, edge, edge);
    return scaled;
}

GuestPhotoUpload::Result GuestPhotoUpload::process(const QByteArray &body, const QString &boundary,
                                                   int guestId, qint64 maxBytes)
{
    Result result;
    QString fileName;
    QByteArray fileData;
    if (!extractMultipartFile(body, boundary, fileName, fileData)) {
        result.error = tr("No file found in multipart body.");
        return result;
    }
    if (maxBytes < fileData.size()) {
        result.error = tr("File too large. Maximum size: %1 MB").arg(maxBytes / 1048576);
        return result;
    }
    QString mimeType;
    if (!detectImageMimeType(fileData, mimeType)) {
        result.error = tr("Unsupported image format. Supported: JPEG, PNG, BMP, GIF. "
                          "WebP requires libwebp plugin (planned).");
        return result;
    }

    QBuffer buffer(&fileData);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    // A header may lie about its size: the decoder itself stops at the
    // memory the largest accepted picture needs.
    reader.setAllocationLimit(AllocationLimitMb);
    // Above the edge or pixel limits, as the header claims or as decoded.
    const auto tooLarge = [&result](const QSize &size) {
        // Both limits are inclusive: 8000 x 5000 is exactly 40 million and passes, while 12000 x
        // 4000 keeps to the edge limit but fails on its 48 million pixels.
        if (size.width() <= MaxEdge && size.height() <= MaxEdge && qint64(size.width()) * size.height() <= MaxPixels)
            return false;
        result.error = tr("Image too large: %1 x %2 pixels. Maximum: 40 megapixels and 12000 pixels per side.")
                           .arg(size.width())
                           .arg(size.height());
        return true;
    };
    // The header's claim is checked before a single pixel is decoded.
    const QSize claimed = reader.size();
    // A format that reports no size in advance gets past this test, so the decoded size is tested
    // again below.
    if (claimed.isValid() && tooLarge(claimed))
        return result;
    QImage image = reader.read();
    if (image.isNull()) {
        result.error = tr("Cannot decode image: %1").arg(reader.errorString());
        return result;
    }
    if (tooLarge(image.size()))
        return result;
    // This second handle keeps the pixel buffer alive once image is replaced by a view into it; it
    // must stay in scope until both JPEGs are encoded.
    const QImage decoded = image;
    image = pixelsOnly(decoded);

    // One id serves both keys, so the original and its thumbnail can be matched by name. The sent
    // file name never becomes part of a key.
    const QString uploadId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The stored JPEG's path; empty with the refusal of the step that failed.
    const auto storeJpeg = [this, &result](const QByteArray &jpeg, const QString &key, const QString &notEncoded,
                                           const QString &notStored) {
        if (jpeg.isEmpty()) {
            result.error = notEncoded;
            return QString();
        }
        const QString path = m_storage->store(jpeg, key, QStringLiteral("image/jpeg"));
        if (path.isEmpty())
            result.error = notStored;
        return path;
    };
    // Kept in a variable because its length is later recorded as the file size, which is that of
    // the stored JPEG, not of the upload.
    const QByteArray original = toJpegBytes(image, jpegQuality);
    const QString storagePath = storeJpeg(original, originalKey(guestId, uploadId),
                                          tr("Failed to encode original image to JPEG."),
                                          tr("Failed to store original image."));
    if (storagePath.isEmpty())
        return result;
    const QString thumbnailPath = storeJpeg(toJpegBytes(makeThumbnail(image, thumbnailSize), 85),
                                            thumbnailKey(guestId, uploadId), tr("Failed to encode thumbnail."),
                                            tr("Failed to store thumbnail."));
    if (thumbnailPath.isEmpty())
        return result;

    UploadedFile &file = result.file;
    file.id = uploadId;
    file.originalName = fileName;
    file.mimeType = QStringLiteral("image/jpeg");
    file.storagePath = storagePath;
    file.thumbnailPath = thumbnailPath;
    file.width = image.width();
    file.height = image.height();
    file.fileSize = original.size();
    file.uploadedAt = QDateTime::currentDateTimeUtc();
    file.entityType = QStringLiteral("guest");
    file.entityId = guestId;
    // Set last, so each earlier return reports failure.
    result.success = true;
    return result;
}
