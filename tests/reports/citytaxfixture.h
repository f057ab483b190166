#pragma once

#include "model/guestservice.h"
#include "model/referencedata.h"

#include "reportstore.h"

#include <QVariantMap>

// A house in a city that charges 2.00 a person and night, city tax
// switched on, and the 2025 stays of the city-tax report: 10.-13.03. for
// 300.00 at 7 % and 30.01.-02.02. for 357.00 at 19 %, two adults with two
// booking guests each.
struct CityTaxHouse : ReportStore {
    int room = 0;

    CityTaxHouse()
    {
        room = roomIn(QStringLiteral("Ostrel"));
        CityTaxConfig rule;
        rule.city_name = QStringLiteral("Ostrel");
        rule.amount = 2.0;
        rule.amount_type = QStringLiteral("fixed");
        rule.vat_applicable = false;
        store.reference().saveCityTaxConfig(rule);
        enable(true);
    }

    void enable(bool on) { store.setSettings(ModelData::TaxSettings, {{QStringLiteral("city_tax_enabled"), on}}); }

    // A room of a property in that city (none: a property without city).
    int roomIn(const QString &city)
    {
        Property property;
        property.name = QStringLiteral("Haus %1").arg(city);
        property.city = city;
        Room r;
        r.name = QStringLiteral("Zimmer %1").arg(store.roomCount() + 1);
        r.property_id = store.reference().addProperty(property);
        return store.reference().addRoom(r);
    }

    Booking taxedStay(int roomId, const QDate &arrival, const QDate &departure, double perNight, double vatRate,
                      BookingStatus status = BookingStatus::Confirmed, int bookingGuests = 2)
    {
        Booking booking = Fixtures::stay(roomId, arrival, departure, status);
        booking.price_per_night = qint64(perNight * 100);
        booking.city_tax_per_night = 0;
        booking.adults = 2;
        booking.vat_rate = vatRate;
        const int id = store.bookingService().addBooking(booking);
        for (int i = 0; i < bookingGuests; ++i) {
            BookingGuest entry;
            entry.booking_id = id;
            store.guestService().addBookingGuest(entry);
        }
        booking.id = id;
        return booking;
    }

    void loadFixture()
    {
        taxedStay(room, QDate(2025, 3, 10), QDate(2025, 3, 13), 100.0, 7.0);
        taxedStay(room, QDate(2025, 1, 30), QDate(2025, 2, 2), 119.0, 19.0);
    }
};
