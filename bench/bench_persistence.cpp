// Timing of the data-file writer and reader on a large model: ten years of
// a 100-room house. Prints the file size, our save and load, and the bare
// QJsonDocument work on the same document for comparison.

#include "persistence/jsonpersistence.h"

#include "model/datastore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void buildModel(DataStore &store)
{
    const QDate firstDay(2015, 1, 1);
    RoomType roomType;
    roomType.name = QStringLiteral("Doppelzimmer");
    roomType.base_capacity = 2;
    roomType.max_capacity = 3;
    roomType.base_price = 8900;
    const int roomTypeId = store.addRoomType(roomType);

    QList<int> roomIds;
    for (int i = 0; i < 100; ++i) {
        Room room;
        room.name = QStringLiteral("Zimmer %1").arg(101 + i);
        room.room_type_id = roomTypeId;
        room.floor = QString::number(i / 20);
        room.building = QStringLiteral("Haupthaus");
        roomIds << store.addRoom(room);
    }

    // Guests and invoices are handed over as a whole through a commit: adding
    // them one by one writes an audit entry each, and the audit file is
    // rewritten per entry, which would time the audit log, not the data file.
    DataFileContent extra = JsonPersistence::snapshot(store);
    int nextId = store.nextId();
    QList<int> guestIds;
    for (int i = 0; i < 50000; ++i) {
        Guest guest;
        guest.id = nextId++;
        guest.first_name = QStringLiteral("Vorname%1").arg(i);
        guest.last_name = QStringLiteral("Nachname%1").arg(i);
        guest.street = QStringLiteral("Musterstraße %1").arg(i % 200);
        guest.zip = QString::number(10000 + i % 89999);
        guest.city = QStringLiteral("Stadt %1").arg(i % 500);
        guest.country = QStringLiteral("DE");
        guest.email = QStringLiteral("gast%1@example.org").arg(i);
        guest.phone = QStringLiteral("+49 30 %1").arg(1000000 + i);
        guest.birthday = QDate(1950 + i % 50, 1 + i % 12, 1 + i % 28);
        guestIds << guest.id;
        extra.guests << guest;
    }
    extra.next_id = nextId;
    JsonPersistence::commit(store, std::move(extra), QString());

    // 110,000 stays of one to five nights, spread over ten years and the rooms.
    QList<int> bookingIds;
    for (int i = 0; i < 110000; ++i) {
        Booking booking;
        booking.room_id = roomIds.at(i % roomIds.size());
        booking.guest_id = guestIds.at(i % guestIds.size());
        const QDate arrival = firstDay.addDays((i / roomIds.size()) * 3 + i % 3);
        booking.start_date = QDateTime(arrival, QTime(15, 0));
        booking.end_date = QDateTime(arrival.addDays(1 + i % 5), QTime(10, 0));
        booking.adults = 1 + i % 3;
        booking.children = i % 2;
        booking.price_per_night = 7900 + (i % 40) * 100;
        booking.city_tax_per_night = 250;
        booking.vat_rate = 7;
        booking.notes = i % 7 == 0 ? QStringLiteral("Spätanreise") : QString();
        bookingIds << store.addBooking(booking);
    }

    extra = JsonPersistence::snapshot(store);
    nextId = store.nextId();
    for (int i = 0; i < 100000; ++i) {
        Invoice invoice;
        invoice.id = nextId++;
        invoice.booking_id = bookingIds.at(i);
        invoice.invoice_number = QStringLiteral("RE-%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        invoice.issue_date = QDateTime(firstDay.addDays(i / 30), QTime(12, 0));
        invoice.due_date = invoice.issue_date.addDays(14);
        invoice.created_at = invoice.issue_date;
        InvoicePosition lodging(QStringLiteral("Übernachtung"), 267.0, 7.0, 3.0);
        InvoicePosition breakfast(QStringLiteral("Frühstück"), 45.0, 19.0, 3.0);
        invoice.positions << lodging << breakfast;
        invoice.total_amount = lodging.total_amount + breakfast.total_amount;
        if (i % 2 == 0) {
            InvoicePayment payment;
            payment.id = 1;
            payment.invoice_number = invoice.invoice_number;
            payment.payment_date = invoice.issue_date.addDays(3);
            payment.amount_cents = invoice.total_amount;
            invoice.payments << payment;
            invoice.paid_amount = invoice.total_amount;
            invoice.is_paid = true;
            invoice.paid_date = payment.payment_date;
        }
        extra.invoices << invoice;
    }
    extra.next_id = nextId;
    JsonPersistence::commit(store, std::move(extra), QString());
}

double seconds(QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("quelmon_data.json"));
    const QString bare = dir.filePath(QStringLiteral("bare.json"));

    QElapsedTimer timer;
    timer.start();
    DataStore store;
    buildModel(store);
    std::printf("model built in %.2f s: %lld bookings, %lld invoices\n", seconds(timer),
                qlonglong(store.bookingCount()), qlonglong(store.invoiceCount()));

    timer.restart();
    if (!JsonPersistence::saveToFile(store, ours)) {
        std::fprintf(stderr, "save failed\n");
        return 1;
    }
    const double ourSave = seconds(timer);
    std::printf("file size: %.1f MB\n", double(QFile(ours).size()) / (1024.0 * 1024.0));

    timer.restart();
    DataStore loaded;
    QString error;
    if (!JsonPersistence::loadFromFileWithError(loaded, ours, error)) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(error));
        return 1;
    }
    const double ourLoad = seconds(timer);

    // The bare toolkit work on the same document: serialise a finished
    // object and write it, then read the bytes and parse them.
    timer.restart();
    const QJsonObject document = JsonPersistence::contentToJson(JsonPersistence::snapshot(store));
    const double build = seconds(timer);
    timer.restart();
    const DataFileContent parsedContent = JsonPersistence::contentFromJson(document);
    const double toRecords = seconds(timer);
    timer.restart();
    {
        QFile file(bare);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(QJsonDocument(document).toJson(QJsonDocument::Indented));
    }
    const double bareWrite = seconds(timer);
    timer.restart();
    {
        QFile file(bare);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const QJsonDocument parsed = QJsonDocument::fromJson(file.readAll());
        if (!parsed.isObject())
            return 1;
    }
    const double bareRead = seconds(timer);

    std::printf("our save:  %.2f s   bare serialize+write: %.2f s   ratio %.2f\n", ourSave, bareWrite,
                ourSave / bareWrite);
    std::printf("our load:  %.2f s   bare read+parse:      %.2f s   ratio %.2f\n", ourLoad, bareRead,
                ourLoad / bareRead);
    std::printf("of which: records to JSON objects %.2f s, JSON objects to records %.2f s\n", build, toRecords);
    std::printf("loaded back: %lld bookings, %lld invoices\n", qlonglong(loaded.bookingCount()),
                qlonglong(loaded.invoiceCount()));
    return 0;
}
