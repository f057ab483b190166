#include "model/invoiceservice.h"

#include "model/bookingrepository.h"
#include "model/modeldata.h"
#include "model/modelservice.h"

#include <QHash>
#include <QSet>
#include <QWriteLocker>

#include <algorithm>

// The documents of a grouped stay hang on the group's main booking. This
// moves every offer, confirmation and invoice there and folds documents
// that are copies of one another into one. Documents without a number are
// told apart by their id, so they are never folded into another. Running it
// again changes nothing.

namespace {

// What documents are folded by: the booking they hang on, their number (or
// their id when they have none) and, for invoices, the down-payment mark.
struct FoldKey {
    int booking = 0;
    QString number;
    int id = 0;
    bool downPayment = false;
    bool operator==(const FoldKey &other) const
    {
        return booking == other.booking && id == other.id && downPayment == other.downPayment
            && number == other.number;
    }
};

size_t qHash(const FoldKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.booking, key.number, key.id, key.downPayment);
}

FoldKey foldKey(int booking, const QString &number, int id, bool downPayment = false)
{
    // Without a number a document is told apart by its id, so two unnumbered
    // ones are never taken for one.
    return FoldKey{booking, number, number.isEmpty() ? id : 0, downPayment};
}

FoldKey keyOf(const Invoice &i, int booking)
{
    return foldKey(booking, i.invoice_number, i.id, i.is_down_payment);
}
FoldKey keyOf(const Confirmation &c, int booking)
{
    return foldKey(booking, c.confirmation_number, c.id);
}
FoldKey keyOf(const Offer &o, int booking)
{
    return foldKey(booking, o.offer_number, o.id);
}

// The ids a pass changed and folded away, for the change notices.
struct Folded {
    QList<int> changed;
    QList<int> removed;
    bool isEmpty() const { return changed.isEmpty() && removed.isEmpty(); }
};

// Whether any document is to move or fold; reads only, so that on the
// usual start, with nothing to do, no list is copied.
template<typename Doc>
bool needsWork(const RecordList<Doc> &documents, const BookingRepository &bookings)
{
    QSet<FoldKey> seen;
    seen.reserve(documents.size());
    for (const Doc &doc : documents) {
        const int main = bookings.mainBookingId(doc.booking_id);
        if (main != doc.booking_id)
            return true;
        const FoldKey key = keyOf(doc, main);
        if (seen.contains(key))
            return true;
        seen.insert(key);
    }
    return false;
}

// Moves every document to its main booking, keeps the first of each key at
// the place it first appeared and merges every later one into it.
template<typename Doc, typename Merge>
Folded fold(RecordList<Doc> &documents, const BookingRepository &bookings, Merge merge)
{
    Folded folded;
    RecordList<Doc> kept;
    kept.reserve(documents.size());
    QHash<FoldKey, qsizetype> positionOfKey;
    for (const Doc &doc : std::as_const(documents)) {
        const int main = bookings.mainBookingId(doc.booking_id);
        const FoldKey key = keyOf(doc, main);
        const auto it = positionOfKey.constFind(key);
        if (it == positionOfKey.cend()) {
            positionOfKey.insert(key, kept.size());
            kept.append(doc);
            if (main != doc.booking_id) {
                kept.last().booking_id = main;
                folded.changed << doc.id;
            }
        } else {
            merge(kept[*it], doc);
            folded.changed << kept.at(*it).id;
            folded.removed << doc.id;
        }
    }
    if (!folded.isEmpty())
        documents = kept;
    std::sort(folded.changed.begin(), folded.changed.end());
    folded.changed.erase(std::unique(folded.changed.begin(), folded.changed.end()), folded.changed.end());
    return folded;
}

// The longer list wins; of two equally long ones the kept one stays.
template<typename T>
void takeLongerList(QList<T> &kept, const QList<T> &later)
{
    if (later.size() > kept.size())
        kept = later;
}

template<typename T>
void takeIfEmpty(T &kept, const T &later, bool keptIsEmpty)
{
    if (keptIsEmpty)
        kept = later;
}

