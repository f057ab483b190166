#pragma once

#include <QDateTime>
#include <QDialog>

#include "model/booking.h"

class DataStore;
class QDateEdit;

// Asks for the day at which a booking is split in two; the receiver of
// bookingSplitRequested performs the split.
class SplitBookingDialog : public QDialog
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

    DataStore *m_store;
    Booking m_booking;
    QDateEdit *m_splitDateEdit = nullptr;
};
