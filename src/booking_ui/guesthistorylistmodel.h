#pragma once

#include "booking_ui/recordsnapshot.h"
#include "model/booking.h"
#include "ui/cachedrecordtablemodel.h"

// A guest's other bookings, the latest arrival first: "Buchung", "Zimmer",
// "Anreise", "Abreise", "Nächte", "Status" and "Umsatz".
class GuestHistoryListModel : public CachedTextTableModel
{
    Q_OBJECT

public:
    explicit GuestHistoryListModel(QObject *parent = nullptr);

    // The stays of this guest but the given booking; none for a guest not
    // in the store.
    void setGuest(int guestId, int exceptBookingId);

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QStringList buildRow(int id) const override;

private:
    int m_guestId = 0;
    int m_exceptBookingId = 0;
    // The bookings as last read, for the cells.
    mutable RecordSnapshot<Booking> m_stays;
};
