// Loads one file into a model that already holds a room, as the program
// does, and says how it went; TestLoadLimits runs it under an address-space
// cap. Arguments: "plain" or "compressed", the file's path.
// Exit 0: refused, the room still there, the reason on stdout. 1: loaded.
// 2: refused but the model changed. 3: wrong arguments.
// "backup" and a saved file's path instead: makes the auto-save's backup
// of it in "<path>.backups"; exit 0 when made, else 1 with the reason.

#include "model/referencedata.h"
#include "persistence/backuprotation.h"
#include "persistence/jsonpersistence.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 3;

    if (args.at(1) == QLatin1String("backup")) {
        const BackupRotation::Result made =
            BackupRotation::writeRotatingBackup(args.at(2), args.at(2) + QStringLiteral(".backups"), 3);
        std::printf("%s\n", made.error.toUtf8().constData());
        return made.ok ? 0 : 1;
    }

    DataStore store;
    Room room;
    room.name = QStringLiteral("Bestand");
    store.reference().addRoom(room);

    QString error;
    const bool loaded = args.at(1) == QLatin1String("compressed")
                            ? JsonPersistence::loadCompressed(store, args.at(2), error)
                            : JsonPersistence::loadFromFileWithError(store, args.at(2), error);
    std::printf("%s\n", error.toUtf8().constData());
    std::fflush(stdout);
    if (loaded)
        return 1;
    const QList<Room> rooms = store.snapshot().rooms;
    return rooms.size() == 1 && rooms.first().name == QStringLiteral("Bestand") ? 0 : 2;
}
