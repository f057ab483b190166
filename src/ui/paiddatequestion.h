#pragma once

#include <QDate>

class DataStore;
class QWidget;

// The one question "Rechnung als bezahlt markieren" that every window asks
// before it marks an invoice paid: the paid date, and the payment method
// where the window records one. The dialog lives for one call.
namespace PaidDateQuestion {

struct Answer {
    QDate date;           // null when the user cancelled
    int paymentMethodId = 0;
    bool accepted() const { return date.isValid(); }
};

// An invalid initial date starts at today. With a store, the house's payment
// methods are offered too (its default chosen first).
Answer ask(QWidget *parent, const QDate &initial, DataStore *store = nullptr);

} // namespace PaidDateQuestion
