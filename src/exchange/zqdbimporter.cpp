/*
 * Reads invoice states and payments from an older SQLite file into a Result and takes them over
 * into the program's own invoices. run opens the file, readInvoices and then readPayments fill the
 * hashes, and a refusal, a cancel or a lack of memory discards everything read. Merging needs no
 * file any more: firstTakers decides which invoice receives each legacy invoice, then mergeOne
 * copies what differs. The legacy key ties it all together, linking a state, its printed number
 * and its payments.
 */
#include "exchange/zqdbimporter.h"

#include "exchange/legacyfile.h"
#include "foundation/money.h"
#include "model/loadlimits.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <new>

using namespace LegacyFile;

namespace {

// Candidates are tried in the order given, so a table with both RE_NUMBER and nr uses RE_NUMBER as
// the key.
const QStringList kKeyColumns = {QStringLiteral("RE_NUMBER"), QStringLiteral("rnr"), QStringLiteral("inv_num"),
                                 QStringLiteral("rechnungsnummer"), QStringLiteral("nr")};
const QStringList kTotalColumns = {QStringLiteral("RE_GESAMT"), QStringLiteral("summe"), QStringLiteral("total"),
                                   QStringLiteral("amount")};
const QStringList kStornoColumns = {QStringLiteral("RE_STORNO_DATE"), QStringLiteral("storno_date")};

// Reads only the columns it needs: of each candidate group the first one
// the table has (compared without case). `index` gets each group's place in
// the result, -1 for an absent group. Names go into the statement only
// when they are plain identifiers.
bool selectColumns(const QSqlDatabase &db, QSqlQuery &query, const QString &table, const QList<QStringList> &groups,
                   QList<int> &index)
{
    // Identifiers cannot be bound as SQL parameters, so the name becomes part of the statement
    // text and has to be checked first.
    if (!isSafeTableName(table))
        return false;
    QStringList present;
    {
        QSqlQuery pragma(db);
        if (!pragma.exec(QStringLiteral("PRAGMA table_info([%1])").arg(table)))
            return false;
        // Field 1 of a table_info row is the column's name.
        while (pragma.next())
            present << pragma.value(1).toString();
    }
    QStringList selected;
    index.clear();
    for (const QStringList &group : groups) {
        int found = -1;
        for (const QString &candidate : group) {
            for (const QString &column : std::as_const(present)) {
                if (column.compare(candidate, Qt::CaseInsensitive) == 0 && isSafeTableName(column)) {
                    // Taken before the append, so it is the column's position in the SELECT. If a
                    // table has only nr and summe of the invoice columns, index starts 0, 1 and
                    // every later group gets -1.
                    found = int(selected.size());
                    selected << QStringLiteral("[%1]").arg(column);
                    break;
                }
            }
            if (found >= 0)
                break;
        }
        index << found;
    }
    if (selected.isEmpty())
        return false;
    // Rows are visited once from front to back, so those already passed need not be kept.
    query.setForwardOnly(true);
    return query.exec(QStringLiteral("SELECT %1 FROM [%2]").arg(selected.join(QLatin1Char(',')), table));
}

// An absent column gives an invalid QVariant, which toString turns into an empty string and toBool
// into false, so callers need no check of their own.
QVariant at(const QSqlQuery &query, int index)
{
    return index >= 0 ? query.value(index) : QVariant();
}

// The callers count rows from 1, so the flag is looked at in rows 1024, 2048 and so on. A shorter
// table is read to its end, and run checks the flag once more afterwards.
bool stopRequested(const std::atomic_bool *cancelled, int row)
{
    return cancelled && (row & 1023) == 0 && cancelled->load();
}

void readInvoices(const QSqlDatabase &db, ZqdbImporter::Result &result, ReadBound &bound,
                  const std::atomic_bool *cancelled)
{
    const QString table = findTable(db, invoiceTables());
    if (table.isEmpty())
        return;
    QSqlQuery query(db);
    QList<int> c;
    if (!selectColumns(db, query, table,
                       {kKeyColumns, kTotalColumns, {QStringLiteral("RE_STATUS")}, {QStringLiteral("paid_complete")},
                        {QStringLiteral("invoicePartialPayment")}, kStornoColumns,
                        {QStringLiteral("printed_invoice_number_with_format")},
                        {QStringLiteral("printed_invoice_number")}, {QStringLiteral("printed_invoice_number_format")}},
                       c)) {
        bound.finished(query); // a statement that failed, not a missing table
        return;
    }
    const int key = c[0], total = c[1], status = c[2], paidComplete = c[3], partial = c[4], storno = c[5],
              formatted = c[6], counter = c[7], format = c[8];
    if (key < 0)
        return; // rows without a key are skipped, so all of them are
    QSet<QString> ambiguous;
    int row = 0;
    while (query.next()) {
        if (stopRequested(cancelled, ++row))
            return;
        if (!bound.take(query.record()))
            return;
        ZqdbImporter::InvoiceState state;
        state.number = at(query, key).toString();
        if (state.number.isEmpty())
            continue;
        state.total = variantToDouble(at(query, total), 0.0);
        state.status = variantToInt(at(query, status), 0);
        state.paidComplete = at(query, paidComplete).toBool();
        state.partialPayment = at(query, partial).toBool();
        state.stornoDate = variantToDateTime(at(query, storno));

        // The finished text is preferred, then counter and pattern together, and last the key
        // itself, so every invoice kept has some printed number to be found by.
        QString printed = at(query, formatted).toString();
        if (printed.isEmpty()) {
            const int n = variantToInt(at(query, counter), 0);
            const QString pattern = at(query, format).toString();
            if (n > 0 && !pattern.isEmpty())
                printed = formatNumber(pattern, n);
        }
        if (printed.isEmpty())
            printed = state.number;

        // Copied out first, because the state is moved into the hash on the next line and the key
        // is still needed below. A later row with the same key replaces the earlier state.
        const QString stateKey = state.number;
        result.invoicesByKey.insert(stateKey, std::move(state));
        // The set remembers numbers already given up. If A, B and C all print 17, B removes A's
        // entry and C stops here; without the set C would be entered as the only owner of 17.
        if (ambiguous.contains(printed))
            continue;
        const auto existing = result.keysByPrintedNumber.constFind(printed);
        // Only a different key is a conflict; the same key read twice still stands for one
        // invoice.
        if (existing != result.keysByPrintedNumber.constEnd() && existing.value() != stateKey) {
            // Two legacy invoices print the same number: neither can be
            // told apart by it.
            ambiguous.insert(printed);
            result.keysByPrintedNumber.remove(printed);
            continue;
        }
        result.keysByPrintedNumber.insert(printed, stateKey);
    }
    bound.finished(query);
}

// Groups the payments by the legacy key of their invoice. Whether that invoice was read is not
// checked: mergeOne looks up only keys it found in invoicesByKey, so other groups are ignored. A
// file without this table simply yields no payments.
void readPayments(const QSqlDatabase &db, ZqdbImporter::Result &result, ReadBound &bound,
                  const std::atomic_bool *cancelled)
{
    const QString table = findTable(db, {QStringLiteral("b_rechnung_bezahlt")});
    if (table.isEmpty())
        return;
    QSqlQuery query(db);
    QList<int> c;
    if (!selectColumns(db, query, table,
                       {{QStringLiteral("invoice_number")}, {QStringLiteral("id")}, {QStringLiteral("paid_on")},
                        {QStringLiteral("amount")}, {QStringLiteral("payment_method_id")},
                        {QStringLiteral("user_identifier")}},
                       c)) {
        bound.finished(query);
        return;
    }
    const int number = c[0], id = c[1], paidOn = c[2], amount = c[3], method = c[4], user = c[5];
    int row = 0;
    while (query.next()) {
        if (stopRequested(cancelled, ++row))
            return;
        if (!bound.take(query.record()))
            return;
        InvoicePayment payment;
        payment.invoice_number = at(query, number).toString();
        payment.id = variantToInt(at(query, id), 0);
        payment.payment_date = variantToDateTime(at(query, paidOn));
        payment.setAmount(variantToDouble(at(query, amount), 0.0));
        payment.payment_method_id = variantToInt(at(query, method), 0);
        payment.notes = at(query, user).toString();
        result.paymentsByKey[payment.invoice_number].append(std::move(payment));
    }
    bound.finished(query);
}

// What identifies a payment across the two programs: the legacy id, or
// for entries without one their date and amount.
QString paymentKey(const InvoicePayment &payment)
{
    if (payment.id != 0)
        return QStringLiteral("id:%1").arg(payment.id);
    // For a payment without an id, made at local midnight on 2 January 2020 with amount_cents
    // 1250, this gives "at:2020-01-02T00:00:00|1250". Two such entries with the same second and
    // amount count as one. The prefixes keep this form apart from the id form.
    return QStringLiteral("at:%1|%2")
        .arg(payment.payment_date.toString(Qt::ISODate))
        .arg(payment.amount_cents);
}

} // namespace

