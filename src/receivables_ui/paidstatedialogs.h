#pragma once

#include <QDate>

class QWidget;

// Asks the paid date of an invoice; the dialog lives for one call.
// The chosen date, or a null date when cancelled. An invalid initial date
// starts at today.
QDate askInvoicePaidDate(QWidget *parent, const QDate &initial);
