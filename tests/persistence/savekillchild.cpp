// Saves a mid-sized model again and again until it is killed; driven by
// TestSaveInterruption. Arguments: data-file path, backup folder, first
// marker. Prints "ready" once the model is built and "saved <marker>" after
// each save is in place.

#include "persistence/asyncdatasaver.h"
#include "model/bookingservice.h"
#include "model/referencedata.h"
#include "persistence/jsonpersistence.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;

    DataStore store;
    Room room;
    room.name = QStringLiteral("101");
    const int roomId = store.reference().addRoom(room);
    for (int i = 0; i < 8000; ++i) {
        Booking booking;
        booking.room_id = roomId;
        booking.start_date = QDateTime(QDate(2020, 1, 1).addDays(i * 2), QTime(15, 0));
        booking.end_date = booking.start_date.addDays(1);
        booking.notes = QStringLiteral("Buchung %1").arg(i);
        store.bookingService().addBooking(booking);
    }

    AsyncDataSaver saver;
    AsyncDataSaver::Request request;
    request.targetPath = args.at(1);
    request.withBackup = true;
    request.backupFolder = args.at(2);
    request.backupLimit = 3;

    std::printf("ready\n");
    std::fflush(stdout);
    for (int marker = args.at(3).toInt();; ++marker) {
        store.setSettings(ModelData::BackupSettings, {{QStringLiteral("marker"), marker},
                                 {QStringLiteral("bookings"), store.bookingCount()}});
        saver.save(store, request);
        saver.waitForIdle();
        std::printf("saved %d\n", marker);
        std::fflush(stdout);
    }
}
