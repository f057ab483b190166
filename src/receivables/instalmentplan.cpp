/*
 * Divides an invoice total into instalments and dates them month by month; build() takes its
 * amounts from split() and makes one entry for each.
 */
#include "receivables/instalmentplan.h"

#include "foundation/money.h"
#include "model/documents.h"

namespace InstalmentPlan {

QList<qint64> split(qint64 totalCents, int count)
{
    QList<qint64> amounts;
    if (count < 1)
        return amounts;
    // 100 cents over 3 give 33, 33 and 34.
    qint64 regular = Money::roundCents(double(totalCents) / count);
    // 7 cents over 10 round to 1 each, and nine of those exceed the total; the division gives 0
    // instead, and the last instalment carries all 7.
    if (totalCents - (count - 1) * regular < 0)
        regular = totalCents / count;
    for (int i = 0; i < count - 1; ++i)
        amounts.append(regular);
    amounts.append(totalCents - (count - 1) * regular);
    return amounts;
}

PaymentPlan build(const Invoice &invoice, int count, const QDate &today)
{
    PaymentPlan plan;
    plan.name = QStringLiteral("%1-Raten-Zahlung").arg(count);
    plan.total_installments = count;
    const QDate first = invoice.due_date.isValid() ? invoice.due_date.date() : today;
    // A count below 1 gives no amounts, hence a plan without entries.
    const QList<qint64> amounts = split(invoice.total_amount, count);
    for (int i = 0; i < amounts.size(); ++i) {
        PaymentPlanEntry entry;
        // Counted from the first date each time, so 31 January gives the
        // end of February and then 31 March again.
        entry.due_date = first.addMonths(i);
        entry.amount_cents = amounts.at(i);
        plan.entries.append(entry);
    }
    return plan;
}

} // namespace InstalmentPlan
