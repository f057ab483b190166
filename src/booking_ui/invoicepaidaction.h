#pragma once

#include <QString>
#include <QStringList>

class DataStore;
class InvoiceAccount;
class QWidget;

// The paid state of an invoice as both booking windows change it from
// their correspondence lists: which actions an invoice offers and what
// each one does. The actions are "paid", "unpaid" and "change_date".
namespace InvoicePaidAction {

// "paid" for an open or partly paid invoice, "unpaid" and "change_date"
// for a paid one, nothing for a cancelled one.
QStringList offered(const InvoiceAccount &account);

// Runs the action on the stored invoice. "paid" and "change_date" ask the
// paid date (the invoice's own, else today) and settle the invoice with its
// payment method kept; a refusal is shown on `parent`. False when nothing
// changed.
bool run(QWidget *parent, DataStore &store, int invoiceId, const QString &action);

} // namespace InvoicePaidAction
