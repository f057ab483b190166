/*
 * Attaches one gate to a store as a named child object and looks it up again for every question.
 * The store's child list is the only record of the gate, so the gate is destroyed with its store.
 * An empty answer means allowed, which is also the result without a store or a gate.
 */
#include "model/editgate.h"

#include "model/datastore.h"

namespace {

const char *const kGateName = "quelmontEditGate";

// The search is for a plain QObject with a cast afterwards, since EditGate has no Q_OBJECT macro
// for findChild to match on.
EditGate *gateOf(const DataStore *store)
{
    return store ? dynamic_cast<EditGate *>(store->findChild<QObject *>(QLatin1String(kGateName),
                                                                        Qt::FindDirectChildrenOnly))
                 : nullptr;
}

std::optional<EditArea> areaOf(ModelChange::Kind kind)
{
    switch (kind) {
    case ModelChange::Booking:
    case ModelChange::BookingGuest:
    case ModelChange::BookingLabel:
    case ModelChange::BookingGroup:
    case ModelChange::Service:
        return EditArea::Bookings;
    case ModelChange::Guest:
    case ModelChange::GuestGroup:
    case ModelChange::GuestCommunication:
    case ModelChange::GuestNote:
    case ModelChange::Correspondence:
        return EditArea::Guests;
    case ModelChange::Invoice:
    case ModelChange::Offer:
    case ModelChange::Confirmation:
        return EditArea::Invoices;
    case ModelChange::Payment:
    case ModelChange::PaymentPlan:
        return EditArea::Payments;
    // A kind not listed above belongs to no area, and the base writeRefusal lets it pass; a new
    // kind that needs a right must be added here.
    default:
        return std::nullopt;
    }
}

} // namespace

void EditGate::install(DataStore &store, std::unique_ptr<EditGate> gate)
{
    // The old gate goes first, as two children of the same name would leave the lookup ambiguous.
    // Deleting null does nothing.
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

QString EditGate::refusalForWrite(const DataStore *store, ModelChange::Kind kind)
{
    if (kind == ModelChange::All)
        return QString();
    const EditGate *gate = gateOf(store);
    return gate ? gate->writeRefusal(areaOf(kind)) : QString();
}

QString EditGate::refusalForEveryWrite(const DataStore *store)
{
    const EditGate *gate = gateOf(store);
    // The base writeRefusal answers no area with an empty text, so only a gate overriding it can
    // refuse here.
    return gate ? gate->writeRefusal(std::nullopt) : QString();
}
