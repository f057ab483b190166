#pragma once

#include "model/booking.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

class DataStore;

// The rules of the booking overview list, apart from its table: which
// bookings a filter keeps, how they split into pages, what a row shows and
// how a page is written as CSV.
namespace BookingOverview {

constexpr int PageSize = 50;

// The status each filter entry keeps, in the entry order; -1 keeps all.
QList<int> statusFilterValues();

struct Query {
    int status = -1;
    QString search; // trimmed and lower-cased here
    QDate from;
    QDate to;
};

// The bookings the query keeps, in model order.
QList<Booking> filter(const DataStore &store, const Query &query);

struct Page {
    int page = 1;      // counted from 1
    int pageCount = 1; // at least 1
    int first = 0;     // index of the page's first booking
    int end = 0;       // one past its last
};

// The requested page clamped into 1 .. number of pages.
Page page(int count, int requestedPage, int pageSize = PageSize);
// The page holding the booking, or 0 when it is not in the list.
int pageHolding(const QList<Booking> &bookings, int bookingId, int pageSize = PageSize);

enum Column { StatusName, StatusMark, Number, From, To, RoomName, RoomTypeName, Persons, GuestName, Created, ColumnCount };
QStringList headers();
// The ten cell texts of a booking's row; day and month names in the given
// locale. The export keeps the C locale's (Mon, Feb), the table shows the
// language's.
QStringList cells(const DataStore &store, const Booking &booking, const QLocale &locale = QLocale::c());

// Header and rows, comma-separated, quoted where needed and guarded
// against spreadsheet formulas; UTF-8 without byte-order mark.
QByteArray csv(const QList<QStringList> &rows);

} // namespace BookingOverview
