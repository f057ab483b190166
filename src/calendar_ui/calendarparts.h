#pragma once

#include "model/bookingservice.h"
#include "model/datastore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

// Small pieces the calendar's files share.
namespace CalendarParts {

// A text of the calendar view's translations.
inline QString tr(const char *text)
{
    return QCoreApplication::translate("CalendarView", text);
}

// A day as the calendar's messages write it.
inline QString dayText(const QDateTime &moment)
{
    return moment.date().toString(QStringLiteral("dd.MM.yyyy"));
}

inline const Booking *findBooking(DataStore *store, int id)
{
    return store && id > 0 ? store->bookingService().bookingById(id) : nullptr;
}

} // namespace CalendarParts