ZqdbImporter::Result ZqdbImporter::run(const QString &path, const std::atomic_bool *cancelled) const
{
    Result result;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        result.errorMessage = tr("Datei nicht gefunden: %1").arg(path);
        return result;
    }

    // A name of its own lets several runs, also on different threads, hold their connections side
    // by side.
    const QString connection = uniqueConnectionName();
    // Data gathers in read and the error text in result, so a failed run returns a Result without
    // half-read invoices.
    Result read;
    bool opened = false;
    {
        QString error;
        opened = openReadOnly(path, connection, error);
        if (opened) {
            // A file of many empty rows must not end the program: without the
            // memory for what it holds, the run fails and the model stays.
            opened = LoadLimits::guarded(
                [&] {
                    QSqlDatabase db = QSqlDatabase::database(connection, false);
                    ReadBound bound(db);
                    readInvoices(db, read, bound, cancelled);
                    if (!bound.refused())
                        readPayments(db, read, bound, cancelled);
                    if (!bound.refused())
                        return true;
                    read = Result();
                    result.errorMessage = bound.refusal();
                    return false;
                },
                [&] {
                    // Emptied first, which gives memory back before the message is built.
                    read = Result();
                    result.errorMessage = LoadLimits::outOfMemory(path);
                    return false;
                });
        } else {
            result.errorMessage = error;
        }
    }
    // The database handle and the queries on it have gone out of scope by now. Qt requires that
    // before a connection is removed, so this call must stay outside the block.
    closeLegacyConnection(connection);

    // The readers just return when they see the flag, so it is asked again here. Otherwise a
    // half-read file would pass as a success.
    if (opened && cancelled && cancelled->load()) {
        result.errorMessage = QStringLiteral("Import abgebrochen.");
        return result;
    }
    if (opened) {
        // A file without an invoice table can get here too: it succeeds with empty hashes, and a
        // merge then changes nothing.
        read.success = true;
        return read;
    }
    if (result.errorMessage.isEmpty())
        result.errorMessage = tr("ZQDB konnte nicht geladen werden.");
    return result;
}

