/*
 * Small file helpers for tests. Reading and writing go through QFile, the permission bits through
 * POSIX calls on the encoded path. Readers answer a failure with an empty value, while writeFile()
 * records it as a failure of the running test.
 */
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTest>

#include <sys/stat.h>

namespace TestSupport {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonArray readJsonArray(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).array();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // QVERIFY returns from this helper only; the caller runs on after a failure.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}


int fileMode(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

bool makeWithMode(const QString &path, bool folder, int mode)
{
    if (folder ? !QDir().mkpath(path) : !QFile(path).open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // Set after creation, so the umask takes no bits away.
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

} // namespace TestSupport
