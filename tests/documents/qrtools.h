#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTest>

// zbar reads our QR codes back, so a code is judged by a reader we did not
// write.
namespace QrTools {

inline bool installed()
{
    return !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty();
}

// The bytes of the one QR code in the image file, as zbarimg reads them
// without any recoding; null when it finds none.
inline QByteArray decodeFile(const QString &imagePath, QString *diagnostics = nullptr)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("zbarimg")),
                  {QStringLiteral("--raw"), QStringLiteral("--quiet"), QStringLiteral("-Sbinary"),
                   QStringLiteral("-Sdisable"), QStringLiteral("-Sqrcode.enable"), imagePath});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        if (diagnostics)
            *diagnostics = QString::fromLocal8Bit(process.readAllStandardError());
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

// The image written as PNG into dir, then decoded.
inline QByteArray decodeImage(const QImage &image, const QString &dir, QString *diagnostics = nullptr)
{
    const QString path = dir + QStringLiteral("/code.png");
    if (!image.save(path, "PNG"))
        return QByteArray();
    return decodeFile(path, diagnostics);
}

} // namespace QrTools

// A check against zbar must fail, never pass unseen, when it is missing.
#define QRTOOLS_REQUIRE() QVERIFY2(QrTools::installed(), "zbarimg (zbar-tools) is not installed")
