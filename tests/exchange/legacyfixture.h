#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

// Older native data files for the tests, built by the sqlite3 tool from the
// checked-in scripts in data/, and the outside checks that the readers leave
// them as they were (sha256sum, no journal beside them). A missing tool
// fails the test.
namespace LegacyFixture {

inline QString script(const QString &name)
{
    // Beside this header, whichever test folder includes it.
    return QStringLiteral(QUELMONT_TESTS_DIR "/exchange/data/") + name;
}

// Builds `target` from the script; the tool's complaint on failure.
inline QString build(const QString &scriptName, const QString &target)
{
    QFile::remove(target);
    QFile input(script(scriptName));
    if (!input.open(QIODevice::ReadOnly))
        return QStringLiteral("no script %1").arg(scriptName);
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {target});
    if (!sqlite.waitForStarted(10000))
        return QStringLiteral("sqlite3 is not installed");
    sqlite.write(input.readAll());
    sqlite.closeWriteChannel();
    sqlite.waitForFinished(30000);
    if (sqlite.exitCode() != 0 || !QFileInfo(target).isFile())
        return QString::fromUtf8(sqlite.readAllStandardError());
    return QString();
}

// Runs one statement on the file with the sqlite3 tool.
inline QString sqlite(const QString &file, const QString &sql)
{
    QProcess tool;
    tool.start(QStringLiteral("sqlite3"), {file, sql});
    if (!tool.waitForFinished(30000))
        return QStringLiteral("sqlite3 did not run");
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The file's SHA-256 as sha256sum prints it; empty when the tool is missing.
inline QString sha256(const QString &file)
{
    QProcess tool;
    tool.start(QStringLiteral("sha256sum"), {file});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return QString();
    return QString::fromUtf8(tool.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
}

// The SQLite side files a writer would leave beside `file`.
inline QStringList sideFiles(const QString &file)
{
    QStringList found;
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        if (QFileInfo::exists(file + QLatin1String(suffix)))
            found << QFileInfo(file).fileName() + QLatin1String(suffix);
    }
    return found;
}

} // namespace LegacyFixture
