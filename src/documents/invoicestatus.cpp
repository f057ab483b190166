/*
 * Maps the state of an invoice's account to a translated text and a colour, and recognises the
 * names of the invoice kinds.
 */
#include "documents/invoicestatus.h"

#include "documents/currencyformat.h"

#include <QCoreApplication>

namespace InvoiceStatus {

namespace {
// Free functions have no QObject context, so the translation context is named here; renaming it
// would detach existing translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("InvoiceStatus", text);
}
} // namespace

QString text(const InvoiceAccount &account, const CurrencyFormat &money, const QDate &today)
{
    switch (account.state()) {
    case InvoiceAccount::State::Paid: {
        // An account can be paid without a valid paid date; today then fills the text.
        const QDate day = account.paidDate().isValid() ? account.paidDate() : today;
        return tr("Bezahlt am: %1").arg(day.toString(QStringLiteral("dd.MM.yyyy")));
    }
    case InvoiceAccount::State::PartlyPaid:
        return tr("Teilweise bezahlt (%1)").arg(money.format(account.paidAmount()));
    case InvoiceAccount::State::Cancelled:
        return tr("Storniert");
    case InvoiceAccount::State::Open:
        // Open leaves the switch and shares the final return, which also catches a value outside
        // the enum.
        break;
    }
    return tr("Offen");
}

QColor color(InvoiceAccount::State state)
{
    switch (state) {
    case InvoiceAccount::State::Paid: return QColor(129, 199, 132);
    case InvoiceAccount::State::PartlyPaid: return QColor(255, 193, 7);
    case InvoiceAccount::State::Cancelled: return QColor(158, 158, 158);
    case InvoiceAccount::State::Open: break;
    }
    return QColor(244, 67, 54);
}

bool isInvoiceTypeName(const QString &name)
{
    // The comparison is case-sensitive and uses the untranslated German names.
    return name == QLatin1String("Rechnung") || name == QLatin1String("Anzahlungsrechnung")
           || name == QLatin1String("Korrekturrechnung");
}

} // namespace InvoiceStatus
