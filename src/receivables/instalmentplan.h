#pragma once

#include "model/paymentplan.h"

#include <QDate>
#include <QList>
#include <QtGlobal>

struct Invoice;

// Spreads an invoice's total over monthly instalments, in whole cents.
namespace InstalmentPlan {

// `count` amounts that add up to the total, none negative: each the total
// divided by the count and rounded, the last taking the difference; where
// that would leave the last below zero, each is rounded down instead.
QList<qint64> split(qint64 totalCents, int count);

// A plan named "<count>-Raten-Zahlung", due monthly from the invoice's due
// date (today when it has none); a day missing in a month falls on its
// last day.
PaymentPlan build(const Invoice &invoice, int count, const QDate &today = QDate::currentDate());

} // namespace InstalmentPlan
