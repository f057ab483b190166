/*
 * Builds the lines of two guest tables, the notes and the history, from the data store. In both,
 * setGuest keeps the choice and reloads, and computeLines turns it into keyed lines of text cells,
 * newest first; guest id 0 gives no lines. The history gathers bookings, invoices and letters into
 * one list before it sorts and filters them. The notes follow a single kind of change, while the
 * history picks the changes that matter in touchedBy.
 */
#include "masterdata_ui/guestcardlists.h"

#include "documents/currencyformat.h"
#include "model/bookingaccount.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"

#include <QSet>

#include <algorithm>

GuestNotesModel::GuestNotesModel(QObject *parent)
    : LineTableModel(parent)
{
    followEvery({ModelChange::GuestNote});
}

void GuestNotesModel::setGuest(int guestId)
{
    m_guestId = guestId;
    reload();
}

QStringList GuestNotesModel::headers() const
{
    return {tr("Datum"), tr("Autor"), tr("Notiz")};
}

QList<LineTableModel::Line> GuestNotesModel::computeLines() const
{
    if (m_guestId == 0)
        return {};
    QList<GuestNote> notes = dataStore()->guestService().guestNotes(m_guestId);
    // Stable, so notes with the same date and time keep the order the service gave them.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const GuestNote &a, const GuestNote &b) { return a.date > b.date; });
    QList<Line> lines;
    lines.reserve(notes.size());
    for (const GuestNote &note : std::as_const(notes)) {
        lines.append({QString::number(note.id),
                      {textCell(note.date.toString(QStringLiteral("dd.MM.yyyy HH:mm"))), textCell(note.author),
                       textCell(note.content)}});
    }
    return lines;
}

GuestHistoryModel::GuestHistoryModel(QObject *parent)
    : LineTableModel(parent)
{
}

void GuestHistoryModel::setGuest(int guestId, int kind)
{
    m_guestId = guestId;
    m_kind = kind;
    reload();
}

QStringList GuestHistoryModel::headers() const
{
    return {tr("Datum"), tr("Typ"), tr("Beschreibung"), tr("Betrag")};
}

QList<LineTableModel::Line> GuestHistoryModel::computeLines() const
{
    if (m_guestId == 0)
        return {};
    const DataStore &store = *dataStore();
    // Keeps the real date and the kind beside the finished line. The shown text could not be
    // sorted: compared as text, 02.01.2024 would count as newer than 01.02.2024.
    struct Entry {
        QDate date;
        Line line;
        int kind;
    };
    const auto entry = [](const QString &key, const QDate &date, const QString &type, const QString &description,
                          const QString &amount, int kind) {
        return Entry{date,
                     {key,
                      {textCell(date.toString(QStringLiteral("dd.MM.yyyy"))), textCell(type), textCell(description),
                       textCell(amount)}},
                     kind};
    };
    const auto amountText = [money = CurrencyFormat::fromDataStore(&store)](double amount) { return money.format(amount); };
    QList<Entry> entries;
    const QList<Booking> bookings = store.guestService().guestBookingHistory(m_guestId);
    for (const Booking &booking : bookings) {
        const Room *room = store.reference().roomById(booking.room_id);
        // The letter in front keeps the keys of different kinds apart: booking 12 is b12, invoice
        // 12 is i12 and letter 12 is c12.
        entries.append(entry(QStringLiteral("b%1").arg(booking.id), booking.start_date.date(), tr("Buchung"),
                             tr("Zimmer: %1, %n Nächte", nullptr, booking.nights()).arg(room ? room->name : QStringLiteral("?")),
                             amountText(BookingAccount::total(store, booking)), Bookings));
    }
    for (const Booking &booking : bookings) {
        for (const Invoice &invoice : store.invoicing().invoicesForBooking(booking.id)) {
            // A down payment differs in its type text alone; it is still of kind Invoices and
            // stays under that filter.
            entries.append(entry(QStringLiteral("i%1").arg(invoice.id), invoice.issue_date.date(),
                                 invoice.is_down_payment ? tr("Anzahlung") : tr("Rechnung"),
                                 tr("Rechnung %1").arg(invoice.invoice_number), amountText(invoice.totalAmount()),
                                 Invoices));
        }
    }
    // The guest's letters are those of the guest's bookings: a look-up in
    // these few ids, not in all bookings, for each letter of the house.
    QSet<int> bookingIds;
    for (const Booking &booking : bookings)
        bookingIds.insert(booking.id);
    for (const Correspondence &letter : store.correspondenceList()) {
        if (!bookingIds.contains(letter.booking_id))
            continue;
        entries.append(entry(QStringLiteral("c%1").arg(letter.id), letter.date.date(),
                             letter.type.isEmpty() ? tr("Sonstiges") : letter.type, letter.subject,
                             QStringLiteral("—"), Letters));
    }
    // The dates hold no time of day, so entries of one day count as equal and stay as they were
    // appended: bookings, then invoices, then letters.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.date > b.date; });

    QList<Line> lines;
    for (const Entry &item : std::as_const(entries)) {
        // Filtering comes after the sort, so a filtered list shows its entries in the same order
        // as the full one.
        if (m_kind == AllKinds || item.kind == m_kind)
            lines.append(item.line);
    }
    return lines;
}

RecordTableModel::Touch GuestHistoryModel::touchedBy(const ModelChange &change) const
{
    if (m_guestId == 0)
        return Touch::nothing();
    switch (change.kind) {
    // Notes, communications and groups are not among the records computeLines turns into lines.
    case ModelChange::GuestNote:
    case ModelChange::GuestCommunication:
    case ModelChange::GuestGroup:
        return Touch::nothing();
    default:
        // A booking's total hangs on its services, payments, rooms and
        // prices; what moved shows in the lines compared.
        return Touch::everything();
    }
}
