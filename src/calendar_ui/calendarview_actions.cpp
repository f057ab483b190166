// The calendar's context menus (room column, booking, free cell) and the
// single-booking actions behind them, with the day statistics.
//
// Menus and message boxes run event loops, during which the booking list
// may change: every action holds the booking's id and looks the booking up
// again after each box.

#include "calendar_ui/calendarview.h"
#include "ui/bankdetailscheck.h"
#include "ui/editaccess.h"

#include "calendar_ui/bookingbarstyle.h"
#include "calendar_ui/calendarparts.h"
#include "foundation/numbertext.h"
#include "model/bookingpermissions.h"
#include "model/bookingservice.h"
#include "model/checkoutinvoice.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "model/stayrules.h"
#include "ui/messageprompt.h"

#include <QActionGroup>
#include <QMenu>

#include <memory>

namespace {

using BookingPermissions::Action;

// Asks the stay rule for `stay` (its own id, or `ignoredId`, left out)
// and, when another stay is in the way, whether to go on; true when free
// or confirmed.
bool confirmOverlap(QWidget *parent, const DataStore *store, const Booking &stay, int ignoredId)
{
    // Without a store there is nothing to ask, and a stay whose status does not block a room
    // cannot collide, so both pass without a question.
    if (!store || !StayRules::blocksRoom(stay.status))
        return true;
    // The ignored id keeps a stay from colliding with a known one: a status change passes the
    // booking's own id, a duplicate passes the id of its original. A result of 0 means that no
    // stay is in the way.
    const int blocking = store->bookingService().blockingBookingId(stay.room_id, stay.start_date, stay.end_date, ignoredId);
    if (blocking == 0)
        return true;
    // Only an explicit Yes counts as consent; closing the box in any other way keeps the caller
    // from going on.
    return MessagePrompt::question(parent, CalendarView::tr("Zimmer belegt"),
                                   CalendarView::tr("Das Zimmer ist in diesem Zeitraum bereits belegt (Buchung #%1). "
                                                    "Trotzdem fortfahren?")
                                       .arg(blocking),
                                   QMessageBox::No)
           == QMessageBox::Yes;
}

} // namespace

// ---- Opening the menus -------------------------------------------------------------

void CalendarView::showContextMenu(const QPoint &pos)
{
    // The menu lives only for this call. exec() returns after the menu has closed, so the slots of
    // its entries run while it still exists; null means that the place has no menu.
    std::unique_ptr<QMenu> menu(buildContextMenu(pos, this));
    if (menu)
        menu->exec(viewport()->mapToGlobal(pos));
}

// Picks one of three menus by the cell under pos, which is in viewport coordinates: column 0 gives
// the room column menu, a cell with a known booking the booking menu, another day cell of a room
// the free cell menu. Returns null when none fits; otherwise the caller deletes the menu, unless
// the parent goes first.
QMenu *CalendarView::buildContextMenu(const QPoint &pos, QWidget *parent)
{
    if (pos.isNull())
        return nullptr;
    const QPair<int, int> cell = cellAt(pos);
    // A negative row or column means that no cell lies under the point.
    if (cell.first < 0 || cell.second < 0)
        return nullptr;

    if (cell.second == 0) {
        if (!item(cell.first, 0))
            return nullptr;
        auto *menu = new QMenu(parent);
        QAction *hide = menu->addAction(tr("Objekte-Spalte ausblenden"));
        hide->setCheckable(true);
        hide->setChecked(!isColumnHidden(0));
        connect(hide, &QAction::triggered, this, [this](bool ticked) {
            setColumnHidden(0, !ticked);
            saveRoomColumnState();
            viewport()->update();
        });
        return menu;
    }

    // Only the id goes on to the menu entries. An id that the store no longer knows falls through
    // to the free cell menu, so addBookingMenuEntries can rely on the booking being there.
    if (const int bookingId = bookingIdAt(cell.first, cell.second); CalendarParts::findBooking(m_dataStore, bookingId)) {
        auto *menu = new QMenu(parent);
        addBookingMenuEntries(menu, bookingId);
        return menu;
    }

    // A free cell needs a room to book: rows without a label item or with room id 0 get no menu.
    const int roomId = roomIdForRow(cell.first);
    if (!item(cell.first, 0) || roomId == 0)
        return nullptr;
    // Column 0 holds the rooms, so day columns start at 1: column 1 is m_startDate itself and
    // column 4 is three days later.
    const QDate day = m_startDate.addDays(cell.second - 1);
    auto *menu = new QMenu(parent);
    // Room and day are captured by value, so the request keeps the cell that was clicked even if
    // the view is rebuilt while the menu is open. Edit access is asked when the entry is chosen,
    // not when the menu is built.
    connect(menu->addAction(QStringLiteral("Neue Buchung")), &QAction::triggered, this,
            [this, roomId, day] {
                if (EditAccess::allowed(this, m_dataStore, EditArea::Bookings))
                    emit newBookingRequested(roomId, day);
            });
    menu->addSeparator();
    connect(menu->addAction(tr("Tagesauswertung")), &QAction::triggered, this,
            [this, day] { showDayStatistics(day); });
    return menu;
}

