#pragma once

class QTableWidget;
class QWidget;

// The editable price table of a stay and its extras, the same in the
// booking dialog and the booking window.
namespace PriceTable {

enum Column { From = 0, To, Amount, Discount, Unit, Description };

QTableWidget *create(QWidget *parent);

} // namespace PriceTable
