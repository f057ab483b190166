#pragma once

#include "model/modelservice.h"

// The sample hotel (room types, rooms, guests, bookings around today).
// Meant for an empty model; every call adds a further set.
class DemoData : public ModelService
{
public:
    explicit DemoData(DataStore &store) : ModelService(store) {}
    void load();
    // Invoices (paid, part-paid, open) and payments for the bookings of
    // load(), made by the invoice and booking services as a user's would
    // be, so payment state, open list and reports agree. Runs after load()
    // on the same object; the records take ids after those of load().
    void addInvoicesAndPayments();

private:
    QList<int> m_bookingIds; // of the last load(), in table order
};