// Fills the menu for one booking. The booking must exist, since the lookup is dereferenced
// unchecked; buildContextMenu tests that just before the call.
void CalendarView::addBookingMenuEntries(QMenu *menu, int bookingId)
{
    // A copy, used for labels and enabled states as they are when the menu opens. The slots
    // capture the id instead, and the actions look the booking up again when they run.
    const Booking booking = *CalendarParts::findBooking(m_dataStore, bookingId);
    // Permissions depend on the status, so an entry can be greyed out for one booking and open for
    // the next. Greying out is only the first barrier for deleting: deleteBooking asks again.
    const bool mayMove = BookingPermissions::allows(*m_dataStore, booking.status, Action::Move);
    const bool mayDelete = BookingPermissions::allows(*m_dataStore, booking.status, Action::Delete);
    // The view is the context object of each connection, so a slot is not called once the view is
    // gone. The menu owns the action.
    auto add = [this, menu](const QString &text, bool enabled, auto &&slot) {
        QAction *action = menu->addAction(text);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    // Emits the same signal as the main booking entry below, so whoever handles a double click on
    // a bar also handles editing from the menu.
    add(tr("Buchung bearbeiten"), mayMove, [this, bookingId] { emit bookingDoubleClicked(bookingId); });
    add(tr("Buchung löschen"), mayDelete, [this, bookingId] { deleteBooking(bookingId); });
    menu->addSeparator();

    QMenu *group = menu->addMenu(tr("Erzeuge Gruppenbuchung mit Hauptkontakt"));
    const int contactId = groupMainContactId(bookingId);
    // Without a main contact the submenu still shows one entry, which then carries a placeholder
    // text and stays disabled.
    const Guest *contact = contactId > 0 ? m_dataStore->guestService().guestById(contactId) : nullptr;
    QAction *contactEntry = group->addAction(contact ? guestDisplayName(*contact) : tr("Kein Hauptkontakt"));
    contactEntry->setEnabled(contact && mayMove);
    connect(contactEntry, &QAction::triggered, this,
            [this, bookingId] { createGroupBookingWithMainContact(bookingId); });

    // A group id of 0 or less means that the booking belongs to no group, and the group entries
    // are left out altogether.
    if (booking.group_id > 0) {
        const int groupId = booking.group_id;
        menu->addSeparator();
        add(tr("Buchungen der Gruppe markieren"), true, [this, groupId] { selectGroupBookings(groupId); });
        add(tr("Aus Gruppenbuchung entfernen"), mayMove, [this, bookingId] { removeFromGroupBooking(bookingId); });
        // The group id doubles as the id of the group's main booking. With group 10, booking 12
        // gets this entry while booking 10 does not, and it is also missing when booking 10 no
        // longer exists.
        if (groupId != bookingId && CalendarParts::findBooking(m_dataStore, groupId))
            add(tr("Hauptbuchung öffnen"), true, [this, groupId] { emit bookingDoubleClicked(groupId); });
    }
    menu->addSeparator();

    add(tr("Buchung duplizieren"), mayMove, [this, bookingId] { duplicateBooking(bookingId); });
    QMenu *statuses = menu->addMenu(QStringLiteral("Status ändern"));
    auto *exclusive = new QActionGroup(statuses);
    // The values are cast straight to BookingStatus, so the bounds must follow that enum: a status
    // with a value above 10 would not appear in this menu.
    for (int value = 0; value <= 10; ++value) {
        QAction *entry = statuses->addAction(statusText(value));
        entry->setCheckable(true);
        entry->setChecked(value == int(booking.status));
        exclusive->addAction(entry);
        const auto status = static_cast<BookingStatus>(value);
        // Settled when the menu is built: choosing the entry that is already ticked does nothing.
        const bool current = status == booking.status;
        connect(entry, &QAction::triggered, this, [this, bookingId, status, current] {
            if (!current)
                changeBookingStatus(bookingId, status);
        });
    }
    menu->addSeparator();

    // Check-in is offered only from Confirmed and check-out only from CheckedIn, so at most one of
    // the two appears. Cancelling and splitting are left out for a cancelled booking.
    if (booking.status == BookingStatus::Confirmed)
        add(tr("Einchecken"), true, [this, bookingId] { checkInBooking(bookingId); });
    if (booking.status == BookingStatus::CheckedIn)
        add(tr("Auschecken"), true, [this, bookingId] { checkOutBooking(bookingId); });
    if (booking.status != BookingStatus::Cancelled) {
        add(tr("Stornieren"), true, [this, bookingId] { cancelBooking(bookingId); });
        add(tr("Buchung teilen"), mayMove, [this, bookingId] { emit splitBookingRequested(bookingId); });
    }
    menu->addSeparator();
    // Payment and invoice are only announced by signal with the booking's id; the work is done by
    // the receiver.
    add(tr("Zahlung hinzufügen"), true, [this, bookingId] { emit paymentRequested(bookingId); });
    add(tr("Rechnung erstellen"), true, [this, bookingId] { emit invoiceRequested(bookingId); });
}

// ---- Booking actions -------------------------------------------------------------

void CalendarView::deleteBooking(int bookingId)
{
    // Asked before the question (no point asking) and after it (the status
    // may have changed meanwhile).
    auto allowed = [this](const Booking &booking) {
        // Tells whether the status permits deleting and, if not, shows the reason itself, so
        // callers simply return on false.
        if (BookingPermissions::allows(*m_dataStore, booking.status, Action::Delete))
            return true;
        MessagePrompt::warning(this, BookingPermissions::refusalTitle(),
                               BookingPermissions::refusalText(booking.status, Action::Delete));
        return false;
    };
    const Booking *booking = CalendarParts::findBooking(m_dataStore, bookingId);
    // The order matters: a booking that is gone ends the action silently, then comes the user's
    // edit access, and the status rule with its own warning is last.
    if (!booking || !EditAccess::allowed(this, m_dataStore, EditArea::Bookings) || !allowed(*booking))
        return;
    const Guest *guest = m_dataStore->guestService().guestById(booking->guest_id);
    // The four texts go into one arg() call, which fills all places in a single pass. In chained
    // calls, a guest name containing something like %2 would be taken for a place marker.
    const QString text = QStringLiteral("Möchten Sie die Buchung für %1 wirklich löschen?\n\nZeitraum: %2 - %3\nGesamtpreis: %4")
                             .arg(guest ? guestDisplayName(*guest) : QStringLiteral("Unbekannt"),
                                  CalendarParts::dayText(booking->start_date), CalendarParts::dayText(booking->end_date),
                                  BookingBarStyle::priceText(m_dataStore, *booking));
    if (MessagePrompt::question(this, tr("Buchung löschen"), text, QMessageBox::No) != QMessageBox::Yes)
        return;
    // The pointer from before the question may be stale now, so it is replaced before anything is
    // read through it.
    booking = CalendarParts::findBooking(m_dataStore, bookingId);
    if (!booking) {
        // Gone by another path while the question was open: nothing left to do.
        refreshBookings();
        return;
    }
    if (!allowed(*booking))
        return;
    // On failure nothing has changed for the listeners, so there is neither a refresh nor a
    // signal.
    if (!m_dataStore->bookingService().deleteBooking(bookingId)) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Buchung konnte nicht gelöscht werden."));
        return;
    }
    // The grid is rebuilt and the change announced before the success box opens, so the deleted
    // bar is not left standing behind it.
    refreshBookings();
    emit bookingsChanged();
    MessagePrompt::information(this, tr("Erfolg"), tr("Buchung wurde gelöscht."));
}

