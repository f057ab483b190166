/*
 * Routes requests to edit a letter or invoice through one installed function, kept in a
 * function-local static so that it exists before its first use.
 */
#include "booking/bookingdocuments.h"

namespace BookingDocuments {

namespace {
Opener &currentOpener()
{
    static Opener opener;
    return opener;
}
} // namespace

void setOpener(Opener opener)
{
    currentOpener() = std::move(opener);
}

bool available()
{
    return bool(currentOpener());
}

bool open(Kind kind, DataStore *store, const Booking &booking, QWidget *parent)
{
    return currentOpener() ? currentOpener()(kind, store, booking, parent) : false;
}

} // namespace BookingDocuments
