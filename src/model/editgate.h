#pragma once

#include "model/modelchange.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class DataStore;

// The kinds of records a person at the desk changes, each under its own
// right.
enum class EditArea { Bookings, Guests, Invoices, Payments, Settings, Users };

// Says whether the person at the desk may change records of an area. The
// model does not know who that is: the application puts a gate on each
// model it opens, and every window asks it where it makes the change
// (EditAccess in the UI area), and every write of the model passes it
// (ChangeNotice), so no path changes what the person may not. A model
// without a gate allows everything.
class EditGate : public QObject
{
public:
    EditGate() = default;
    // Empty when the change is allowed; otherwise the German reason.
    virtual QString refusal(EditArea area) const = 0;

    // The check every write of the model makes: no area stands for the
    // records under no one area's right (rooms, settings, prices), which
    // only a person who may change nothing is refused.
    virtual QString writeRefusal(std::optional<EditArea> area) const
    {
        return area ? refusal(*area) : QString();
    }

    // The gate becomes the store's (owned by it), replacing any earlier
    // one; null takes the gate away.
    static void install(DataStore &store, std::unique_ptr<EditGate> gate);
    // Empty when the store has no gate or its gate allows the change.
    static QString refusalFor(const DataStore *store, EditArea area);
    // Empty when a write of this kind may go into the store; a change of
    // kind All (a load, the model filled anew) is never refused.
    static QString refusalForWrite(const DataStore *store, ModelChange::Kind kind);
    // Empty unless the person at the desk may change nothing at all.
    static QString refusalForEveryWrite(const DataStore *store);
};