void CalendarView::duplicateBooking(int bookingId)
{
    const Booking *booking = CalendarParts::findBooking(m_dataStore, bookingId);
    if (!booking || !EditAccess::allowed(this, m_dataStore, EditArea::Bookings))
        return;
    // Works on a copy from here on. The overlap question may change the booking list, and the
    // pointer to the original is not used after it.
    Booking copy = *booking;
    // Id 0 marks a booking that is not stored yet; addBooking returns the new id.
    copy.id = 0;
    // The reference text identifies one booking (the guest portal finds it
    // by it): the copy gets its own from the model.
    copy.portal_access_code.clear();
    copy.created_at = copy.updated_at = QDateTime::currentDateTime();
    // The setting picks the status of the copy. The default "original" and any value not named
    // below leave the copied status as it is.
    const QString wanted = m_dataStore->settings(ModelData::BookingSettings)
                               .value(QStringLiteral("duplicate_status"), QStringLiteral("original"))
                               .toString();
    // The status has to be settled before the overlap question, because only a blocking status can
    // collide: a copy that stays cancelled is added without asking, while one turned into a
    // confirmed booking is checked.
    if (wanted == QLatin1String("tentative"))
        copy.status = BookingStatus::Tentative;
    else if (wanted == QLatin1String("confirmed"))
        copy.status = BookingStatus::Confirmed;
    else if (wanted == QLatin1String("guaranteed"))
        copy.status = BookingStatus::Guaranteed;
    // A duplicate sits on its original by design; any other stay in the
    // way is asked about.
    if (!confirmOverlap(this, m_dataStore, copy, bookingId))
        return;
    const int newId = m_dataStore->bookingService().addBooking(copy);
    refreshBookings();
    emit bookingsChanged();
    MessagePrompt::information(this, tr("Buchung dupliziert"),
                               tr("Buchung #%1 wurde als Buchung #%2 mit Status '%3' dupliziert.")
                                   .arg(bookingId)
                                   .arg(newId)
                                   .arg(statusText(int(copy.status))));
}

