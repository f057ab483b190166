#pragma once

#include "users/auditlogger.h"
#include "users/usermanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// The per-user files of the users area, as the tests set them up.
namespace UsersFixture {

inline QString dataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

inline QString usersPath()
{
    return dataDir() + QStringLiteral("/users.json");
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Removes every per-user file and starts the audit trail empty.
inline void reset()
{
    AuditLogger::instance().flush(); // nothing written after the files go
    QDir(dataDir()).removeRecursively();
    AuditLogger::instance().load();
}

inline User account(const QString &name, User::Role role = User::Receptionist, bool active = true)
{
    User u;
    u.username = name;
    u.displayName = name.at(0).toUpper() + name.mid(1);
    u.role = role;
    u.isActive = active;
    return u;
}

// Creates the account in the store; its id afterwards, 0 on failure.
inline int create(UserManager &users, const QString &name, const QString &password,
                  User::Role role = User::Receptionist, bool active = true)
{
    User u = account(name, role, active);
    return users.createUser(u, password) ? u.id : 0;
}

// A trail entry as the audit file holds it.
inline QJsonObject entry(int id, const QDateTime &time, AuditAction action, AuditEntity entity,
                         const QString &username, const QString &name, const QString &description,
                         const QString &oldValue = QString(), const QString &newValue = QString(),
                         const QString &ip = QString())
{
    AuditLogEntry e;
    e.id = id;
    e.timestamp = time;
    e.action = action;
    e.entity = entity;
    e.username = username;
    e.entityName = name;
    e.description = description;
    e.oldValue = oldValue;
    e.newValue = newValue;
    e.ipAddress = ip;
    return e.toJson();
}

// Replaces the trail by these entries (the audit file read anew).
inline void setTrail(const QList<QJsonObject> &entries)
{
    QJsonArray array;
    for (const QJsonObject &e : entries)
        array.append(e);
    QJsonObject root;
    root.insert(QStringLiteral("nextId"), int(entries.size()) + 1);
    root.insert(QStringLiteral("entries"), array);
    // Entries still on their way would otherwise land on top of these.
    AuditLogger::instance().flush();
    QFile::remove(AuditLogger::instance().journalFilePath());
    QVERIFY(writeFile(AuditLogger::instance().logFilePath(), QJsonDocument(root).toJson()));
    QVERIFY(AuditLogger::instance().load());
    QCOMPARE(AuditLogger::instance().entryCount(), int(entries.size()));
}

// Runs an outside tool; its standard output, or a text that names the
// failure (so a comparison shows it). Fails, never skips, when missing.
inline QString runTool(const QString &program, const QStringList &args, int timeoutMs = 30000,
                       int *exitCode = nullptr)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return QStringLiteral("<%1 is not installed>").arg(program);
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(timeoutMs))
        return QStringLiteral("<%1 did not finish>").arg(program);
    if (exitCode)
        *exitCode = process.exitCode();
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitCode() != 0)
        return out + QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(process.readAllStandardError()));
    return out;
}

} // namespace UsersFixture
