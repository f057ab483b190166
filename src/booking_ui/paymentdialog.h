#pragma once

#include "booking_ui/recordformdialog.h"

#include "model/booking.h"
#include "model/bookingitems.h"

class PaymentForm;

// Records one payment for a booking and stores it itself.
class PaymentDialog : public RecordFormDialog<Booking>
{
    Q_OBJECT

public:
    PaymentDialog(DataStore *store, const Booking *booking, QWidget *parent = nullptr);

signals:
    void paymentSaved(const Payment &payment);

private slots:
    void acceptPayment();

private:
    friend class TestRecordDialogs;

    PaymentForm *m_form = nullptr;
};
