#include "foundation/localtimezone.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <ctime>

namespace {

bool s_pinned = false;
QString s_zoneFile;

QByteArray pinnedValue()
{
    return ':' + QFile::encodeName(s_zoneFile);
}

// What identifies the zone file now: where the link points and the file's
// size and time, so a replaced link or file is seen.
QByteArray zoneSignature()
{
    const QFileInfo info(s_zoneFile);
    return info.symLinkTarget().toUtf8() + '|' + QByteArray::number(info.size()) + '|'
           + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '|'
           + QByteArray::number(info.exists());
}

} // namespace

namespace LocalTimeZone {

void pin(const QString &zoneFile)
{
#ifdef Q_OS_LINUX
    if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(zoneFile)) {
        s_zoneFile = zoneFile;
        qputenv("TZ", pinnedValue());
        tzset();
        s_pinned = true;
    }
#else
    Q_UNUSED(zoneFile);
#endif
}

bool pinned()
{
    return s_pinned;
}

QString zoneFile()
{
    return s_zoneFile;
}

void reload()
{
    if (!s_pinned)
        return;
    // Unset, the library reads the file again; set again, it keeps what it read.
    qunsetenv("TZ");
    tzset();
    qputenv("TZ", pinnedValue());
    tzset();
}

} // namespace LocalTimeZone

LocalTimeZoneWatcher::LocalTimeZoneWatcher(QObject *parent)
    : QObject(parent)
{
    if (!LocalTimeZone::pinned())
        return;
    m_seen = zoneSignature();
    m_watcher = new QFileSystemWatcher(this);
    // The folder as well: a settings program replaces the link, which a
    // watch on the file (its old target) does not see.
    const QString file = LocalTimeZone::zoneFile();
    m_watcher->addPath(QFileInfo(file).absolutePath());
    m_watcher->addPath(file);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &LocalTimeZoneWatcher::check);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &LocalTimeZoneWatcher::check);
}

void LocalTimeZoneWatcher::check()
{
    const QByteArray now = zoneSignature();
    const QString file = LocalTimeZone::zoneFile();
    if (!m_watcher->files().contains(file))
        m_watcher->addPath(file);
    if (now == m_seen)
        return;
    m_seen = now;
    LocalTimeZone::reload();
    emit zoneChanged();
}
