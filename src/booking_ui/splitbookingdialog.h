#pragma once

#include "booking_ui/recordformdialog.h"
#include "model/booking.h"

#include <QDateTime>

class QDateEdit;

// Asks for the day at which a booking is split in two; the receiver of
// bookingSplitRequested performs the split.
class SplitBookingDialog : public RecordFormDialog<Booking>
{
    Q_OBJECT

public:
    SplitBookingDialog(DataStore *store, const Booking *booking, QWidget *parent = nullptr);

signals:
    void bookingSplitRequested(int bookingId, const QDateTime &splitDate);

private slots:
    void acceptSplit();

private:
    friend class TestRecordDialogs;

    QDateEdit *m_splitDateEdit = nullptr;
};
