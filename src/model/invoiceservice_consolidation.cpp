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

void mergeInvoice(Invoice &kept, const Invoice &later)
{
    takeLongerList(kept.positions, later.positions);
    takeLongerList(kept.payments, later.payments);
    kept.total_amount = std::max(kept.total_amount, later.total_amount);
    kept.paid_amount = std::max(kept.paid_amount, later.paid_amount);
    kept.is_paid = kept.is_paid || later.is_paid;
    takeIfEmpty(kept.paid_date, later.paid_date, !kept.paid_date.isValid());
    takeIfEmpty(kept.zq_key, later.zq_key, kept.zq_key.isEmpty());
    takeIfEmpty(kept.storno_date, later.storno_date, !kept.storno_date.isValid());
    takeIfEmpty(kept.notes, later.notes, kept.notes.isEmpty());
}

void mergeConfirmation(Confirmation &kept, const Confirmation &later)
{
    takeLongerList(kept.positions, later.positions);
    kept.total_amount = std::max(kept.total_amount, later.total_amount);
    takeIfEmpty(kept.notes, later.notes, kept.notes.isEmpty());
}

void mergeOffer(Offer &kept, const Offer &later)
{
    takeLongerList(kept.positions, later.positions);
    kept.total_amount = std::max(kept.total_amount, later.total_amount);
    kept.is_accepted = kept.is_accepted || later.is_accepted;
}

// Whether the model's list still holds what the fold read. A record in a
// chunk nobody wrote to since is the very one the fold read; a chunk that a
// write gave a copy of its own (a look through a writing accessor does so
// too) is compared record by record.
template<typename T, typename Same>
bool unchangedSince(const RecordList<T> &now, const RecordList<T> &before, Same same)
{
    if (now.size() != before.size())
        return false;
    auto read = before.begin();
    for (const T &record : now) {
        if (&record != &*read && !same(record, *read))
            return false;
        ++read;
    }
    return true;
}

template<typename T>
bool unchangedSince(const RecordList<T> &now, const RecordList<T> &before)
{
    return unchangedSince(now, before, [](const T &a, const T &b) { return a == b; });
}

// Built where the list is made, so that the first look-up after it goes in
// does not build them on the window's thread.
template<typename T>
void buildIndexes(const RecordList<T> &list)
{
    if (!list.isEmpty())
        list.indexOfId(list.first().id);
    list.indexKeys();
}

} // namespace

// A fold worked out on a copy of the content: the lists it was worked out
// from (shared with the model until the model writes to them) and the
// lists that take their place, with the ids each change tells.
struct GroupDocumentFold {
    RecordList<Booking> bookingsBefore;
    RecordList<Invoice> invoicesBefore;
    RecordList<Confirmation> confirmationsBefore;
    RecordList<Offer> offersBefore;

    RecordList<Invoice> invoices;
    RecordList<Confirmation> confirmations;
    RecordList<Offer> offers;
    Folded invoiceIds;
    Folded confirmationIds;
    Folded offerIds;
    QList<int> settled; // invoices whose paid state moved after the fold
    bool placed = false;

    bool replacesInvoices() const { return !invoiceIds.isEmpty() || !settled.isEmpty(); }

    bool stillMatches(const ModelData &now) const
    {
        // Of the bookings the fold reads only which group each is in.
        const auto sameGroup = [](const Booking &a, const Booking &b) {
            return a.id == b.id && a.group_id == b.group_id;
        };
        return unchangedSince(now.bookings, bookingsBefore, sameGroup) && unchangedSince(now.invoices, invoicesBefore)
            && unchangedSince(now.confirmations, confirmationsBefore) && unchangedSince(now.offers, offersBefore);
    }

    // The replaced lists stay here, so that they go where the fold goes:
    // freeing a house's documents takes longer than a frame.
    void putInto(ModelData &now)
    {
        if (replacesInvoices())
            now.invoices.swap(invoices);
        if (!confirmationIds.isEmpty())
            now.confirmations.swap(confirmations);
        if (!offerIds.isEmpty())
            now.offers.swap(offers);
        placed = true;
    }
};