// Gives the sentence that warns about a change to the whole group, or an empty string when the
// change concerns this booking alone. Callers use the empty result to tell the two cases apart.
QString CalendarView::groupNote(int bookingId) const
{
    const Booking *booking = CalendarParts::findBooking(m_dataStore, bookingId);
    if (!booking || booking->group_id <= 0)
        return QString();
    const qsizetype members = m_dataStore->bookingService().bookingsInGroup(booking->group_id).size();
    // A group with a single remaining member is treated like a booking without a group.
    if (members < 2)
        return QString();
    return tr("Die Buchung gehört zu einer Gruppenbuchung: die Änderung gilt für alle %1 Buchungen der Gruppe:")
        .arg(members);
}

// Lists the booking itself first, then the other members of its group. For booking 12 in a group
// of 10, 12 and 15 the result is 12, 10, 15. The list is never empty: without a group, or when the
// booking is gone, it holds just the given id, which is why callers test for fewer than two.
QList<int> CalendarView::groupMemberIds(int bookingId) const
{
    QList<int> ids{bookingId};
    const Booking *booking = CalendarParts::findBooking(m_dataStore, bookingId);
    if (!booking || booking->group_id <= 0)
        return ids;
    for (const Booking &member : m_dataStore->bookingService().bookingsInGroup(booking->group_id)) {
        if (member.id != bookingId)
            ids << member.id;
    }
    return ids;
}

// Shows the affected bookings one per line under the question and returns true only when the
// button labelled with go is chosen.
bool CalendarView::confirmChanges(const QString &title, const QString &question, const QString &go,
                                  const QList<int> &ids)
{
    // A single booking needs no list, so the answer is yes without a box.
    if (ids.size() < 2)
        return true;
    QStringList lines;
    for (int id : ids) {
        const Booking *booking = CalendarParts::findBooking(m_dataStore, id);
        // A member that can no longer be found is left out of the list; the question is still
        // asked for the others.
        if (!booking)
            continue;
        // Guest and room may be missing from the data; the line then says so instead of dropping
        // the booking.
        const Guest *guest = m_dataStore->guestService().guestById(booking->guest_id);
        const Room *room = m_dataStore->reference().roomById(booking->room_id);
        lines << tr("Buchung #%1: %2, %3, %4 - %5")
                     .arg(QString::number(id), guest ? guestDisplayName(*guest) : tr("ohne Gast"),
                          room ? room->name : tr("ohne Zimmer"), CalendarParts::dayText(booking->start_date),
                          CalendarParts::dayText(booking->end_date));
    }
    MessagePrompt::Request request;
    request.parent = this;
    request.icon = QMessageBox::Question;
    request.title = title;
    request.text = question + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
    request.choices = {go, tr("Abbrechen")};
    // Choices count from 0, so 1 is the cancel button: both the preselected button and the Escape
    // key leave everything unchanged, and only 0 means go on.
    request.defaultChoice = 1;
    request.escapeChoice = 1;
    return MessagePrompt::choose(request) == 0;
}

