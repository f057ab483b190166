#include "model/paymentterms.h"

#include "model/datastore.h"

#include <algorithm>

namespace PaymentTerms {

int dueDays(const DataStore &store)
{
    const QVariant days = store.settings(ModelData::InvoiceSettings).value(QStringLiteral("payment_due_days"), 14);
    // The settings page offers 0 to 90 days; a stored value below 0 would
    // make an invoice due before it is written.
    return std::max(0, days.toInt());
}

QDateTime dueDate(const DataStore &store, const QDateTime &issued)
{
    return issued.addDays(dueDays(store));
}

} // namespace PaymentTerms
