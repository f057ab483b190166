// The further pages of the editor. They start empty; what they show and
// edit joins the editor page by page.

#include "booking/bookingdialog.h"

#include <QVBoxLayout>

namespace {
QWidget *emptyPage()
{
    auto *page = new QWidget;
    new QVBoxLayout(page);
    return page;
}
} // namespace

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
