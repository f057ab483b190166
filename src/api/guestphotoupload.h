#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

#include <memory>

class FileStorageBackend;

struct UploadedFile
{
    QString id;
    QString originalName;
    QString mimeType;
    QString storagePath;
    QString thumbnailPath;
    int width = 0;
    int height = 0;
    qint64 fileSize = 0;
    QDateTime uploadedAt;
    QString entityType;
    int entityId = 0;
};

// Empty on failure (a warning names the writer's error).
QByteArray toJpegBytes(const QImage &image, int quality);
QByteArray toPngBytes(const QImage &image);

// Turns one multipart/form-data upload into a guest's full-size JPEG and a
// square thumbnail. What is stored is always our own encoding of the
// decoded pixels, never the bytes that were sent.
class GuestPhotoUpload
{
public:
    struct Result
    {
        bool success = false;
        UploadedFile file;
        QString error;
    };

    // Pictures beyond these are refused before they are decoded.
    static constexpr qint64 MaxPixels = 40'000'000;
    static constexpr int MaxEdge = 12000;
    // 40 megapixels at four bytes each, in MiB.
    static constexpr int AllocationLimitMb = 160;

    // Without a backend the photos go below "uploads" in the application
    // data folder. A given backend stays the caller's.
    explicit GuestPhotoUpload(FileStorageBackend *storage = nullptr);
    ~GuestPhotoUpload();
    GuestPhotoUpload(const GuestPhotoUpload &) = delete;
    GuestPhotoUpload &operator=(const GuestPhotoUpload &) = delete;

    Result process(const QByteArray &body, const QString &boundary, int guestId, qint64 maxBytes);

    static bool extractMultipartFile(const QByteArray &body, const QString &boundary,
                                     QString &fileName, QByteArray &fileData);
    static bool detectImageMimeType(const QByteArray &data, QString &mimeType);
    static QImage makeThumbnail(const QImage &image, int edge);
    static QString originalKey(int guestId, const QString &uploadId);
    static QString thumbnailKey(int guestId, const QString &uploadId);

    FileStorageBackend *storage() const { return m_storage; }

private:
    std::unique_ptr<FileStorageBackend> m_ownStorage;
    FileStorageBackend *m_storage = nullptr;
    int thumbnailSize = 200;
    int jpegQuality = 90;
};
