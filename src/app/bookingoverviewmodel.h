#pragma once

#include "model/bookingoverview.h"
#include "ui/cachedrecordtablemodel.h"

#include <QStringList>

// What a row of the booking overview shows: its cells and the status whose
// colour the status column takes.
struct BookingOverviewRow {
    QStringList cells;
    int status = 0;
    bool operator==(const BookingOverviewRow &other) const
    {
        return cells == other.cells && status == other.status;
    }
};

// The rows of the booking overview: one page of the bookings a query
// keeps, with the columns of BookingOverview. The status column carries
// the booking id under Qt::UserRole and the status colour as foreground.
// While the model changes, the page follows the booking that headed it,
// so that outside changes do not shift what is shown.
class BookingOverviewModel : public CachedRecordTableModel<BookingOverviewRow>
{
    Q_OBJECT

public:
    explicit BookingOverviewModel(QObject *parent = nullptr);

    // A new query or page, taken as asked (clamped into the pages there are)
    // in a new list. With `keepAnchor` the page follows the booking that
    // headed it, and the rows that stay are kept.
    void setQuery(const BookingOverview::Query &query, int page, bool keepAnchor = false);
    int page() const { return m_page.page; }
    int pageCount() const { return m_page.pageCount; }
    int found() const { return m_found; }
    int bookingIdAt(int row) const { return idAt(row); }

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QVariant cell(int id, int column, int role) const override;
    Touch touchedBy(const ModelChange &change) const override;
    BookingOverviewRow buildRow(int id) const override;

private:
    BookingOverview::Query m_query;
    mutable int m_requestedPage = 1;
    // Read with the ids; the next read of a change starts from them.
    mutable bool m_followFirst = false;
    mutable BookingOverview::Page m_page;
    mutable int m_pageFirstBooking = 0;
    mutable int m_found = 0;
};