bool ZqdbImporter::mergeOne(const Result &result, Invoice &invoice)
{
    // An invoice that holds a key is matched by that key alone. If the file does not have it, the
    // printed number is not tried.
    QString key = invoice.zq_key;
    if (key.isEmpty())
        key = result.keysByPrintedNumber.value(invoice.invoice_number);
    if (key.isEmpty())
        return false;
    const auto found = result.invoicesByKey.constFind(key);
    if (found == result.invoicesByKey.constEnd())
        return false;
    const InvoiceState &state = found.value();

    bool changed = false;
    // Once stored, the key makes the next run match directly, whatever the printed number leads to
    // by then.
    if (invoice.zq_key.isEmpty()) {
        invoice.zq_key = key;
        changed = true;
    }

    // Payments are added by identity, so entries recorded only in this
    // program stay and a second run adds nothing.
    const auto payments = result.paymentsByKey.constFind(key);
    if (payments != result.paymentsByKey.constEnd()) {
        QSet<QString> present;
        for (const InvoicePayment &payment : std::as_const(invoice.payments))
            present.insert(paymentKey(payment));
        for (const InvoicePayment &payment : payments.value()) {
            if (present.contains(paymentKey(payment)))
                continue;
            // Also catches an identity that occurs twice in the legacy list itself.
            present.insert(paymentKey(payment));
            invoice.payments.append(payment);
            changed = true;
        }
    }

    // This flag follows the file in both directions, while the cancellation date and the paid
    // state below are never cleared.
    if (invoice.is_down_payment != state.partialPayment) {
        invoice.is_down_payment = state.partialPayment;
        changed = true;
    }
    if (state.stornoDate.isValid() && state.stornoDate != invoice.storno_date) {
        invoice.storno_date = state.stornoDate;
        changed = true;
    }
    if ((state.paidComplete || state.status == 1) && !invoice.is_paid) {
        invoice.is_paid = true;
        // A higher amount already recorded is kept: with a legacy total of 100 euros, 80 is raised
        // to 100 and 120 stays 120. An invoice that is already paid does not come here, so its
        // amount is left alone.
        invoice.paid_amount = qMax(invoice.paid_amount, Money::fromEuros(state.total));
        changed = true;
    }
    return changed;
}

