#pragma once

#include "model/editgate.h"

class DataStore;
class QWidget;

// The check every window makes where it changes records: asks the model's
// gate and, when the signed-in user may not, says why and answers false so
// that nothing is changed.
namespace EditAccess {

// No store: nothing to change, so nothing to refuse.
bool allowed(QWidget *parent, const DataStore *store, EditArea area);
// The same without a message, for enabling controls.
bool mayEdit(const DataStore *store, EditArea area);

} // namespace EditAccess
