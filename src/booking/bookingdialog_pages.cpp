// The compact form of an existing booking and the further pages. They
// start empty; what they show and edit joins the editor page by page.

#include "booking/bookingdialog.h"

#include "model/datastore.h"
#include "model/guestservice.h"

#include <QVBoxLayout>

namespace {
QWidget *emptyPage()
{
    auto *page = new QWidget;
    new QVBoxLayout(page);
    return page;
}
} // namespace

QWidget *BookingDialog::createEditForm()
{
    auto *form = new QWidget(generalTab);
    new QVBoxLayout(form);
    populateRooms();
    return form;
}

void BookingDialog::loadBooking()
{
    if (!dataStore)
        return;
    if (const Guest *guest = dataStore->guestService().guestById(booking.guest_id))
        mainGuest = *guest;
}

QWidget *BookingDialog::createGuestsTab()
{
    return emptyPage();
}

QWidget *BookingDialog::createCorrespondenceTab()
{
    return emptyPage();
}

QWidget *BookingDialog::createOverviewTab()
{
    return emptyPage();
}
