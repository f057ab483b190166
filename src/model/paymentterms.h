#pragma once

#include <QDateTime>

class DataStore;

// When an invoice falls due: its issue date plus the days of the invoice
// setting "payment_due_days" (14 when it was never set).
namespace PaymentTerms {

int dueDays(const DataStore &store);
QDateTime dueDate(const DataStore &store, const QDateTime &issued);

} // namespace PaymentTerms
