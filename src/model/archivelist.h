#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class DataStore;

// The finished bookings of a year (checked out, cancelled, no-show) as the
// archive window lists and exports them.
namespace ArchiveList {

// The status choices in their order: all, checked out, cancelled, no-show.
QList<int> statusChoices();
// The year and the five before it, newest first.
QList<int> years(int currentYear);
bool isArchived(int status);

struct Row {
    int bookingId = 0;
    int status = 0;
    qint64 totalCents = 0;
    QStringList cells; // the seven column texts
};

QStringList headers();
// Taken when archived, when the year of the end date or of the start date
// is the year, and when the status is the chosen one
// (any when negative); in model order.
QList<Row> rows(const DataStore &store, int year, int status);
// The text colour of the status cell.
QString statusColor(int status);

// Semicolon-separated, quoted where needed and guarded against formulas.
QByteArray csv(const QList<Row> &rows);

} // namespace ArchiveList
