#pragma once

#include "model/bookingstatus.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

// One stay. Money fields are cents; field names match the data file.
struct Booking {
    int id = 0;
    int room_id = 0;
    int guest_id = 0;
    QDateTime start_date;
    QDateTime end_date;
    BookingStatus status = BookingStatus::Confirmed;
    int adults = 1;
    int children = 0;
    qint64 price_per_night = 0; // per unit of price_unit, despite the name
    QString price_unit = QStringLiteral("pro Nacht");
    QString currency_code = QStringLiteral("EUR");
    double child_discount_rate = 0.0;
    int agent_id = 0;
    double commission_rate = 0.0;
    qint64 city_tax_per_night = 0; // per person and night
    double vat_rate = 0.0;
    int group_id = 0;
    int package_id = 0;
    QString notes;
    QTime check_in_time;
    QTime check_out_time;
    int label_id = 0;
    QDateTime created_at;
    QDateTime updated_at;
    QString portal_access_code; // not kept in the data file

    double pricePerNight() const;
    void setPricePerNight(double euros);
    double cityTaxPerNight() const;
    void setCityTaxPerNight(double euros);

    // Calendar days between the date parts of start and end; may be 0 or
    // negative, 0 when either date is invalid.
    int nights() const;
    bool hasCustomTimes() const;

    // Price of the whole stay including city tax.
    // The stay's price without the booking's own city tax.
    qint64 stayPriceCents() const;
    // The stay's price with the booking's own city tax per night.
    qint64 totalPriceCents() const;
    double totalPrice() const;

    // The price units the editors offer, in list order. The price rule
    // reads words inside the text, so other texts work as well.
    static QStringList priceUnits();
};

bool operator==(const Booking &a, const Booking &b);
bool operator!=(const Booking &a, const Booking &b);
