#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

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
    double vat_rate = 0.0;
    QString category = QStringLiteral("extra");

    double unitPrice() const;
    void setUnitPrice(double euros);
    double discountAmount() const;
    void setDiscountAmount(double euros);

    // unit price x quantity (x nights for a per-night unit) minus the
    // discount, never below 0.
    qint64 totalPriceCents() const;
    double totalPrice() const;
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

bool operator==(const Payment &a, const Payment &b);
bool operator!=(const Payment &a, const Payment &b);
bool operator==(const Service &a, const Service &b);
bool operator!=(const Service &a, const Service &b);
bool operator==(const Correspondence &a, const Correspondence &b);
bool operator!=(const Correspondence &a, const Correspondence &b);
