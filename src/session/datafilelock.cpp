/*
 * Claims a data file by holding a QLockFile beside it and leaving the holder's name in a second
 * file. The claimed path is kept in normalized form, and both release() and holds() depend on it.
 * take() builds the new lock in a local variable first, so a refusal leaves the earlier claim
 * untouched and only fills m_holder.
 */
#include "session/datafilelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

// Purely textual: "/data/a/../h.json" and "/data/h.json" become the same path, but symbolic links
// are not resolved.
QString samePath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

DataFileLock::DataFileLock() = default;

DataFileLock::~DataFileLock()
{
    release();
}

DataFileLock::DataFileLock(DataFileLock &&other) noexcept
    : m_lock(std::move(other.m_lock))
    , m_dataFilePath(std::move(other.m_dataFilePath))
    , m_holder(std::move(other.m_holder))
{
    other.m_dataFilePath.clear();
}

DataFileLock &DataFileLock::operator=(DataFileLock &&other) noexcept
{
    if (this != &other) {
        // Has to come before the members are overwritten, because release() finds the name file
        // through the old m_dataFilePath.
        release();
        m_lock = std::move(other.m_lock);
        m_dataFilePath = std::move(other.m_dataFilePath);
        m_holder = std::move(other.m_holder);
        other.m_dataFilePath.clear();
    }
    return *this;
}

bool DataFileLock::holds(const QString &dataFilePath) const
{
    return !dataFilePath.isEmpty() && !m_dataFilePath.isEmpty() && samePath(dataFilePath) == m_dataFilePath;
}

QString DataFileLock::lockPathFor(const QString &dataFilePath)
{
    return dataFilePath + QStringLiteral(".lock");
}

QString DataFileLock::userPathFor(const QString &dataFilePath)
{
    return lockPathFor(dataFilePath) + QStringLiteral(".user");
}

QString DataFileLock::systemUserName()
{
#ifdef Q_OS_UNIX
    if (const passwd *account = getpwuid(geteuid()); account && account->pw_name)
        return QString::fromLocal8Bit(account->pw_name);
#endif
    const QString name = qEnvironmentVariable("USERNAME");
    return name.isEmpty() ? qEnvironmentVariable("USER") : name;
}

bool DataFileLock::take(const QString &dataFilePath)
{
    m_holder = Holder();
    if (dataFilePath.isEmpty()) {
        release();
        return true;
    }
    const QString path = samePath(dataFilePath);
    // The path alone is not enough: it is also set when no lock could be made, and then a repeated
    // call tries again.
    if (m_lock && holds(path))
        return true;

    auto lock = std::make_unique<QLockFile>(lockPathFor(path));
    // Held for the whole session: only a dead holder makes it stale, never
    // its age.
    lock->setStaleLockTime(0);
    // Zero means one attempt without waiting, so the caller is not held up by another holder.
    if (!lock->tryLock(0)) {
        // Only this error means that somebody else has the lock; any other one, such as missing
        // write permission, ends in a claim by path without a lock.
        if (lock->error() == QLockFile::LockFailedError) {
            lock->getLockInfo(&m_holder.pid, &m_holder.host, nullptr);
            QFile user(userPathFor(path));
            if (user.open(QIODevice::ReadOnly))
                m_holder.user = QString::fromUtf8(user.readLine(256)).trimmed();
            return false;
        }
        qWarning("[DataFileLock] no lock beside %s", qPrintable(path));
        release();
        m_dataFilePath = path;
        return true;
    }
    release();
    QFile user(userPathFor(path));
    if (user.open(QIODevice::WriteOnly | QIODevice::Truncate))
        user.write(systemUserName().toUtf8() + '\n');
    m_lock = std::move(lock);
    m_dataFilePath = path;
    return true;
}

void DataFileLock::release()
{
    if (m_lock) {
        // The name first: whoever takes the lock next writes their own.
        QFile::remove(userPathFor(m_dataFilePath));
        m_lock->unlock();
        m_lock.reset();
    }
    m_dataFilePath.clear();
}
