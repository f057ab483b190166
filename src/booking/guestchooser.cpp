/*
 * Forwards a guest request and its callback to the installed opener; with none installed, the
 * request is dropped silently.
 */
#include "booking/guestchooser.h"

namespace GuestChooser {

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

void open(const Request &request, const Chosen &chosen)
{
    if (currentOpener())
        currentOpener()(request, chosen);
}

} // namespace GuestChooser
