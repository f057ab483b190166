#pragma once

#include "model/fieldtable.h"

#include "model/bookingstatus.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

// Nights in a row at one price, counted from the stay's first night on.
struct NightRun {
    int nights = 0;
    qint64 cents = 0;

    bool operator==(const NightRun &other) const { return nights == other.nights && cents == other.cents; }
};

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
    QString portal_access_code; // kept, so the guest portal still finds the booking
    // The nights' prices of a stay whose nights cost not all the same (over
    // a change of season), as runs from the first night: "3x105.00 2x140.00".
    // Empty when every night costs price_per_night; with runs,
    // price_per_night holds their mean for readers that know no runs.
    QString night_prices;

    double pricePerNight() const;
    // Every night at this price: clears night_prices.
    void setPricePerNight(double euros);
    double cityTaxPerNight() const;
    void setCityTaxPerNight(double euros);

    // No price yet (a stay drawn on the calendar, an older file): every
    // window and document then prices it at its rates.
    bool isUnpriced() const { return price_per_night <= 0 && night_prices.isEmpty(); }

    // The runs of night_prices; empty when there are none or the text is
    // unreadable (then every night costs price_per_night).
    QList<NightRun> nightRuns() const;
    // Prices the nights by the runs: one price (or none) leaves no runs and
    // sets price_per_night; several keep the runs and their mean.
    void setNightRuns(const QList<NightRun> &runs);
    // The price of the night `night` (0 = the first), before persons.
    qint64 nightCents(int night) const;
    // The share of the stay's price that `count` nights from `first` on
    // carry: their prices over the prices of all nights, or their number
    // over the number of nights where all cost the same.
    double shareOfNights(int first, int count) const;

    // The stay's lines on a document: one per run of nights at one price
    // (one line for a stay of one price), each with its days, nights, the
    // price of one of its nights and its share of `totalCents`; the shares
    // add up to `totalCents`.
    struct StayPart {
        QDate from;
        QDate to;
        int nights = 0;
        qint64 nightCents = 0;
        qint64 cents = 0;
    };
    QList<StayPart> stayParts(qint64 totalCents) const;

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

// The SQLite table keeps its own column order; the REST form writes the
// status by its display name and leaves the portal access code out. A
// REST body is read in its own order, agent and commission included; an
// item of a bulk operation takes only the members named for bulk. The
// OpenAPI document shows a part of the body members. The guest portal
// leaves the notes out: they are the house's own remarks about the stay,
// not the guest's. The booking CSV,
// the report tables and the documents add columns of their own (names,
// nights, totals) between the members they place here.
template<> struct FieldTable<Booking> {
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &Booking::id)
            .sqlite(1)
            .rest("id")
            .csv(1, "Buchungs-ID")
            .report(1, "ID")
            .listReport(1, "ID")
            .revenueReport(1, "Booking ID")
            .listDocument(1, "ID")
            .revenueDocument(1, "Buchung")
            .jsonImport("id")
            .portal("booking_id"),
        Fields::plain("room_id", &Booking::room_id)
            .sqlite(2)
            .restWritable(1, "room_id")
            .bulk("room_id")
            .inputSchema(InputSchema::Required)
            .jsonImport("room_id"),
        Fields::plain("guest_id", &Booking::guest_id)
            .sqlite(3)
            .restWritable(2, "guest_id")
            .bulk("guest_id")
            .inputSchema(InputSchema::Required)
            .jsonImport("guest_id"),
        Fields::dateTime("start_date", &Booking::start_date)
            .sqlite(4)
            .restWritable(3, "start_date")
            .bulk("start_date")
            .inputSchema(InputSchema::Required)
            .csv(4, "Anreise")
            .listReport(4, "Arrival")
            .listDocument(4, "Ankunft")
            .jsonImport("start_date")
            .portal("arrival"),
        Fields::dateTime("end_date", &Booking::end_date)
            .sqlite(5)
            .restWritable(4, "end_date")
            .bulk("end_date")
            .inputSchema(InputSchema::Required)
            .csv(5, "Abreise")
            .listReport(5, "Departure")
            .listDocument(5, "Abreise")
            .jsonImport("end_date")
            .portal("departure"),
        Fields::statusKey("status", &Booking::status)
            .sqlite(6)
            .restWritable(5, "status")
            .bulk("status")
            .inputSchema(InputSchema::Change)
            .csv(11, "Status")
            .report(9, "Status")
            .listReport(6, "Status")
            .listDocument(6, "Status")
            .portal("status"),
        Fields::plain("adults", &Booking::adults)
            .sqlite(7)
            .restWritable(6, "adults")
            .bulk("adults")
            .inputSchema(InputSchema::Change)
            .csv(7, "Erwachsene")
            .portal("adults"),
        Fields::plain("children", &Booking::children)
            .sqlite(8)
            .restWritable(7, "children")
            .bulk("children")
            .inputSchema(InputSchema::Change)
            .csv(8, "Kinder")
            .portal("children"),
        Fields::moneyText("price_per_night", &Booking::price_per_night)
            .sqlite(9)
            .restWritable(8, "price_per_night")
            .bulk("price_per_night")
            .inputSchema(InputSchema::Change)
            .csv(9, "Preis/Nacht")
            .report(10, "Price/Night")
            .listReport(7, "Price/Night")
            .portal("price.per_night"),
        Fields::plain("price_unit", &Booking::price_unit).sqlite(10), // an empty one reads as "pro Nacht"
        Fields::textOrDefault("currency_code", &Booking::currency_code)
            .sqlite(20)
            .restWritable(10, "currency_code")
            .report(12, "Currency")
            .jsonImport("currency_code")
            .portal("price.currency"),
        Fields::plain("child_discount_rate", &Booking::child_discount_rate).sqlite(19),
        Fields::plain("agent_id", &Booking::agent_id).sqlite(16).restBody(14, "agent_id"),
        Fields::plain("commission_rate", &Booking::commission_rate).sqlite(17).restBody(15, "commission_rate"),
        Fields::money("city_tax_per_night", &Booking::city_tax_per_night).sqlite(18),
        Fields::decimalText("vat_rate", &Booking::vat_rate).sqlite(11),
        Fields::plain("group_id", &Booking::group_id)
            .sqlite(12)
            .restWritable(11, "group_id")
            .inputSchema(InputSchema::Create),
        Fields::plain("package_id", &Booking::package_id)
            .sqlite(13)
            .restWritable(12, "package_id")
            .inputSchema(InputSchema::Create),
        Fields::plain("notes", &Booking::notes)
            .sqlite(15)
            .restWritable(9, "notes")
            .bulk("notes")
            .inputSchema(InputSchema::Change)
            .report(13, "Notes")
            .jsonImport("notes"),
        Fields::timeIfSet("check_in_time", &Booking::check_in_time).sqlite(21),
        Fields::timeIfSet("check_out_time", &Booking::check_out_time).sqlite(22),
        Fields::plain("label_id", &Booking::label_id)
            .sqlite(14)
            .restWritable(13, "label_id")
            .inputSchema(InputSchema::Create),
        Fields::dateTimeIfSet("created_at", &Booking::created_at).sqlite(23).rest("created_at").report(14, "Created"),
        Fields::dateTimeIfSet("updated_at", &Booking::updated_at).sqlite(24).rest("updated_at"),
        Fields::plain("portal_access_code", &Booking::portal_access_code).sqlite(25),
        Fields::textIfSet("night_prices", &Booking::night_prices));
};
