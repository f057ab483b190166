/*
 * Turns the gate's refusal text into a yes or no: an empty text means allowed, and allowed() shows
 * any other text to the user before it answers false.
 */
#include "ui/editaccess.h"

#include "model/datastore.h"
#include "ui/messageprompt.h"

#include <QCoreApplication>

namespace EditAccess {

bool allowed(QWidget *parent, const DataStore *store, EditArea area)
{
    const QString refusal = EditGate::refusalFor(store, area);
    if (refusal.isEmpty())
        return true;
    MessagePrompt::warning(parent, QCoreApplication::translate("EditAccess", "Keine Berechtigung"), refusal);
    return false;
}

bool mayEdit(const DataStore *store, EditArea area)
{
    return EditGate::refusalFor(store, area).isEmpty();
}

} // namespace EditAccess
