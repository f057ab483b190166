/*
 * Merges the letters and invoices of one booking into a single list, newest first. currentIds
 * reads the records and encodes each document as one number; buildRow decodes that number and
 * finds the record in the same snapshot, so it depends on currentIds having run before. cell only
 * picks from the finished row.
 */
#include "booking_ui/bookingcorrespondencelistmodel.h"

#include "documents/currencyformat.h"
#include "documents/invoicestatus.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"

#include <algorithm>

namespace {

// Letter 7 gets key 14 and invoice 7 gets key 15; halving either gives 7 back, since integer
// division drops the odd one.
int letterKey(int id)
{
    return id * 2;
}

int invoiceKey(int id)
{
    return id * 2 + 1;
}

bool isInvoiceKey(int key)
{
    return key % 2 != 0;
}

} // namespace

BookingCorrespondenceListModel::BookingCorrespondenceListModel(QObject *parent) : BookingScopedModel(parent)
{
    // Ids of letters and invoices are not the list's keys; every row is
    // compared. A booking's payments count toward its invoices' state.
    followEvery({ModelChange::Correspondence, ModelChange::Invoice, ModelChange::Settings, ModelChange::Payment,
                 ModelChange::Booking});
}

int BookingCorrespondenceListModel::invoiceIdAt(int row) const
{
    const int key = idAt(row);
    // Key 15 yields invoice 7; key 14 is a letter and yields 0, as does the key 0 of a missing
    // row.
    return key != 0 && isInvoiceKey(key) ? key / 2 : 0;
}

QStringList BookingCorrespondenceListModel::headers() const
{
    return {tr("Datum"), tr("Typ"), tr("Betreff/Rechnungsnummer"), tr("Inhalt/Betrag"), tr("Status")};
}

QList<int> BookingCorrespondenceListModel::currentIds() const
{
    m_records.read(dataStore(), bookingId());
    struct Entry {
        QDateTime when;
        int key;
    };
    QList<Entry> entries;
    for (int id : m_records.letters.ids())
        entries.append({m_records.letters.find(id)->date, letterKey(id)});
    for (int id : m_records.invoices.ids())
        entries.append({m_records.invoices.find(id)->issue_date, invoiceKey(id)});
    // Stable, so documents with the same time keep the order in which they were added: letters
    // before invoices.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.when > b.when; });
    QList<int> keys;
    keys.reserve(entries.size());
    for (const Entry &entry : std::as_const(entries))
        keys.append(entry.key);
    return keys;
}

BookingCorrespondenceRow BookingCorrespondenceListModel::buildRow(int key) const
{
    static const QString stampFormat = QStringLiteral("dd.MM.yyyy HH:mm");
    if (!isInvoiceKey(key)) {
        const Correspondence *letter = m_records.letters.find(key / 2);
        if (!letter)
            return {};
        // The stored text stays whole; beyond 100 characters the cell shows the first 100 and
        // three dots.
        QString content = letter->content;
        if (content.size() > 100)
            content = content.left(100) + QStringLiteral("...");
        return {{letter->date.toString(stampFormat), letter->type, letter->subject, content, QString()}, QColor()};
    }
    const Invoice *invoice = m_records.invoices.find(key / 2);
    if (!invoice)
        return {};
    const CurrencyFormat money = CurrencyFormat::fromDataStore(dataStore());
    const InvoiceAccount account = dataStore()->invoicing().account(*invoice);
    return {{invoice->issue_date.toString(stampFormat), tr("Rechnung"), invoice->invoice_number,
             money.format(invoice->totalAmount()), InvoiceStatus::text(account, money)},
            InvoiceStatus::color(account)};
}

QVariant BookingCorrespondenceListModel::cell(int id, int column, int role) const
{
    const BookingCorrespondenceRow &shown = row(id);
    // A record that was not found gives a row without texts; the size check turns it into empty
    // cells.
    if (role == Qt::DisplayRole)
        return column < shown.texts.size() ? QVariant(shown.texts.at(column)) : QVariant();
    if (role == Qt::ForegroundRole && column == 4 && shown.status.isValid())
        return shown.status;
    return QVariant();
}