// Changes the status of a booking and, through the model, of its group. A group is confirmed with
// a list first, then a possible overlap is asked about, and only then is the change stored as one
// step.
void CalendarView::changeBookingStatus(int bookingId, BookingStatus status)
{
    const Booking *booking = CalendarParts::findBooking(m_dataStore, bookingId);
    if (!booking || booking->status == status || !EditAccess::allowed(this, m_dataStore, EditArea::Bookings))
        return;
    // Both names are fetched before any box opens, because the closing message needs the old name
    // after the booking has already been changed.
    const QString oldName = statusText(int(booking->status));
    const QString newName = statusText(int(status));
    // The model hands a new status on to the whole group: that is asked.
    const QString note = groupNote(bookingId);
    if (!note.isEmpty()) {
        const QString question = tr("Status von '%1' zu '%2' ändern?\n\n%3").arg(oldName, newName, note);
        if (!confirmChanges(QStringLiteral("Status ändern"), question, tr("Status ändern"), groupMemberIds(bookingId)))
            return;
        // The list box ran an event loop: the booking may be gone by now or may already have the
        // wanted status, and then nothing is left to do.
        booking = CalendarParts::findBooking(m_dataStore, bookingId);
        if (!booking || booking->status == status)
            return;
    }
    Booking changed = *booking;
    changed.status = status;
    // Overlap matters only when the stay starts to block its room, that is, when it goes from a
    // non-blocking status to a blocking one. A stay that already blocks is not asked about again.
    // Its own id is ignored, as it would otherwise find itself.
    if (!StayRules::blocksRoom(booking->status) && !confirmOverlap(this, m_dataStore, changed, changed.id))
        return;
    storeForGroup(changed);
    refreshBookings();
    emit bookingsChanged();
    MessagePrompt::information(this, QStringLiteral("Status geändert"),
                               QStringLiteral("Status wurde von '%1' zu '%2' geändert.").arg(oldName, newName));
}

void CalendarView::storeForGroup(const Booking &changed)
{
    // The model hands the status on to the group: all of it is one undo step.
    BookingService &bookings = m_dataStore->bookingService();
    // Only one member is passed to updateBooking below, but the ids of all are needed here so that
    // the undo step covers the others that the model changes too.
    const QList<int> members = groupMemberIds(changed.id);
    if (members.size() < 2) {
        bookings.updateBooking(changed);
        return;
    }
    // The callback captures by reference, so it relies on recordTogether running it before
    // returning.
    bookings.recordTogether(members, tr("Status der Gruppenbuchung #%1 geändert").arg(changed.group_id),
                            [&] { bookings.updateBooking(changed); });
}

void CalendarView::checkInBooking(int bookingId)
{
    if (!CalendarParts::findBooking(m_dataStore, bookingId) || !EditAccess::allowed(this, m_dataStore, EditArea::Bookings))
        return;
    // Like the main window's check-in: this guest arrives, the rest of the
    // group keeps its statuses.
    m_dataStore->bookingService().setBookingStatus(bookingId, BookingStatus::CheckedIn);
    refreshBookings();
    emit bookingsChanged();
}

void CalendarView::checkOutBooking(int bookingId)
{
    if (!CalendarParts::findBooking(m_dataStore, bookingId) || !EditAccess::allowed(this, m_dataStore, EditArea::Bookings))
        return;
    // setBookingStatus is used here as for check-in, not storeForGroup, and no question comes
    // first. The status is set before the invoice part: a refused or declined invoice does not
    // take the check-out back.
    m_dataStore->bookingService().setBookingStatus(bookingId, BookingStatus::CheckedOut);
    // The same guard as every check-out: a booking already invoiced is
    // not invoiced again.
    if (CheckOutInvoice::wanted(*m_dataStore, bookingId)) {
        // An empty text means that nothing speaks against an invoice. This is asked before the
        // bank details, so nobody has to answer for missing details on an invoice that cannot be
        // made anyway.
        if (const QString why = m_dataStore->invoicing().refusalForBooking(bookingId); !why.isEmpty())
            MessagePrompt::warning(this, tr("Keine Rechnung möglich"), why);
        else if (BankDetailsCheck::confirmMissing(this, m_dataStore))
            createCheckOutInvoice(bookingId);
    }
    // Runs once after the invoice part, however that ended, since the new status has to be shown
    // in each case.
    refreshBookings();
    emit bookingsChanged();
}

