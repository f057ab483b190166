#pragma once

#include "model/booking.h"
#include "model/documents.h"

#include <QDialog>

class DataStore;

// Records a booking confirmation with the booking's positions and total;
// the confirmation viewer shows and prints it.
class ConfirmationDialog : public QDialog
{
    Q_OBJECT

public:
    ConfirmationDialog(DataStore *store, const Booking &booking, QWidget *parent = nullptr,
                       Confirmation *existing = nullptr);

signals:
    void confirmationSaved(const Confirmation &confirmation);

public slots:
    void saveConfirmation();

private:
    DataStore *m_store = nullptr;
    Booking m_booking;
    Confirmation *m_existing = nullptr;
    bool m_editing = false;
};
