#include "model/invoiceservice.h"

#include "model/bookingrepository.h"

#include <QHash>
#include <QWriteLocker>

#include <algorithm>

// The documents of a grouped stay hang on the group's main booking. This
// moves every offer, confirmation and invoice there and folds documents
// that are copies of one another into one. Documents without a number are
// told apart by their id, so they are never folded into another. Running it
// again changes nothing.

namespace {

// Keeps the first document of each key at the place it first appeared and
// merges every later one with that key into it.
template<typename Doc, typename KeyOf, typename Merge>
RecordList<Doc> mergeByKey(const RecordList<Doc> &documents, KeyOf keyOf, Merge merge)
{
    RecordList<Doc> kept;
    QHash<QString, qsizetype> positionOfKey;
    for (const Doc &doc : documents) {
        const QString key = keyOf(doc);
        const auto it = positionOfKey.constFind(key);
        if (it == positionOfKey.cend()) {
            positionOfKey.insert(key, kept.size());
            kept.append(doc);
        } else {
            merge(kept[*it], doc);
        }
    }
    return kept;
}

// The longer list wins; of two equally long ones the kept one stays.
template<typename T>
void takeLongerList(QList<T> &kept, const QList<T> &later)
{
    if (later.size() > kept.size())
        kept = later;
}

// Writes only the documents that move, so the others stay shared.
template<typename Doc>
void moveToMainBookings(RecordList<Doc> &documents, const BookingRepository &bookings)
{
    for (qsizetype i = 0; i < documents.size(); ++i) {
        const int main = bookings.mainBookingId(documents.at(i).booking_id);
        if (main != documents.at(i).booking_id)
            documents[i].booking_id = main;
    }
}

template<typename T>
void takeIfEmpty(T &kept, const T &later, bool keptIsEmpty)
{
    if (keptIsEmpty)
        kept = later;
}

} // namespace

void InvoiceService::consolidateGroupDocuments()
{
    ChangeNotice notice(m_store, ModelChange::All, ModelChange::Changed);
    QWriteLocker locker(lock());

    moveToMainBookings(d().invoices, bookingRepo());
    moveToMainBookings(d().confirmations, bookingRepo());
    moveToMainBookings(d().offers, bookingRepo());

    d().invoices = mergeByKey(
        d().invoices,
        [](const Invoice &i) {
            return QStringLiteral("%1|%2|%3")
                .arg(i.booking_id)
                .arg(documentKey(i.invoice_number, i.id))
                .arg(i.is_down_payment ? 1 : 0);
        },
        [](Invoice &kept, const Invoice &later) {
            takeLongerList(kept.positions, later.positions);
            takeLongerList(kept.payments, later.payments);
            kept.total_amount = std::max(kept.total_amount, later.total_amount);
            kept.paid_amount = std::max(kept.paid_amount, later.paid_amount);
            kept.is_paid = kept.is_paid || later.is_paid;
            takeIfEmpty(kept.paid_date, later.paid_date, !kept.paid_date.isValid());
            takeIfEmpty(kept.zq_key, later.zq_key, kept.zq_key.isEmpty());
            takeIfEmpty(kept.storno_date, later.storno_date, !kept.storno_date.isValid());
            takeIfEmpty(kept.notes, later.notes, kept.notes.isEmpty());
        });

    d().confirmations = mergeByKey(
        d().confirmations,
        [](const Confirmation &c) {
            return QStringLiteral("%1|%2").arg(c.booking_id).arg(
                documentKey(c.confirmation_number, c.id));
        },
        [](Confirmation &kept, const Confirmation &later) {
            takeLongerList(kept.positions, later.positions);
            kept.total_amount = std::max(kept.total_amount, later.total_amount);
            takeIfEmpty(kept.notes, later.notes, kept.notes.isEmpty());
        });

    d().offers = mergeByKey(
        d().offers,
        [](const Offer &o) {
            return QStringLiteral("%1|%2").arg(o.booking_id).arg(documentKey(o.offer_number, o.id));
        },
        [](Offer &kept, const Offer &later) {
            takeLongerList(kept.positions, later.positions);
            kept.total_amount = std::max(kept.total_amount, later.total_amount);
            kept.is_accepted = kept.is_accepted || later.is_accepted;
        });

    recomputeAllInvoicePaymentStates();
    notice.commit();
}
