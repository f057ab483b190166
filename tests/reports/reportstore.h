#pragma once

#include "fixtures/stays.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/referencedata.h"

// A small house for the report tests: rooms by name, stays with a price
// of so many euros a night.
struct ReportStore {
    DataStore store;

    int room(const QString &name, bool active = true)
    {
        Room room;
        room.name = name;
        room.is_active = active;
        return store.reference().addRoom(room);
    }

    Booking stay(int roomId, const QDate &arrival, const QDate &departure, double perNight = 100.0, int adults = 1,
                 int children = 0, BookingStatus status = BookingStatus::Confirmed)
    {
        Booking booking = Fixtures::stay(roomId, arrival, departure, status);
        booking.price_per_night = qint64(perNight * 100);
        booking.city_tax_per_night = 0;
        booking.adults = adults;
        booking.children = children;
        store.bookingService().addBooking(booking);
        return booking;
    }
};