// Passes on the result of the invoice creation, or 0 when there is no store. The check-out above
// does not use the result.
int CalendarView::createCheckOutInvoice(int bookingId)
{
    return m_dataStore ? CheckOutInvoice::create(*m_dataStore, bookingId) : 0;
}

void CalendarView::cancelBooking(int bookingId)
{
    if (!CalendarParts::findBooking(m_dataStore, bookingId) || !EditAccess::allowed(this, m_dataStore, EditArea::Bookings))
        return;
    const QString question = tr("Möchten Sie die Buchung wirklich stornieren?");
    // Decides the form of the question: a plain yes or no for a single booking, the list of all
    // members for a group, since the cancellation is handed on to the whole group.
    const QString note = groupNote(bookingId);
    if (note.isEmpty()) {
        if (MessagePrompt::question(this, tr("Buchung stornieren"), question, QMessageBox::No) != QMessageBox::Yes)
            return;
    } else if (!confirmChanges(tr("Buchung stornieren"), question + QStringLiteral("\n\n") + note, tr("Stornieren"),
                               groupMemberIds(bookingId))) {
        return;
    }
    // Looked up only after the question, so the copy below starts from the booking's current data.
    // A cancelled stay blocks no room, so no overlap question is needed here.
    const Booking *booking = CalendarParts::findBooking(m_dataStore, bookingId);
    if (!booking)
        return;
    Booking changed = *booking;
    changed.status = BookingStatus::Cancelled;
    storeForGroup(changed);
    refreshBookings();
    emit bookingsChanged();
}

// ---- Day statistics --------------------------------------------------------------

void CalendarView::showDayStatistics(QDate date)
{
    // Without a store or a valid day there is nothing to count, and no box appears.
    if (!m_dataStore || !date.isValid())
        return;
    int activeRooms = 0;
    int occupied = 0;
    int arrivals = 0;
    int departures = 0;
    for (const Room &room : m_dataStore->rooms()) {
        // Inactive rooms are left out of everything: the room total, the occupancy and also the
        // arrivals and departures.
        if (!room.is_active)
            continue;
        ++activeRooms;
        bool roomOccupied = false;
        for (const Booking &booking : m_dataStore->bookingService().bookingsForRoom(room.id)) {
            // Cancelled stays count neither as a departure nor as an arrival.
            if (StayRules::isCancelled(booking.status))
                continue;
            // A guest leaving today departs today, checked out already or
            // not; the night before was the last one.
            if (booking.end_date.date() == date)
                ++departures;
            // Departures are counted above this test because a stay does not cover the night of
            // its departure day. A stay from the 3rd to the 5th counts as arrival and occupied on
            // the 3rd, as occupied on the 4th, and only as departure on the 5th.
            if (!StayRules::blocksRoom(booking.status) || !StayRules::coversNight(booking, date))
                continue;
            // A flag per room instead of a direct count, so a room with several matching stays
            // counts as occupied once.
            roomOccupied = true;
            if (booking.start_date.date() == date)
                ++arrivals;
        }
        if (roomOccupied)
            ++occupied;
    }
    // The guard avoids a division by zero when no room is active. The factor 100.0 makes the
    // calculation floating point: 3 occupied of 8 rooms give 37.5.
    const double occupancy = activeRooms > 0 ? occupied * 100.0 / activeRooms : 0.0;
    MessagePrompt::information(this, tr("Tagesauswertung: %1").arg(date.toString(QStringLiteral("dd.MM.yyyy"))),
                               tr("Zimmer gesamt: %1\nBelegt: %2\nAuslastung: %3\nAnkünfte: %4\nAbreisen: %5")
                                   .arg(activeRooms)
                                   .arg(occupied)
                                   .arg(NumberText::percent(occupancy, 1))
                                   .arg(arrivals)
                                   .arg(departures));
}
