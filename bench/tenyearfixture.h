#pragma once

// The ten-year fixture of the benchmarks: a 100-room house with 50,000
// guests, 110,000 stays and 100,000 invoices from 2015 on.

#include "model/datastore.h"
#include "model/bookingservice.h"
#include "model/referencedata.h"
#include "persistence/jsonpersistence.h"

namespace BenchFixture {

inline void buildTenYearModel(DataStore &store)
{
    const QDate firstDay(2015, 1, 1);
    RoomType roomType;
    roomType.name = QStringLiteral("Doppelzimmer");
    roomType.base_capacity = 2;
    roomType.max_capacity = 3;
    roomType.base_price = 8900;
    const int roomTypeId = store.reference().addRoomType(roomType);

    QList<int> roomIds;
    for (int i = 0; i < 100; ++i) {
        Room room;
        room.name = QStringLiteral("Zimmer %1").arg(101 + i);
        room.room_type_id = roomTypeId;
        room.floor = QString::number(i / 20);
        room.building = QStringLiteral("Haupthaus");
        roomIds << store.reference().addRoom(room);
    }

    // Guests and invoices are handed over as a whole through a commit: adding
    // them one by one writes an audit entry each, and the audit file is
    // rewritten per entry, which would time the audit log, not the data file.
    ModelData extra = JsonPersistence::snapshot(store);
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
        bookingIds << store.bookingService().addBooking(booking);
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

} // namespace BenchFixture
