#pragma once

#include "settings/cloudbackupkeys.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace BackupTesting {

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes that are not all alike, so a shifted or cut copy shows.
inline QByteArray pattern(qint64 size)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131 + i / 251) & 0xff);
    return bytes;
}

// Runs a tool we did not write; a missing tool fails the test.
inline int runTool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForStarted()) {
        QTest::qFail(qPrintable(program + QStringLiteral(" is not installed")), __FILE__, __LINE__);
        return -1;
    }
    tool.waitForFinished(60000);
    if (output)
        *output = tool.readAllStandardOutput() + tool.readAllStandardError();
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

// `cmp` says the two files are byte for byte the same.
inline bool sameBytes(const QString &a, const QString &b)
{
    return runTool(QStringLiteral("cmp"), {a, b}) == 0;
}

inline void clearStore()
{
    CloudBackupKeys::openStore()->clear();
}

// A small tmpfs of its own: another file system than the temporary
// folder's. Mounting needs root, which CI has; without it the test fails.
class Tmpfs
{
public:
    explicit Tmpfs(const QString &size = QStringLiteral("4m"))
    {
        m_path = m_dir.path() + QStringLiteral("/disk");
        QDir().mkpath(m_path);
        m_mounted = runTool(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                      QStringLiteral("-o"), QStringLiteral("size=") + size,
                                                      QStringLiteral("tmpfs"), m_path})
            == 0;
    }
    ~Tmpfs()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_path});
    }
    Tmpfs(const Tmpfs &) = delete;
    Tmpfs &operator=(const Tmpfs &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_mounted = false;
};

// A tiny tmpfs, filled up, so that every write into it fails for want of
// space.
class FullDisk : public Tmpfs
{
public:
    FullDisk()
        : Tmpfs(QStringLiteral("64k"))
    {
    }
    // Files put there before stay readable; afterwards nothing more fits.
    void fill()
    {
        // dd stops at the full disk and says so.
        runTool(QStringLiteral("dd"), {QStringLiteral("if=/dev/zero"),
                                       QStringLiteral("of=") + path() + QStringLiteral("/.filler"),
                                       QStringLiteral("bs=4096")});
    }
};

} // namespace BackupTesting
