#pragma once

#include <QDialog>

#include "model/booking.h"
#include "model/bookingitems.h"

class DataStore;
class PaymentForm;

// Records one payment for a booking and stores it itself.
class PaymentDialog : public QDialog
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

    DataStore *m_store;
    Booking m_booking;
    PaymentForm *m_form = nullptr;
};
