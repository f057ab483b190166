// The report dialogs, each opened modally on the current model.

#include "app/mainwindow.h"

#include "reports_ui/citytaxreportdialog.h"
#include "reports_ui/guestoriginreportdialog.h"
#include "reports_ui/occupancyreportdialog.h"
#include "reports_ui/paymentmethodreportdialog.h"
#include "reports_ui/revenuereportdialog.h"
#include "reports_ui/vatreportdialog.h"

namespace {

// Works for each dialog class whose constructor takes the store and a parent widget. The call
// returns only when the report is closed.
template<typename Dialog> void runReport(DataStore *store, QWidget *parent)
{
    auto *dialog = new Dialog(store, parent);
    dialog->exec();
    // The main window is the parent, so without this line each report opened would stay in memory
    // until the window itself goes. The deletion waits for the event loop, after pending events of
    // the dialog.
    dialog->deleteLater();
}

} // namespace

void MainWindow::onShowReports()
{
    runReport<OccupancyReportDialog>(dataStore(), this);
}

void MainWindow::onShowRevenueReport()
{
    runReport<RevenueReportDialog>(dataStore(), this);
}

void MainWindow::onShowPaymentMethodReport()
{
    runReport<PaymentMethodReportDialog>(dataStore(), this);
}

void MainWindow::onShowVatReport()
{
    runReport<VatReportDialog>(dataStore(), this);
}

void MainWindow::onShowGuestOriginReport()
{
    runReport<GuestOriginReportDialog>(dataStore(), this);
}

void MainWindow::onShowCityTaxReport()
{
    runReport<CityTaxReportDialog>(dataStore(), this);
}
