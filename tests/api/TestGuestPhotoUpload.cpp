/*
 * Exercises GuestPhotoUpload from raw multipart bodies down to the pictures that end up in
 * storage. The helpers build a body around given file bytes, extractMultipartFile() is tested
 * alone on such bodies, and process() is run on them with a storage backend, so its result can be
 * compared with what was stored. PickyStorage keeps files in memory and can be told to refuse some
 * keys, while LocalFileStorage writes real files that ImageMagick's identify then reads
 * independently of Qt. The last test lets curl build the body, so the parser is also checked
 * against a client that shares no code with the helpers. The programs identify and curl have to be
 * installed for the tests that use them.
 */
#include "api/guestphotoupload.h"
#include "api/localfilestorage.h"
#include "imagebytes.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Written without the leading dashes, the way a Content-Type header gives it; the bodies put "--"
// in front of it.
const QString Boundary = QStringLiteral("XyZ-boundary");
// 10 x 1024 x 1024 bytes, which the refusal text in sizeLimitIsInclusive() reports as "10 MB".
constexpr qint64 Limit = 10485760;

using ImageBytes::encoded;
using ImageBytes::pngClaiming;

// The fill is needed because a new QImage of a given size has undefined pixels.
QImage solid(int width, int height, QColor colour = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray multipart(const QByteArray &file, const QByteArray &disposition =
                         R"(form-data; name="file"; filename="photo.jpg")")
{
    return "--" + Boundary.toUtf8() + "\r\nContent-Disposition: " + disposition
        + "\r\nContent-Type: application/octet-stream\r\n\r\n" + file + "\r\n--" + Boundary.toUtf8()
        + "--\r\n";
}

// ImageMagick's view of a stored file: "JPEG 200 200".
QString identify(const QString &path)
{
    // A failure comes back as text instead of being thrown or asserted here. The caller's QCOMPARE
    // then shows that text next to the expected "JPEG 200 200".
    QProcess process;
    process.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h"), path});
    // waitForFinished() also returns false when the program could not be started, so a missing
    // identify ends up in this branch too.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("identify did not run: ") + process.errorString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Refuses keys that contain a given text, stores the rest in memory.
class PickyStorage : public FileStorageBackend
{
public:
    // The text is matched anywhere in the key. An empty text would match each key and refuse
    // everything, so tests that want no refusal pass a word that does not occur in the keys, such
    // as "never".
    explicit PickyStorage(QString refuse) : m_refuse(std::move(refuse)) {}
    QString store(const QByteArray &data, const QString &key, const QString &) override
    {
        // A null string is how this backend reports failure, and nothing is kept for the refused
        // key. storageFailures() relies on process() turning it into an error.
        if (key.contains(m_refuse))
            return QString();
        files.insert(key, data);
        return QStringLiteral("mem:") + key;
    }
    // An unknown key gives an empty array, the same as a stored empty file; exists() tells the two
    // apart.
    QByteArray retrieve(const QString &key) override { return files.value(key); }
    bool remove(const QString &key) override { return files.remove(key) > 0; }
    bool exists(const QString &key) override { return files.contains(key); }
    QString pathOrUrl(const QString &key) override { return QStringLiteral("mem:") + key; }
    // Public so that tests can count and read what process() stored without knowing the generated
    // keys.
    QMap<QString, QByteArray> files;

private:
    QString m_refuse;
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name, which then runs once per row.
class TestGuestPhotoUpload : public QObject
{
    Q_OBJECT

private slots:
    // Rows that expect no file also expect an empty name and empty data, because
    // findsTheFilePart() compares the two outputs in those cases as well.
    void findsTheFilePart_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        const QByteArray b = "--" + Boundary.toUtf8();
        // The part "note" has no filename and must be skipped. Blanks around the quoted name go,
        // the one inside stays: "  my photo.png " becomes "my photo.png".
        QTest::newRow("field first, file second")
            << QByteArray(b + "\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhello\r\n" + b
                          + "\r\nContent-Disposition: form-data; name=\"f\"; filename=\"  my photo.png \"\r\n\r\nDATA\r\n"
                          + b + "--\r\n")
            << true << QStringLiteral("my photo.png") << QByteArray("DATA");
        // The parameter is written FILENAME here, so its name has to be matched regardless of
        // case. Without quotes the value must stop at CR LF, or the Content-Type line would run
        // into "pic.gif".
        QTest::newRow("unquoted name ends with its line")
            << QByteArray(b + "\r\nContent-Disposition: form-data; name=f; FILENAME=pic.gif\r\nContent-Type: x\r\n\r\nAB\r\n" + b + "--")
            << true << QStringLiteral("pic.gif") << QByteArray("AB");
        // A damaged name does not cost the upload: the part still counts as a file and its data is
        // delivered.
        QTest::newRow("missing closing quote leaves the name empty")
            << QByteArray(b + "\r\nContent-Disposition: form-data; filename=\"open\r\n\r\nAB\r\n" + b + "--")
            << true << QString() << QByteArray("AB");
        // Only CR LF belongs to the delimiter: a lone LF is the file's own.
        QTest::newRow("LF only keeps the file's last LF")
            << QByteArray(b + "\nContent-Disposition: form-data; filename=\"a\"\n\nAB\n" + b + "--\n")
            << true << QStringLiteral("a") << QByteArray("AB\n");
        // The data before the delimiter is AB LF CR LF. Just the final CR LF is cut off; trimming
        // all trailing line breaks would wrongly give "AB".
        QTest::newRow("file ending in LF before CR LF")
            << QByteArray(b + "\r\nContent-Disposition: form-data; filename=\"a\"\r\n\r\nAB\n\r\n" + b + "--")
            << true << QStringLiteral("a") << QByteArray("AB\n");
        // Three CR LF follow AB. The last one belongs to the delimiter and the other two are file
        // content.
        QTest::newRow("file's own CR LF stays")
            << QByteArray(b + "\r\nContent-Disposition: form-data; filename=\"a\"\r\n\r\nAB\r\n\r\n\r\n" + b + "--")
            << true << QStringLiteral("a") << QByteArray("AB\r\n\r\n");
        // A form field with a value but no filename is not a file, even if it is the sole part.
        QTest::newRow("no filename anywhere")
            << QByteArray(b + "\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n1\r\n" + b + "--\r\n")
            << false << QString() << QByteArray();
        QTest::newRow("closing delimiter only") << QByteArray(b + "--\r\n") << false << QString() << QByteArray();
        // Has a filename and an empty line, but without a delimiter there is no part to take them
        // from.
        QTest::newRow("no delimiter") << QByteArray("filename=\"a\"\r\n\r\nAB") << false << QString() << QByteArray();
    }

    void findsTheFilePart()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, found);
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        // Both start empty, so on rows without a file the comparisons below show that nothing was
        // left in them.
        QString fileName;
        QByteArray fileData;
        QCOMPARE(GuestPhotoUpload::extractMultipartFile(body, Boundary, fileName, fileData), found);
        QCOMPARE(fileName, name);
        QCOMPARE(fileData, data);
    }

    void refusals_data()
    {
        // The column "error" holds the start of the message, not all of it. refusals() uses
        // startsWith() because the decoder's own words may follow "Cannot decode image: ".
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        const QString unsupported = QStringLiteral(
            "Unsupported image format. Supported: JPEG, PNG, BMP, GIF. WebP requires libwebp plugin (planned).");
        QTest::newRow("no file part")
            << QByteArray("--" + Boundary.toUtf8() + "--\r\n") << QStringLiteral("No file found in multipart body.");
        // The length 20 is given because the bytes contain zeros; without it the array would end
        // at the first one. 4 (RIFF) + 4 + 4 (WEBP) + 4 (VP8 and a blank) + 4 make 20.
        QTest::newRow("webp") << multipart(QByteArray("RIFF\x10\0\0\0WEBPVP8 \0\0\0\0", 20)) << unsupported;
        QTest::newRow("seven bytes") << multipart(QByteArray("\xFF\xD8\xFF\xE0\0\x10J")) << unsupported;
        QTest::newRow("not a picture") << multipart("plain text, not a picture") << unsupported;
        // Begins like a JPEG, so it gets past the format check, and the 64 letters then make the
        // decoder fail. That is why the message differs from the rows above.
        QTest::newRow("broken jpeg")
            << multipart(QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(64, 'z'))
            << QStringLiteral("Cannot decode image: ");
        // Decoded at 4 bytes per pixel such a picture would need 10 GB, so the claimed size has to
        // be refused before any pixels are allocated.
        QTest::newRow("claims 50000 x 50000")
            << multipart(pngClaiming(50000, 50000))
            << QStringLiteral("Image too large: 50000 x 50000 pixels. Maximum: 40 megapixels and 12000 pixels per side.");
        // 12001 x 10 is just 120010 pixels, far below 40 megapixels, so the limit per side alone
        // causes the refusal.
        QTest::newRow("edge over 12000")
            << multipart(pngClaiming(12001, 10))
            << QStringLiteral("Image too large: 12001 x 10 pixels. Maximum: 40 megapixels and 12000 pixels per side.");
        // 8000 x 5001 is 40008000 pixels with both sides under 12000, so here the pixel count
        // alone causes the refusal.
        QTest::newRow("over 40 megapixels")
            << multipart(pngClaiming(8000, 5001))
            << QStringLiteral("Image too large: 8000 x 5001 pixels. Maximum: 40 megapixels and 12000 pixels per side.");
    }

    void refusals()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // This storage would accept the keys, so an empty file list at the end means process()
        // stopped before storing and was not turned away by the backend.
        PickyStorage storage(QStringLiteral("never"));
        GuestPhotoUpload upload(&storage);
        const GuestPhotoUpload::Result result = upload.process(body, Boundary, 3, Limit);
        QVERIFY(!result.success);
        QVERIFY2(result.error.startsWith(error), qPrintable(result.error));
        QVERIFY(storage.files.isEmpty());
    }

    void sizeLimitIsInclusive()
    {
        const QByteArray jpeg = encoded(solid(8, 8), "JPEG");
        // JPEG decoders stop at the end marker, so zeros can pad the file to exactly Limit bytes
        // and it stays a valid picture.
        QByteArray exact = jpeg + QByteArray(Limit - jpeg.size(), '\0'); // after the end marker
        PickyStorage storage(QStringLiteral("never"));
        GuestPhotoUpload upload(&storage);
        // With its delimiters and headers the body is longer than Limit, yet it must pass: the
        // limit applies to the file, not to the whole body.
        GuestPhotoUpload::Result result = upload.process(multipart(exact), Boundary, 3, Limit);
        QVERIFY2(result.success, qPrintable(result.error));
        // One byte more, Limit + 1, is the smallest size that must be refused.
        exact.append('\0');
        result = upload.process(multipart(exact), Boundary, 3, Limit);
        QVERIFY(!result.success);
        QCOMPARE(result.error, QStringLiteral("File too large. Maximum size: 10 MB"));
    }

    void storesJpegAndThumbnail()
    {
        QTemporaryDir temp;
        LocalFileStorage storage(temp.path());
        GuestPhotoUpload upload(&storage);
        // 12 megapixels with a longest side of 4000, so well within the limits on pixels and sides
        // that refusals() checks.
        const QByteArray png = encoded(solid(4000, 3000), "PNG");
        // Taken before the call as a lower bound for uploadedAt, and in UTC like the value it is
        // compared with.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const GuestPhotoUpload::Result result = upload.process(
            multipart(png, R"(form-data; name="file"; filename="big.png")"), Boundary, 42, Limit);
        QVERIFY2(result.success, qPrintable(result.error));
        const UploadedFile &file = result.file;
        // 36 characters is the length of a UUID in text form with hyphens and without braces.
        QCOMPARE(file.id.size(), 36);
        QCOMPARE(file.originalName, QStringLiteral("big.png"));
        QCOMPARE(file.mimeType, QStringLiteral("image/jpeg"));
        // The path is built from the guest number and the generated id. The client's file name
        // survives in originalName but has no influence on where the file lies.
        QCOMPARE(file.storagePath, temp.path() + QStringLiteral("/guests/42/") + file.id + QStringLiteral(".jpg"));
        QCOMPARE(file.thumbnailPath, temp.path() + QStringLiteral("/guests/42/") + file.id + QStringLiteral("_thumb.jpg"));
        QCOMPARE(file.width, 4000);
        QCOMPARE(file.height, 3000);
        // The size is that of the stored JPEG, not of the PNG that was sent.
        QCOMPARE(file.fileSize, QFileInfo(file.storagePath).size());
        QVERIFY(file.uploadedAt >= before && file.uploadedAt.timeSpec() == Qt::UTC);
        QCOMPARE(file.entityType, QStringLiteral("guest"));
        QCOMPARE(file.entityId, 42);
        QCOMPARE(identify(file.storagePath), QStringLiteral("JPEG 4000 3000"));
        // The source is 4:3 and the thumbnail square, so it is cropped or distorted;
        // thumbnailKeepsTheMiddle() shows which.
        QCOMPARE(identify(file.thumbnailPath), QStringLiteral("JPEG 200 200"));

        // A second upload of the same picture adds two files under a new id.
        const GuestPhotoUpload::Result again = upload.process(multipart(png), Boundary, 42, Limit);
        QVERIFY(again.success);
        QVERIFY(again.file.id != file.id);
        // Two uploads with one picture and one thumbnail each. Fewer than four files would mean
        // the second upload had overwritten something of the first.
        QCOMPARE(QDir(temp.path() + QStringLiteral("/guests/42")).entryList(QDir::Files).size(), 4);
    }

    void formatsBecomeJpeg_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("png") << encoded(solid(30, 20), "PNG") << 30 << 20;
        QTest::newRow("bmp") << encoded(solid(31, 9), "BMP") << 31 << 9;
        QTest::newRow("jpeg") << encoded(solid(16, 16), "JPEG") << 16 << 16;
        // The length 43 is needed because of the zeros inside. The literal is split before D
        // because D is a hex digit and would otherwise be read as part of the \x02 escape.
        QTest::newRow("gif")
            << QByteArray("GIF89a\x01\0\x01\0\x80\0\0\xff\xff\xff\0\0\0!\xf9\x04\x01\0\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02" "D\x01\0;", 43)
            << 1 << 1;
    }

    void formatsBecomeJpeg()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, width);
        QFETCH(int, height);
        QTemporaryDir temp;
        LocalFileStorage storage(temp.path());
        GuestPhotoUpload upload(&storage);
        // Each row goes out under the default name photo.jpg, so the PNG, BMP and GIF rows pass
        // just when the format is recognised from the bytes.
        const GuestPhotoUpload::Result result = upload.process(multipart(bytes), Boundary, 1, Limit);
        QVERIFY2(result.success, qPrintable(result.error));
        QCOMPARE(result.file.mimeType, QStringLiteral("image/jpeg"));
        QCOMPARE(identify(result.file.storagePath), QStringLiteral("JPEG %1 %2").arg(width).arg(height));
        // Small pictures are enlarged to fill the thumbnail: even the 1 x 1 GIF gives 200 x 200.
        QCOMPARE(identify(result.file.thumbnailPath), QStringLiteral("JPEG 200 200"));
    }

    void thumbnailKeepsTheMiddle()
    {
        // 100 x 50: red, green and blue columns of 25, 50 and 25. Scaled to
        // 400 x 200, the middle 200 columns are the green ones.
        QImage image(100, 50, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(0, 0, 25, 50, Qt::red);
        painter.fillRect(25, 0, 50, 50, Qt::green);
        painter.fillRect(75, 0, 25, 50, Qt::blue);
        // Painting has to be finished before makeThumbnail() reads the image.
        painter.end();
        const QImage thumb = GuestPhotoUpload::makeThumbnail(image, 200);
        QCOMPARE(thumb.size(), QSize(200, 200));
        // The outer points lie just inside the crop. x = 4 is column 104 of the scaled picture, or
        // 26 of the source, where green starts at 25; x = 195 is column 295, or about 74, where
        // green ends at 75. Squeezing the whole picture instead would put x = 4 at source column
        // 2, which is red.
        for (const QPoint &p : {QPoint(4, 100), QPoint(100, 0), QPoint(195, 199)}) {
            const QColor c = thumb.pixelColor(p);
            // The margins leave room for colours mixed by smooth scaling near the stripe borders.
            QVERIFY2(c.green() > 200 && c.red() < 60 && c.blue() < 60, qPrintable(c.name()));
        }
        // A null image and an edge of 0 both give a null image, which callers can test for.
        QVERIFY(GuestPhotoUpload::makeThumbnail(QImage(), 200).isNull());
        QVERIFY(GuestPhotoUpload::makeThumbnail(image, 0).isNull());
    }

    void sourceMetadataDoesNotSurvive()
    {
        QImage image = solid(40, 30);
        image.setText(QStringLiteral("GPSPosition"), QStringLiteral("52.5200N-13.4050E"));
        PickyStorage storage(QStringLiteral("never"));
        GuestPhotoUpload upload(&storage);
        for (const char *format : {"PNG", "JPEG"}) {
            const QByteArray source = encoded(image, format);
            // Makes sure the text really is in the uploaded bytes; otherwise the checks below
            // would pass without proving anything.
            QVERIFY(source.contains("52.5200N-13.4050E"));
            const GuestPhotoUpload::Result result = upload.process(multipart(source), Boundary, 9, Limit);
            QVERIFY2(result.success, qPrintable(result.error));
            // The storage is shared by both formats, so the second pass looks at four pictures,
            // including the two of the first. as_const keeps the loop from detaching the map.
            for (const QByteArray &stored : std::as_const(storage.files)) {
                QVERIFY(!stored.contains("52.5200N"));
                QVERIFY(!stored.contains("GPSPosition"));
                // Matters most for the JPEG source, which already has the target format: it too
                // must be encoded anew and not stored as it came.
                QVERIFY(stored != source);
            }
        }
    }

    void storageFailures()
    {
        const QByteArray body = multipart(encoded(solid(10, 10), "PNG"));
        // The text occurs in the thumbnail's key but not in that of the full-size picture, so the
        // first store succeeds and the second fails.
        PickyStorage noThumbs(QStringLiteral("_thumb"));
        GuestPhotoUpload first(&noThumbs);
        GuestPhotoUpload::Result result = first.process(body, Boundary, 5, Limit);
        QVERIFY(!result.success);
        QCOMPARE(result.error, QStringLiteral("Failed to store thumbnail."));
        QCOMPARE(noThumbs.files.size(), 1); // the full-size image stays

        // Both keys contain "guests", so already the full-size picture is refused and the error
        // names it, not the thumbnail.
        PickyStorage nothing(QStringLiteral("guests"));
        GuestPhotoUpload second(&nothing);
        result = second.process(body, Boundary, 5, Limit);
        QCOMPARE(result.error, QStringLiteral("Failed to store original image."));
    }

    void defaultStorageIsBelowAppData()
    {
        // Without a backend from the caller, process() must still store, in the folder "uploads"
        // below the application's data location.
        GuestPhotoUpload upload;
        const GuestPhotoUpload::Result result =
            upload.process(multipart(encoded(solid(10, 10), "PNG")), Boundary, 6, Limit);
        QVERIFY2(result.success, qPrintable(result.error));
        const QString root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
            + QStringLiteral("/uploads/guests/6/");
        QVERIFY2(result.file.storagePath.startsWith(root), qPrintable(result.file.storagePath));
        QVERIFY(QFile::exists(result.file.storagePath));
    }

    // A body that curl builds itself, with a BMP whose last bytes are CR LF.
    void curlUploadOfBmpEndingInLineBreak()
    {
        // Width 4 matters: BMP rows are padded to a multiple of 4 bytes, and 4 pixels of 3 bytes
        // make 12, so no padding follows the last pixel. With 3 pixels the file would end in three
        // zeros.
        QImage image(4, 2, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setPixel(3, 0, qRgb(0x0A, 0x0D, 0x33)); // top-right pixel is written last, as B G R
        const QByteArray bmp = encoded(image, "BMP");
        // The test has a point just if the file really ends like this, so the assumption about the
        // BMP writer is checked first.
        QVERIFY(bmp.endsWith("\r\n"));
        QTemporaryDir temp;
        const QString bmpPath = temp.path() + QStringLiteral("/p.bmp");
        QFile out(bmpPath);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bmp);
        // Closing flushes the buffer; curl opens the file by itself and would otherwise find it
        // incomplete.
        out.close();

        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // Filled inside the lambdas through references, and read again after curl has ended.
        QByteArray request;
        QTcpSocket *peer = nullptr;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            peer = server.nextPendingConnection();
            // TCP may deliver the request in pieces, so each call appends what has come and looks
            // again from the start whether head and body are complete.
            connect(peer, &QTcpSocket::readyRead, peer, [&] {
                request += peer->readAll();
                const qsizetype headEnd = request.indexOf("\r\n\r\n");
                if (headEnd < 0)
                    return;
                const QRegularExpression length(QStringLiteral("(?im)^content-length:\\s*(\\d+)"));
                const auto m = length.match(QString::fromLatin1(request.left(headEnd)));
                // The 4 is the length of the empty line after the head. With headEnd at 150 and a
                // content length of 200, the answer is due at 354 bytes. Answering earlier could
                // make curl stop sending.
                if (m.hasMatch() && request.size() - headEnd - 4 >= m.captured(1).toLongLong())
                    peer->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            });
        });
        QProcess curl;
        // The empty "Expect:" header stops curl from asking for a "100 Continue" first, which this
        // small server does not send. -F makes curl build the multipart body with a boundary of
        // its own.
        curl.start(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("-H"), QStringLiteral("Expect:"),
                                            QStringLiteral("-F"), QStringLiteral("file=@") + bmpPath,
                                            QStringLiteral("http://127.0.0.1:%1/api/v2/guests/1/photo").arg(server.serverPort())});
        QVERIFY2(curl.waitForStarted(5000), "curl is missing");
        // Waits while the event loop keeps running. The server lives in this same thread, so a
        // blocking waitForFinished() would keep it from answering and curl would hang.
        QTRY_VERIFY_WITH_TIMEOUT(curl.state() == QProcess::NotRunning, 20000);
        QCOMPARE(curl.exitCode(), 0);

        const qsizetype headEnd = request.indexOf("\r\n\r\n");
        // curl picks the boundary anew, so it has to be read from the header; the constant
        // Boundary does not apply here.
        const QRegularExpression boundaryRe(QStringLiteral("(?im)^content-type: multipart/form-data; boundary=(\\S+)"));
        const auto m = boundaryRe.match(QString::fromLatin1(request.left(headEnd)));
        QVERIFY(m.hasMatch());
        const QByteArray body = request.mid(headEnd + 4);

        QString name;
        QByteArray data;
        QVERIFY(GuestPhotoUpload::extractMultipartFile(body, m.captured(1), name, data));
        QCOMPARE(name, QStringLiteral("p.bmp"));
        // The file's own CR LF and the one of the delimiter stand next to each other in the body.
        // Equality shows that just the second was removed.
        QCOMPARE(data, bmp);

        LocalFileStorage storage(temp.path() + QStringLiteral("/uploads"));
        GuestPhotoUpload upload(&storage);
        const GuestPhotoUpload::Result result = upload.process(body, m.captured(1), 1, Limit);
        QVERIFY2(result.success, qPrintable(result.error));
        QCOMPARE(identify(result.file.storagePath), QStringLiteral("JPEG 4 2"));
        QCOMPARE(identify(result.file.thumbnailPath), QStringLiteral("JPEG 200 200"));
    }
};

QUELMONT_TEST_MAIN(TestGuestPhotoUpload)
#include "TestGuestPhotoUpload.moc"
