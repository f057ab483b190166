#pragma once

#include <QObject>

class QFileSystemWatcher;

// With TZ unset, the C library checks /etc/localtime again (a stat) for
// every local-time conversion; with a million time stamps in a data file
// that was most of the loading time. pin() names the same zone file in TZ
// once, so the library reads it once. Qt treats ":/etc/localtime" as the
// system zone, as it treats an unset TZ. A TZ the user set stays as it is.
namespace LocalTimeZone {

// Before the first thread starts (the environment is changed). zoneFile
// is the system's zone file; another one only in tests.
void pin(const QString &zoneFile = QStringLiteral("/etc/localtime"));
// Whether pin() set TZ, so the zone must be re-read when the system's
// zone changes; and the file it names.
bool pinned();
QString zoneFile();
// Reads the system zone afresh and pins it again.
void reload();

} // namespace LocalTimeZone

// While the zone is pinned, follows changes of the system zone
// (/etc/localtime replaced, as a settings program does) and reloads it.
class LocalTimeZoneWatcher : public QObject
{
    Q_OBJECT
public:
    explicit LocalTimeZoneWatcher(QObject *parent = nullptr);

signals:
    void zoneChanged();

private:
    void check();

    QFileSystemWatcher *m_watcher = nullptr;
    QByteArray m_seen;
};
