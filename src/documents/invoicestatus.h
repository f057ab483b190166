#pragma once

#include "model/invoiceaccount.h"

#include <QColor>
#include <QDate>
#include <QString>

class CurrencyFormat;

// How every window and list shows an invoice's account: one status text and
// one colour per state.
namespace InvoiceStatus {

// "Bezahlt am: dd.MM.yyyy" (the paid date, else today), "Teilweise bezahlt
// (99,98 €)" in the given money text, "Storniert" or "Offen".
QString text(const InvoiceAccount &account, const CurrencyFormat &money,
             const QDate &today = QDate::currentDate());
QColor color(InvoiceAccount::State state);
inline QColor color(const InvoiceAccount &account) { return color(account.state()); }

// "Rechnung", "Anzahlungsrechnung" or "Korrekturrechnung", exactly: the
// correspondence kinds that are invoices.
bool isInvoiceTypeName(const QString &name);

} // namespace InvoiceStatus