namespace {

// The notices of a fold, made before the lock is taken so that they go out
// after it is released; the paid states first, as they are settled last.
struct FoldNotices {
    explicit FoldNotices(DataStore &store)
        : invoicesChanged(store, ModelChange::Invoice, ModelChange::Changed)
        , invoicesRemoved(store, ModelChange::Invoice, ModelChange::Removed)
        , confirmationsChanged(store, ModelChange::Confirmation, ModelChange::Changed)
        , confirmationsRemoved(store, ModelChange::Confirmation, ModelChange::Removed)
        , offersChanged(store, ModelChange::Offer, ModelChange::Changed)
        , offersRemoved(store, ModelChange::Offer, ModelChange::Removed)
        , settled(store, ModelChange::Invoice, ModelChange::Changed)
    {
    }

    bool refused() const { return invoicesChanged.refused(); }

    void tellAbout(const GroupDocumentFold &fold)
    {
        tell(invoicesChanged, invoicesRemoved, fold.invoiceIds);
        tell(confirmationsChanged, confirmationsRemoved, fold.confirmationIds);
        tell(offersChanged, offersRemoved, fold.offerIds);
        for (const int id : fold.settled)
            settled.add(id);
    }

    ChangeNotice invoicesChanged;
    ChangeNotice invoicesRemoved;
    ChangeNotice confirmationsChanged;
    ChangeNotice confirmationsRemoved;
    ChangeNotice offersChanged;
    ChangeNotice offersRemoved;
    ChangeNotice settled;
};

} // namespace

std::shared_ptr<GroupDocumentFold> InvoiceService::workOutFold(const ModelData &content,
                                                               const BookingRepository &bookings,
                                                               const DocumentUpkeep &due)
{
    auto made = std::make_shared<GroupDocumentFold>();
    made->bookingsBefore = content.bookings;
    made->invoicesBefore = made->invoices = content.invoices;
    made->confirmationsBefore = made->confirmations = content.confirmations;
    made->offersBefore = made->offers = content.offers;
    if (due.foldInvoices)
        made->invoiceIds = fold(made->invoices, bookings, mergeInvoice);
    if (due.foldConfirmations)
        made->confirmationIds = fold(made->confirmations, bookings, mergeConfirmation);
    if (due.foldOffers)
        made->offerIds = fold(made->offers, bookings, mergeOffer);

    // Every invoice's paid state from its entries, as after a fold; only
    // those whose state moves are written to and told.
    RecordList<Invoice> &invoices = made->invoices;
    for (qsizetype i = 0; i < invoices.size(); ++i) {
        if (paidStateMoves(invoices.at(i))) {
            updateInvoicePaymentState(invoices[i]);
            made->settled << invoices.at(i).id;
        }
    }

    if (made->replacesInvoices())
        buildIndexes(made->invoices);
    if (!made->confirmationIds.isEmpty())
        buildIndexes(made->confirmations);
    if (!made->offerIds.isEmpty())
        buildIndexes(made->offers);
    return made;
}

void InvoiceService::consolidateGroupDocuments()
{
    // Only what moved or folded is told, and nothing on a start where all
    // is in place already: a change of everything redraws every window.
    FoldNotices notices(m_store);
    if (notices.refused())
        return;
    QWriteLocker locker(lock());
    DocumentUpkeep due;
    due.foldInvoices = needsWork(std::as_const(d().invoices), bookingRepo());
    due.foldConfirmations = needsWork(std::as_const(d().confirmations), bookingRepo());
    due.foldOffers = needsWork(std::as_const(d().offers), bookingRepo());
    const std::shared_ptr<GroupDocumentFold> folded = workOutFold(d(), bookingRepo(), due);
    folded->putInto(d());
    m_store.resetCaches();
    notices.tellAbout(*folded);
}

bool InvoiceService::putFoldInPlace(GroupDocumentFold &fold)
{
    FoldNotices notices(m_store);
    if (fold.placed || notices.refused())
        return true;
    QWriteLocker locker(lock());
    if (!fold.stillMatches(d()))
        return false;
    fold.putInto(d());
    m_store.resetCaches();
    notices.tellAbout(fold);
    return true;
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
    if (upkeep.folds()) {
        upkeep.fold = workOutFold(content, bookings, upkeep);
        return upkeep;
    }
    const RecordList<Invoice> &invoices = std::as_const(content.invoices);
    for (qsizetype i = 0; i < invoices.size(); ++i) {
        if (paidStateMoves(invoices.at(i))) {
            upkeep.invoiceIds << invoices.at(i).id;
            upkeep.invoicePositions << i;
        }
    }
    return upkeep;
}
