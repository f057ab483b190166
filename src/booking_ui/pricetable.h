#pragma once

#include <QStringList>

struct Booking;
class DataStore;
class QComboBox;
class QSpinBox;
class QTableView;
class QTableWidget;
class QWidget;

// The editable price table of a stay and its extras, the same in the
// booking dialog and the booking window.
namespace PriceTable {

enum Column { From = 0, To, Amount, Discount, Unit, Description };

QStringList headers();
// The look and edit triggers of a price table, for a view with its model set.
void setUp(QTableView *table);
QTableWidget *create(QWidget *parent);
// The VAT rate of a new extra service of `booking`, preset to the house's
// rate for extras.
QComboBox *extraVatCombo(const DataStore &store, const Booking &booking, QWidget *parent);
// Keeps the quantity of a new extra service at the one its unit proposes
// for `booking` (the persons for a "/Person" unit) until the user sets one.
void proposeQuantity(QComboBox *unit, QSpinBox *quantity, const Booking &booking);

} // namespace PriceTable
