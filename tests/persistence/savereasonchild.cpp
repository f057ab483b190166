// Saves as an unprivileged user (uid and gid 65534), so that folder rights
// hold even when the tests run as root, and prints the refusal.
// TestSaveReasons runs it. Arguments: "save", "autosave" or "backup", then
// the data file's path; "backup" copies that file into the folder given
// third. Exit 0: refused, the reason on stdout. 1: saved. 3: wrong
// arguments or the user could not be changed.

#include "model/datastore.h"
#include "model/referencedata.h"
#include "persistence/asyncdatasaver.h"
#include "persistence/backuprotation.h"
#include "persistence/jsonpersistence.h"

#include <QCoreApplication>

#include <cstdio>

#include <grp.h>
#include <unistd.h>

namespace {

// An unprivileged user already meets the folder rights as it is.
bool becomeNobody()
{
    if (::geteuid() != 0)
        return true;
    const gid_t group = 65534;
    return ::setgroups(1, &group) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0 && ::geteuid() == 65534;
}

} // namespace

int main(int argc, char **argv)
{
    // Before any thread starts, so that every thread runs as that user.
    if (!becomeNobody())
        return 3;
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 3;
    const QString &mode = args.at(1);
    const QString &path = args.at(2);

    DataStore store;
    Room room;
    room.name = QStringLiteral("Neu");
    store.reference().addRoom(room);

    bool ok = false;
    QString error;
    if (mode == QLatin1String("save")) {
        ok = JsonPersistence::saveToFile(store, path, &error);
    } else if (mode == QLatin1String("autosave")) {
        AsyncDataSaver saver;
        AsyncDataSaver::Outcome outcome;
        QObject::connect(&saver, &AsyncDataSaver::saveFinished, &saver,
                         [&outcome](const AsyncDataSaver::Outcome &finished) { outcome = finished; },
                         Qt::DirectConnection);
        AsyncDataSaver::Request request;
        request.targetPath = path;
        saver.save(store, request);
        saver.waitForIdle();
        ok = outcome.ok;
        error = outcome.error;
    } else if (mode == QLatin1String("backup") && args.size() == 4) {
        const BackupRotation::Result made = BackupRotation::writeRotatingBackup(path, args.at(3), 3);
        ok = made.ok;
        error = made.error;
    } else {
        return 3;
    }
    std::printf("%s\n", error.toUtf8().constData());
    return ok ? 1 : 0;
}