namespace {

// Which invoice of the list takes each legacy invoice: the first that holds
// its key, else the first whose printed number leads to it. Taken over by
// several, its payments would count once more for each of them (and a list
// of many invoices with one key would grow with both counts).
template<typename List>
QList<bool> firstTakers(const ZqdbImporter::Result &result, const List &invoices)
{
    QList<bool> takes(invoices.size(), false);
    QSet<QString> taken;
    const auto take = [&](qsizetype i, const QString &key) {
        // A key the file does not have is turned down as well, so a true mark means that mergeOne
        // will find its legacy invoice.
        if (key.isEmpty() || taken.contains(key) || !result.invoicesByKey.contains(key))
            return;
        taken.insert(key);
        takes[i] = true;
    };
    // Keys go through the whole list before any printed number does. If invoice 0 has no key but
    // its number leads to A, and invoice 1 holds A, then invoice 1 takes it and invoice 0 gets
    // nothing; a single pass would give A to invoice 0.
    for (qsizetype i = 0; i < invoices.size(); ++i)
        take(i, invoices.at(i).zq_key);
    for (qsizetype i = 0; i < invoices.size(); ++i) {
        if (invoices.at(i).zq_key.isEmpty())
            take(i, result.keysByPrintedNumber.value(invoices.at(i).invoice_number));
    }
    return takes;
}

} // namespace

bool ZqdbImporter::mergeInvoices(const Result &result, QList<Invoice> &invoices)
{
    if (!result.success)
        return false;
    const QList<bool> takes = firstTakers(result, invoices);
    bool changed = false;
    for (qsizetype i = 0; i < invoices.size(); ++i) {
        // mergeOne stands left of the ||, so it still runs after an earlier invoice has set
        // changed.
        if (takes.at(i))
            changed = mergeOne(result, invoices[i]) || changed;
    }
    return changed;
}

bool ZqdbImporter::mergeInvoices(const Result &result, RecordList<Invoice> &invoices)
{
    if (!result.success)
        return false;
    // Merged into a copy first: only the invoices that change are written,
    // so the rest of the list stays shared with a running save.
    const QList<bool> takes = firstTakers(result, invoices);
    bool changed = false;
    for (qsizetype i = 0; i < invoices.size(); ++i) {
        if (!takes.at(i))
            continue;
        Invoice copy = invoices.at(i);
        if (mergeOne(result, copy)) {
            invoices[i] = std::move(copy);
            changed = true;
        }
    }
    return changed;
}

// Runs the same choice of takers and the same mergeOne as mergeInvoices, but on copies that are
// thrown away, so the number agrees with what a merge of this list would change.
int ZqdbImporter::countChangedInvoices(const Result &result, const RecordList<Invoice> &invoices)
{
    if (!result.success)
        return 0;
    const QList<bool> takes = firstTakers(result, invoices);
    int count = 0;
    for (qsizetype i = 0; i < invoices.size(); ++i) {
        if (!takes.at(i))
            continue;
        Invoice copy = invoices.at(i);
        if (mergeOne(result, copy))
            ++count;
    }
    return count;
}
