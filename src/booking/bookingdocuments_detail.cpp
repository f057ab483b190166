/*
 * Shows a stored document through one installed viewer; view returns whether there was a viewer to
 * call, not what the viewer did.
 */
#include "booking/bookingdocuments.h"

namespace BookingDocuments {

namespace {
Viewer &currentViewer()
{
    static Viewer viewer;
    return viewer;
}
} // namespace

void setViewer(Viewer viewer)
{
    currentViewer() = std::move(viewer);
}

bool view(Stored kind, DataStore *store, int documentId, QWidget *parent)
{
    if (!currentViewer())
        return false;
    currentViewer()(kind, store, documentId, parent);
    return true;
}

} // namespace BookingDocuments
