#pragma once

#include "model/fieldtable.h"

#include <QDate>
#include <QDateTime>
#include <QString>

struct Booking;

// Records hanging off a booking. Field names match the data file, except
// that a cents field whose euro getter has the same name carries the
// suffix "_cents" (C++ allows no member and function of one name); the
// data file still calls it "amount".

struct Payment {
    int id = 0;
    int booking_id = 0;
    QDateTime payment_date;
    qint64 amount_cents = 0; // data file: "amount"
    QString method;
    QString notes;

    double amount() const;
    void setAmount(double euros);
};

// Extra item of a booking, or a global service (booking_id 0).
struct Service {
    int id = 0;
    int booking_id = 0;
    QDate from_date;
    QDate to_date;
    qint64 unit_price = 0; // cents
    QString price_unit;    // only the word "nacht" in it affects the price
    QString description;
    qint64 discount_amount = 0; // cents, off the item's total
    int quantity = 1;
    // Percent. 0 is what older files hold for "the stay's rate", so an own
    // rate of 0 % is kept as a negative number; use the functions below.
    double vat_rate = 0.0;
    QString category = QStringLiteral("extra");

    double unitPrice() const;
    void setUnitPrice(double euros);
    double discountAmount() const;
    void setDiscountAmount(double euros);

    // The units billed: the quantity (at least 1), times the nights for a
    // per-night unit.
    qint64 billedUnits() const;
    // unit price x billedUnits() minus the discount, never below 0.
    qint64 totalPriceCents() const;
    double totalPrice() const;

    // The quantity a new item of this unit starts with: the booking's
    // persons for a "/Person" unit, which the price rule leaves to the
    // quantity; else 1.
    static int proposedQuantity(const QString &priceUnit, const Booking &booking);

    bool hasOwnVatRate() const { return vat_rate != 0.0; }
    void setOwnVatRate(double percent);
    // The rate the item is billed at; one without a rate of its own
    // follows the stay.
    double vatRateFor(double stayRate) const;
};

struct Correspondence {
    int id = 0;
    int booking_id = 0;
    QString type;
    QString subject;
    QString content;
    QDateTime date;
    double amount = 0.0; // euros, not cents
    QString status;
};

template<> struct FieldTable<Payment> {
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &Payment::id),
        Fields::plain("booking_id", &Payment::booking_id),
        Fields::dateTime("payment_date", &Payment::payment_date),
        Fields::money("amount", &Payment::amount_cents),
        Fields::plain("method", &Payment::method),
        Fields::plain("notes", &Payment::notes));
};

// A global service keeps no booking id, so that one goes by hand; an empty
// category reads as "extra".
template<> struct FieldTable<Service> {
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &Service::id),
        Fields::byHand("booking_id", &Service::booking_id),
        Fields::date("from_date", &Service::from_date),
        Fields::date("to_date", &Service::to_date),
        Fields::moneyText("unit_price", &Service::unit_price),
        Fields::plain("price_unit", &Service::price_unit),
        Fields::plain("description", &Service::description),
        Fields::moneyText("discount_amount", &Service::discount_amount),
        Fields::plain("quantity", &Service::quantity),
        Fields::decimalText("vat_rate", &Service::vat_rate),
        Fields::plain("category", &Service::category));
};

template<> struct FieldTable<Correspondence> {
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &Correspondence::id),
        Fields::plain("booking_id", &Correspondence::booking_id),
        Fields::plain("type", &Correspondence::type),
        Fields::plain("subject", &Correspondence::subject),
        Fields::plain("content", &Correspondence::content),
        Fields::dateTime("date", &Correspondence::date),
        Fields::plain("amount", &Correspondence::amount),
        Fields::plain("status", &Correspondence::status));
};
