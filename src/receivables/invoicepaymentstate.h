#pragma once

#include <QColor>
#include <QDate>
#include <QString>
#include <QtGlobal>

class CurrencyFormat;
struct Invoice;

// The one rule that says whether an invoice is paid, partly paid or open,
// with its status text and colour. Judged in whole cents: one cent short
// of the total still counts as paid, one cent paid does not count yet.
class InvoicePaymentState
{
public:
    enum State { Open, PartlyPaid, Paid };

    static constexpr qint64 ToleranceCents = 1;

    // The paid flag, or a positive total that the paid amount reaches to
    // within a cent. A total of 0 or less is paid only by its flag.
    static bool isPaid(const Invoice &invoice);
    static State state(const Invoice &invoice);

    // Total minus paid, never below 0.
    static qint64 outstandingCents(const Invoice &invoice);
    static double outstandingAmount(const Invoice &invoice);

    static QColor color(const Invoice &invoice);
    static QColor color(State state);
    // "Bezahlt am: dd.MM.yyyy" (paid date, else issue date, else today),
    // "Teilweise bezahlt (99,98 €)" (in the given money text) or "Offen".
    static QString text(const Invoice &invoice, const CurrencyFormat &money,
                        const QDate &today = QDate::currentDate());

    // "Rechnung", "Anzahlungsrechnung" or "Korrekturrechnung", exactly.
    static bool isInvoiceTypeName(const QString &name);
};
