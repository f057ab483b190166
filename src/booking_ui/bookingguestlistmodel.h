#pragma once

#include "booking_ui/recordsnapshot.h"
#include "model/guestside.h"
#include "ui/cachedrecordtablemodel.h"

// The further guests of one booking: name, birth date and nationality
// (not kept, shown as "-"), arrival and departure. A row whose guest is
// gone shows no cells.
class BookingGuestListModel : public CachedTextTableModel
{
    Q_OBJECT

public:
    explicit BookingGuestListModel(QObject *parent = nullptr);

    void setBooking(int bookingId);

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    Touch touchedBy(const ModelChange &change) const override;
    QStringList buildRow(int id) const override;

private:
    int m_bookingId = 0;
    mutable RecordSnapshot<BookingGuest> m_entries;
};
