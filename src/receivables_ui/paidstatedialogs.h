#pragma once

#include <QDate>

class DataStore;
class QWidget;

// The two small questions of the paid state: the paid date, and the paid
// date with the payment method. Each dialog lives for one call.
struct PaidDateAndMethod {
    QDate date;               // null: cancelled
    int paymentMethodId = 0;  // 0: none chosen
};

// The chosen date, or a null date when cancelled. An invalid initial date
// starts at today.
QDate askInvoicePaidDate(QWidget *parent, const QDate &initial);
// Offers the active payment methods of the store (none without one).
PaidDateAndMethod askInvoicePaidDateAndMethod(QWidget *parent, const DataStore *store,
                                              const QDate &initial);
