#include "model/editgate.h"

#include "model/datastore.h"

namespace {

const char *const kGateName = "quelmontEditGate";

EditGate *gateOf(const DataStore *store)
{
    return store ? dynamic_cast<EditGate *>(store->findChild<QObject *>(QLatin1String(kGateName),
                                                                        Qt::FindDirectChildrenOnly))
                 : nullptr;
}

} // namespace

void EditGate::install(DataStore &store, std::unique_ptr<EditGate> gate)
{
    delete gateOf(&store);
    if (!gate)
        return;
    gate->setObjectName(QLatin1String(kGateName));
    gate.release()->setParent(&store);
}

QString EditGate::refusalFor(const DataStore *store, EditArea area)
{
    const EditGate *gate = gateOf(store);
    return gate ? gate->refusal(area) : QString();
}
