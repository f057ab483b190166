#pragma once

#include <QDate>

class QDateEdit;
class QDoubleSpinBox;
class QSpinBox;
class QWidget;

// The inputs the price dialog and the season form share.
namespace PriceFields {

// 0 to 9999 euros, two decimals, suffix " €".
QDoubleSpinBox *euroSpinBox(QWidget *parent, double euros = 0.0);
// 1 to 365 nights.
QSpinBox *nightsSpinBox(QWidget *parent, int nights = 1);
// "dd.MM.yyyy" with a calendar pop-up; an invalid date leaves the field's own.
QDateEdit *dateEdit(QWidget *parent, const QDate &date);

} // namespace PriceFields
