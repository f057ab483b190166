#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class DataStore;

// The cash taken and paid out in a date range as the cash book lists, sums
// and exports it: the booking payments and the invoice payments made with
// a cash method, each payment once.
namespace CashBook {

// A method text (name or abbreviation) that stands for cash: "Bar",
// "Barzahlung", "Bargeld", "Kasse", "Cash", upper or lower case.
bool isCashMethod(const QString &method);

struct Row {
    int paymentId = 0;    // a booking payment's id; 0 for an invoice payment
    QString key;          // tells every row apart, of either kind
    bool expense = false; // amount below zero
    qint64 amountCents = 0;
    QStringList cells;    // the seven column texts
};

struct Result {
    QList<Row> rows;
    qint64 incomeCents = 0;
    qint64 expenseCents = 0; // summed as a positive amount
    qint64 balanceCents() const { return incomeCents - expenseCents; }
};

QStringList headers();
// Payments from the first day's start to the end of the last day, both
// days included, in the model's order.
Result compute(const DataStore &store, const QDate &from, const QDate &to);

// Semicolon-separated, quoted where needed and guarded against formulas.
QByteArray csv(const QList<Row> &rows);

} // namespace CashBook
