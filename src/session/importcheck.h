#pragma once

#include <QCoreApplication>
#include <QString>

class DataStore;

// What an imported house holds that looks wrong: invoices without their
// booking, invoices whose total differs from the booking's, confirmed
// bookings without an invoice. One text for the message after an import.
class ImportCheck
{
    Q_DECLARE_TR_FUNCTIONS(ImportCheck)

public:
    static QString report(const DataStore &store);
};