void tell(ChangeNotice &changed, ChangeNotice &removed, const Folded &folded)
{
    for (const int id : folded.changed)
        changed.add(id);
    for (const int id : folded.removed)
        removed.add(id);
}

} // namespace

void InvoiceService::consolidateGroupDocuments()
{
    // Only what moved or folded is told, and nothing on a start where all
    // is in place already: a change of everything redraws every window.
    ChangeNotice invoicesChanged(m_store, ModelChange::Invoice, ModelChange::Changed);
    ChangeNotice invoicesRemoved(m_store, ModelChange::Invoice, ModelChange::Removed);
    ChangeNotice confirmationsChanged(m_store, ModelChange::Confirmation, ModelChange::Changed);
    ChangeNotice confirmationsRemoved(m_store, ModelChange::Confirmation, ModelChange::Removed);
    ChangeNotice offersChanged(m_store, ModelChange::Offer, ModelChange::Changed);
    ChangeNotice offersRemoved(m_store, ModelChange::Offer, ModelChange::Removed);
    QWriteLocker locker(lock());

    const BookingRepository &bookings = bookingRepo();
    if (needsWork(d().invoices, bookings)) {
        tell(invoicesChanged, invoicesRemoved, fold(d().invoices, bookings, [](Invoice &kept, const Invoice &later) {
            takeLongerList(kept.positions, later.positions);
            takeLongerList(kept.payments, later.payments);
            kept.total_amount = std::max(kept.total_amount, later.total_amount);
            kept.paid_amount = std::max(kept.paid_amount, later.paid_amount);
            kept.is_paid = kept.is_paid || later.is_paid;
            takeIfEmpty(kept.paid_date, later.paid_date, !kept.paid_date.isValid());
            takeIfEmpty(kept.zq_key, later.zq_key, kept.zq_key.isEmpty());
            takeIfEmpty(kept.storno_date, later.storno_date, !kept.storno_date.isValid());
            takeIfEmpty(kept.notes, later.notes, kept.notes.isEmpty());
        }));
    }
    if (needsWork(d().confirmations, bookings)) {
        tell(confirmationsChanged, confirmationsRemoved,
             fold(d().confirmations, bookings, [](Confirmation &kept, const Confirmation &later) {
                 takeLongerList(kept.positions, later.positions);
                 kept.total_amount = std::max(kept.total_amount, later.total_amount);
                 takeIfEmpty(kept.notes, later.notes, kept.notes.isEmpty());
             }));
    }
    if (needsWork(d().offers, bookings)) {
        tell(offersChanged, offersRemoved, fold(d().offers, bookings, [](Offer &kept, const Offer &later) {
            takeLongerList(kept.positions, later.positions);
            kept.total_amount = std::max(kept.total_amount, later.total_amount);
            kept.is_accepted = kept.is_accepted || later.is_accepted;
        }));
    }

    // Every invoice's paid state from its entries, as after a fold; only
    // those whose state moves are told.
    locker.unlock();
    updateInvoicePaymentStates();
}

DocumentUpkeep InvoiceService::findDocumentUpkeep(ModelData content)
{
    // The repository only reads here: the lists stay shared with the model.
    const BookingRepository bookings(&content.bookings, &content.payments, &content.services,
                                     &content.booking_guests, &content.offers, &content.confirmations,
                                     &content.invoices, &content.booking_groups, &content.booking_labels,
                                     &content.next_id, &content.correspondences);
    DocumentUpkeep upkeep;
    upkeep.foldInvoices = needsWork(std::as_const(content.invoices), bookings);
    upkeep.foldConfirmations = needsWork(std::as_const(content.confirmations), bookings);
    upkeep.foldOffers = needsWork(std::as_const(content.offers), bookings);
    // A fold settles every paid state after it.
    if (upkeep.folds())
        return upkeep;
    const RecordList<Invoice> &invoices = std::as_const(content.invoices);
    for (qsizetype i = 0; i < invoices.size(); ++i) {
        if (paidStateMoves(invoices.at(i))) {
            upkeep.invoiceIds << invoices.at(i).id;
            upkeep.invoicePositions << i;
        }
    }
    return upkeep;
}
