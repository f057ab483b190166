/*
 * Merges documents from an older file into the store, leaving out those it recognises as already
 * held. add() keeps the write lock for the whole merge and handles each kind in turn: build keys
 * of the held records, skip matches, settle an id, move the record in. All kinds draw new ids from
 * the shared next_id, which is first raised above the batch's highest id so that a fresh id cannot
 * meet one still waiting in the batch.
 */
#include "model/legacydocuments.h"

#include "model/bookingservice.h"
#include "model/recordids.h"

#include <QDateTime>
#include <QSet>

namespace {

QString invoiceRunKey(const Invoice &invoice)
{
    // Booking 12 with number 5 gives "12|5|0" as a regular invoice and "12|5|1" as a down payment,
    // so the two never block each other.
    return QStringLiteral("%1|%2|%3")
        .arg(invoice.booking_id)
        .arg(invoice.invoice_number)
        .arg(invoice.is_down_payment ? 1 : 0);
}

// What tells an invoice from the older file apart from one already held.
QString invoicePresentKey(const Invoice &invoice)
{
    return invoice.zq_key + QLatin1Char('|') + invoiceRunKey(invoice);
}

QString templateKey(const InvoiceTemplate &t)
{
    // The control character between the parts keeps neighbouring texts from running together into
    // the same key.
    return t.name + QLatin1Char('\x1f') + t.language + QLatin1Char('\x1f') + t.letter_layout_id
           + QLatin1Char('\x1f') + t.design;
}

template<typename L>
QSet<int> idsOf(const L &list)
{
    QSet<int> ids;
    for (const auto &record : list)
        ids.insert(record.id);
    return ids;
}

// Keeps the id unless a record of the list holds it already.
int freeId(int id, QSet<int> &taken, int &nextId)
{
    // A result of 0 means that no id was left; it is not recorded as taken, and callers drop the
    // record.
    if (taken.contains(id))
        id = RecordIds::take(nextId);
    if (id != 0)
        taken.insert(id);
    return id;
}

// The member pointer names the field holding the letter's number, so offers and confirmations
// share this code.
template<typename Doc>
int addLetters(RecordList<Doc> &target, QList<Doc> &&documents, const QString Doc::*number,
               const BookingService &bookings, int &nextId)
{
    // One set serves both purposes here: it starts with the held letters and grows with each one
    // added, so repeats within the batch are dropped too.
    QSet<QString> keys;
    for (const Doc &held : std::as_const(target))
        keys.insert(QStringLiteral("%1|%2").arg(held.booking_id).arg(held.*number));
    QSet<int> taken = idsOf(target);
    int added = 0;
    for (Doc &doc : documents) {
        if (doc.id == 0)
            continue;
        // Mapped before the key is built, so letters of bookings that share a main booking are
        // compared under that one id.
        doc.booking_id = bookings.mainBookingIdNoLock(doc.booking_id);
        if (doc.booking_id <= 0)
            continue;
        const QString key = QStringLiteral("%1|%2").arg(doc.booking_id).arg(doc.*number);
        if (keys.contains(key))
            continue;
        doc.id = freeId(doc.id, taken, nextId);
        if (doc.id == 0)
            continue; // no id left
        keys.insert(key);
        target.append(std::move(doc));
        ++added;
    }
    return added;
}

} // namespace

LegacyDocuments::Added LegacyDocuments::add(LegacyDocumentBatch &&batch)
{
    ChangeNotice notice(m_store, ModelChange::All, ModelChange::Added);
    QWriteLocker locker(lock());
    ModelData &data = d();
    Added added;
    RecordIds::keepAbove(data.next_id, batch.highestId);

    // Invoices: the first of a booking, number and down-payment flag wins.
    {
        // runKeys knows only this batch, present only what was held before it. Two batch invoices
        // with the same run key therefore clash even if their zq_key differs, while a held invoice
        // blocks only when zq_key matches as well.
        QSet<QString> runKeys;
        QSet<QString> present;
        for (const Invoice &held : std::as_const(data.invoices))
            present.insert(invoicePresentKey(held));
        QSet<int> taken = idsOf(data.invoices);
        for (Invoice &invoice : batch.invoices) {
            if (invoice.id == 0)
                continue;
            invoice.booking_id = m_store.bookingService().mainBookingIdNoLock(invoice.booking_id);
            if (invoice.booking_id <= 0)
                continue;
            const QString runKey = invoiceRunKey(invoice);
            // Read before the insert below, or every invoice would count as its own repeat.
            const bool repeated = runKeys.contains(runKey);
            // A record held already still blocks its repeats, as on the
            // first run.
            runKeys.insert(runKey);
            if (repeated || present.contains(invoicePresentKey(invoice)))
                continue;
            invoice.id = freeId(invoice.id, taken, data.next_id);
            if (invoice.id == 0)
                continue;
            data.invoices.append(std::move(invoice));
            ++added.invoices;
        }
    }

    added.offers = addLetters(data.offers, std::move(batch.offers), &Offer::offer_number,
                              m_store.bookingService(), data.next_id);
    added.confirmations = addLetters(data.confirmations, std::move(batch.confirmations),
                                     &Confirmation::confirmation_number, m_store.bookingService(), data.next_id);

    // Letter layouts are named by their text id; one already held stays.
    {
        // A layout has two identities: a known text id drops it, while a clash of uid alone only
        // gets it a new uid.
        QSet<QString> names;
        QSet<int> uids;
        for (const LetterLayout &held : std::as_const(data.letter_layouts)) {
            names.insert(held.id);
            uids.insert(held.uid);
        }
        for (LetterLayout &layout : batch.letterLayouts) {
            if (layout.id.isEmpty() || layout.deleted || names.contains(layout.id))
                continue;
            if (layout.uid <= 0 || uids.contains(layout.uid))
                layout.uid = RecordIds::take(data.next_id);
            if (layout.uid == 0)
                continue;
            // A uid kept from the file may lie beyond the counter; raising it stops a later take
            // from handing out the same number.
            RecordIds::keepAbove(data.next_id, layout.uid);
            names.insert(layout.id);
            uids.insert(layout.uid);
            data.letter_layouts.append(std::move(layout));
            ++added.letterLayouts;
        }
    }

    // Templates last, so their ids follow every id of the file.
    {
        QSet<QString> present;
        for (const InvoiceTemplate &held : std::as_const(data.invoice_templates))
            present.insert(templateKey(held));
        const QDateTime now = QDateTime::currentDateTime();
        for (InvoiceTemplate &t : batch.templates) {
            if (present.contains(templateKey(t)))
                continue;
            // The id from the file is ignored; only name, language, layout and design decide
            // whether a template is already held.
            t.id = RecordIds::take(data.next_id);
            if (t.id == 0)
                continue;
            if (!t.created_at.isValid())
                t.created_at = now;
            if (!t.updated_at.isValid())
                t.updated_at = now;
            // The key has to be built before the move, which may leave the texts of t empty.
            present.insert(templateKey(t));
            data.invoice_templates.append(std::move(t));
            ++added.templates;
        }
    }

    m_store.resetCaches();
    // A batch that added nothing commits no change, so merging the same file again stays quiet.
    if (added.invoices + added.templates + added.offers + added.confirmations + added.letterLayouts > 0)
        notice.commit();
    return added;
}
