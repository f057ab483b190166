#include "booking/bookingdocuments.h"

namespace BookingDocuments {

namespace {
NewDocumentOpener &currentNewDocumentOpener()
{
    static NewDocumentOpener opener;
    return opener;
}

Viewer &currentViewer()
{
    static Viewer viewer;
    return viewer;
}
} // namespace

void setNewDocumentOpener(NewDocumentOpener opener)
{
    currentNewDocumentOpener() = std::move(opener);
}

bool openNew(NewDocument kind, DataStore *store, const Booking &booking, QWidget *parent)
{
    return currentNewDocumentOpener() ? currentNewDocumentOpener()(kind, store, booking, parent) : false;
}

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
