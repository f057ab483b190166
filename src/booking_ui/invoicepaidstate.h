#pragma once

#include <QColor>
#include <QDate>
#include <QString>

class CurrencyFormat;
struct Invoice;
class QWidget;

// How the booking windows show and ask for the paid state of an invoice.
namespace InvoicePaidState {

// The paid flag, or a positive total paid up to the last cent.
bool isPaid(const Invoice &invoice);
// "Bezahlt am: …", "Teilweise bezahlt (… €)" or "Offen", in the house's
// money text.
QString text(const Invoice &invoice, const CurrencyFormat &money);
QColor color(const Invoice &invoice);
// The "Zahlungsstatus" question; an invalid date when cancelled.
QDate askPaidDate(QWidget *parent, const QDate &initial);
// "Rechnung", "Anzahlungsrechnung" and "Korrekturrechnung".
bool isInvoiceTypeName(const QString &kind);

} // namespace InvoicePaidState
