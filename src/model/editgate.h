#pragma once

#include <QObject>
#include <QString>

#include <memory>

class DataStore;

// The kinds of records a person at the desk changes, each under its own
// right.
enum class EditArea { Bookings, Guests, Invoices, Payments, Settings, Users };

// Says whether the person at the desk may change records of an area. The
// model does not know who that is: the application puts a gate on each
// model it opens, and every window asks it where it makes the change
// (EditAccess in the UI area). A model without a gate allows everything.
class EditGate : public QObject
{
public:
    EditGate() = default;
    // Empty when the change is allowed; otherwise the German reason.
    virtual QString refusal(EditArea area) const = 0;

    // The gate becomes the store's (owned by it), replacing any earlier
    // one; null takes the gate away.
    static void install(DataStore &store, std::unique_ptr<EditGate> gate);
    // Empty when the store has no gate or its gate allows the change.
    static QString refusalFor(const DataStore *store, EditArea area);
};
