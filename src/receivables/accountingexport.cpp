#include "receivables/accountingexport.h"

#include "foundation/atomicfile.h"
#include "foundation/csv.h"
#include "foundation/money.h"
#include "model/datastore.h"

#include <QHash>

namespace {

// The account of a settings key; a value that is no number gives 0.
int account(const QVariantMap &settings, const char *key, int fallback)
{
    const auto it = settings.constFind(QLatin1String(key));
    return it == settings.constEnd() ? fallback : it->toString().trimmed().toInt();
}

// A plain number with a decimal comma and no sign: the side column says
// which way the money went.
QString amountText(qint64 cents)
{
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return QString::number(Money::toEuros(magnitude), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Text cells are guarded against spreadsheet formulas; amounts, sides,
// accounts and dates are numbers or fixed words and are written as they are.
QStringList record(qint64 cents, const QString &side, const QString &currency, const QString &account,
                   const QString &contra, const QString &date, const QString &voucher, const QString &text)
{
    return {amountText(cents), side, currency, account, contra, date, Csv::guardFormula(voucher),
            Csv::guardFormula(text)};
}

QString dateText(const QDateTime &when, const QDate &today)
{
    const QDate day = when.isValid() ? when.date() : today;
    return day.toString(QStringLiteral("ddMMyyyy"));
}

} // namespace

namespace AccountingExport {

QByteArray csvData(const DataStore &store)
{
    // One consistent view of the model, taken under its read lock.
    const ModelData data = store.snapshot();
    const QVariantMap &settings = data.group(ModelData::AccountingExportSettings);
    const QString revenue = QString::number(account(settings, "revenue_account", 8400));
    const QString receivable = QString::number(account(settings, "receivable_account", 1400));
    const QString bank = QString::number(account(settings, "bank_account", 1200));
    const QString euro = QStringLiteral("EUR");
    const QString credit = QStringLiteral("H");
    const QString debit = QStringLiteral("S");
    const QDate today = QDate::currentDate();

    QHash<int, QString> methodNames;
    for (const PaymentMethod &method : data.payment_methods)
        methodNames.insert(method.id, method.name);

    Csv::Writer writer(QLatin1Char(';'), false, false);
    writer.addRecord({QStringLiteral("Umsatz"), QStringLiteral("Soll/Haben"), QStringLiteral("WKZ"),
                      QStringLiteral("Konto"), QStringLiteral("Gegenkonto"), QStringLiteral("Belegdatum"),
                      QStringLiteral("Belegfeld1"), QStringLiteral("Buchungstext")});

    for (const Invoice &invoice : data.invoices) {
        // A cancelled invoice earned nothing; money received on it still
        // came in and is booked below.
        // A credit note (a negative total) is booked the other way round.
        if (invoice.total_amount != 0 && !invoice.storno_date.isValid()) {
            writer.addRecord(record(invoice.total_amount, invoice.total_amount > 0 ? credit : debit, euro, revenue,
                                    receivable, dateText(invoice.issue_date, today), invoice.invoice_number,
                                    QStringLiteral("Rechnung ") + invoice.invoice_number));
        }
        for (const InvoicePayment &payment : invoice.payments) {
            if (payment.amount_cents == 0)
                continue;
            const QString method = methodNames.value(payment.payment_method_id);
            writer.addRecord(record(payment.amount_cents, payment.amount_cents > 0 ? debit : credit, euro, bank,
                                    receivable, dateText(payment.payment_date, today), invoice.invoice_number,
                                    method.isEmpty() ? QStringLiteral("Zahlung") : method));
        }
    }

    // A refund (a negative payment) goes out of the bank: the other side.
    for (const Payment &payment : data.payments) {
        if (payment.amount_cents == 0)
            continue;
        writer.addRecord(record(payment.amount_cents, payment.amount_cents > 0 ? debit : credit, euro, bank,
                                receivable, dateText(payment.payment_date, today), QStringLiteral("Zahlung"),
                                payment.method));
    }
    return writer.data();
}

bool exportToCsv(const DataStore *store, const QString &path, QString *error)
{
    if (!store) {
        if (error)
            *error = QStringLiteral("Kein Datenspeicher");
        return false;
    }
    return AtomicFile::write(path, csvData(*store), error);
}

} // namespace AccountingExport
