#include "foundation/atomicfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool AtomicFile::write(const QString &path, const QByteArray &data, QString *error,
                       QIODevice::OpenMode extraMode)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };

    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | extraMode))
        return fail(QCoreApplication::translate("AtomicFile", "Datei konnte nicht zum Schreiben geöffnet werden: %1 (%2)")
                        .arg(path, file.errorString()));
    // QSaveFile buffers, and a write that fails at the flush (disk full, a
    // size limit) can still commit a cut-off file; so flush and check here.
    if (file.write(data) != data.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(QCoreApplication::translate("AtomicFile", "Datei konnte nicht geschrieben werden: %1 (%2)")
                        .arg(path, reason));
    }
    if (!file.commit())
        return fail(QCoreApplication::translate("AtomicFile", "Datei konnte nicht gespeichert werden: %1 (%2)")
                        .arg(path, file.errorString()));
    if (error)
        error->clear();
    return true;
}

QString AtomicFile::moveAside(const QString &path)
{
    if (!QFile::exists(path))
        return QString();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const QString base = path + QStringLiteral(".unreadable-") + stamp;
    QString target = base;
    for (int n = 2; QFile::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    // QFile::rename never replaces an existing file.
    return QFile::rename(path, target) ? target : QString();
}
