#include "app/bookingoverviewmodel.h"

#include "model/bookingservice.h"
#include "model/bookingstatus.h"
#include "model/datastore.h"

#include <QBrush>
#include <QLocale>

BookingOverviewModel::BookingOverviewModel(QObject *parent)
    : CachedRecordTableModel(parent)
{
}

void BookingOverviewModel::setQuery(const BookingOverview::Query &query, int page, bool keepAnchor)
{
    m_query = query;
    m_requestedPage = page;
    if (keepAnchor) {
        resync();
        return;
    }
    m_followFirst = false;
    reload();
}

QStringList BookingOverviewModel::headers() const
{
    return BookingOverview::headers();
}

QList<int> BookingOverviewModel::currentIds() const
{
    const QList<Booking> bookings = BookingOverview::filter(*dataStore(), m_query);
    // The booking that headed the page when it was chosen stays its anchor
    // through any number of changes, as long as it is listed.
    int holding = 0;
    if (m_followFirst && m_pageFirstBooking > 0)
        holding = BookingOverview::pageHolding(bookings, m_pageFirstBooking);
    if (holding > 0)
        m_requestedPage = holding;
    m_followFirst = true;
    m_page = BookingOverview::page(int(bookings.size()), m_requestedPage);
    m_requestedPage = m_page.page;
    if (holding == 0)
        m_pageFirstBooking = m_page.first < m_page.end ? bookings.at(m_page.first).id : 0;
    m_found = int(bookings.size());
    QList<int> ids;
    ids.reserve(m_page.end - m_page.first);
    for (int i = m_page.first; i < m_page.end; ++i)
        ids.append(bookings.at(i).id);
    return ids;
}

BookingOverviewRow BookingOverviewModel::buildRow(int id) const
{
    const Booking *booking = dataStore()->bookingService().bookingById(id);
    if (!booking)
        return {};
    // The language's day and month names; the export takes the C locale's.
    return {BookingOverview::cells(*dataStore(), *booking, QLocale()), int(booking->status)};
}

QVariant BookingOverviewModel::cell(int id, int column, int role) const
{
    const bool statusColumn = column == BookingOverview::StatusName;
    if (role == Qt::UserRole)
        return statusColumn ? QVariant(id) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole)
        return QVariant();
    const BookingOverviewRow &shown = row(id);
    if (role == Qt::ForegroundRole)
        return statusColumn ? QVariant(QBrush(bookingStatusColor(shown.status))) : QVariant();
    return shown.cells.value(column);
}

RecordTableModel::Touch BookingOverviewModel::touchedBy(const ModelChange &change) const
{
    // Names the rows show, and which the search finds; each row is
    // compared with what it showed.
    return Touch::following(change, ModelChange::Booking,
                            {ModelChange::Guest, ModelChange::BookingGuest, ModelChange::Room, ModelChange::RoomType});
}
