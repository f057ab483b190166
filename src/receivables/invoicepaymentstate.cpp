/*
 * Derives an invoice's status, and the colour and text shown for it, from its paid flag and its
 * amounts in cents. Colour and text both go through state(), which asks isPaid() first, so they
 * cannot disagree.
 */
#include "receivables/invoicepaymentstate.h"

#include "documents/currencyformat.h"
#include "foundation/money.h"
#include "model/documents.h"

#include <algorithm>

bool InvoicePaymentState::isPaid(const Invoice &invoice)
{
    if (invoice.is_paid)
        return true;
    return invoice.total_amount > 0 && invoice.paid_amount >= invoice.total_amount - ToleranceCents;
}

InvoicePaymentState::State InvoicePaymentState::state(const Invoice &invoice)
{
    // Must come before the partial test, which a fully paid invoice would pass too. Of 10000
    // cents, 9999 paid is Paid, 2 is PartlyPaid and 1 is still Open.
    if (isPaid(invoice))
        return Paid;
    if (invoice.paid_amount > ToleranceCents)
        return PartlyPaid;
    return Open;
}

qint64 InvoicePaymentState::outstandingCents(const Invoice &invoice)
{
    // The tolerance is not applied here: an invoice that counts as paid can still show a cent
    // outstanding, or more when only its flag says so.
    return std::max<qint64>(0, Money::subtractCents(invoice.total_amount, invoice.paid_amount));
}

double InvoicePaymentState::outstandingAmount(const Invoice &invoice)
{
    return Money::toEuros(outstandingCents(invoice));
}

QColor InvoicePaymentState::color(State state)
{
    switch (state) {
    case Paid: return QColor(129, 199, 132);
    case PartlyPaid: return QColor(255, 193, 7);
    case Open: break;
    }
    return QColor(244, 67, 54);
}

QColor InvoicePaymentState::color(const Invoice &invoice)
{
    return color(state(invoice));
}

QString InvoicePaymentState::text(const Invoice &invoice, const CurrencyFormat &money, const QDate &today)
{
    switch (state(invoice)) {
    case Paid: {
        QDate day = invoice.paid_date.date();
        // An invoice can be paid by its flag or amount and yet carry no payment date.
        if (!day.isValid())
            day = invoice.issue_date.date();
        if (!day.isValid())
            day = today;
        return QStringLiteral("Bezahlt am: %1").arg(day.toString(QStringLiteral("dd.MM.yyyy")));
    }
    case PartlyPaid:
        return QStringLiteral("Teilweise bezahlt (%1)").arg(money.format(invoice.paidAmount()));
    case Open: break;
    }
    return QStringLiteral("Offen");
}

bool InvoicePaymentState::isInvoiceTypeName(const QString &name)
{
    return name == QLatin1String("Rechnung") || name == QLatin1String("Anzahlungsrechnung")
           || name == QLatin1String("Korrekturrechnung");
}
