// The report dialogs, each opened modally on the current model.

#include "app/outputactions.h"

#include "app/appcontext.h"
#include "model/datastore.h"
#include "reports_ui/citytaxreportdialog.h"
#include "reports_ui/guestoriginreportdialog.h"
#include "reports_ui/occupancyreportdialog.h"
#include "reports_ui/paymentmethodreportdialog.h"
#include "reports_ui/revenuereportdialog.h"
#include "reports_ui/vatreportdialog.h"
#include "session/housefile.h"

#include <QAction>
#include <QWidget>

namespace {

using Runner = void (*)(DataStore *store, QWidget *parent);

// Blocks in exec() until the user closes the dialog, so showReport() returns only then. A type
// used here must be constructible from a store and a parent; in return all instances share the one
// signature that Runner names.
template<typename Dialog> void runReport(DataStore *store, QWidget *parent)
{
    auto *dialog = new Dialog(store, parent);
    dialog->exec();
    // The dialog was made with new for this one run, so it is given up here; the event loop does
    // the deletion afterwards.
    dialog->deleteLater();
}

} // namespace

OutputActions::OutputActions(AppContext &context, QWidget *window)
    : QObject(window)
    , m_context(context)
    , m_window(window)
{
    // The row order counts: the actions are appended in this order and reportAction() finds them
    // by the number of the enum value, so GuestOrigin (4) has to be the fifth row.
    const std::pair<Report, QString> reports[] = {
        {Report::Occupancy, tr("Berichte")},
        {Report::Revenue, tr("Umsatz-Report")},
        {Report::PaymentMethods, tr("Zahlungsarten-Report")},
        {Report::Vat, tr("USt-Voranmeldung...")},
        {Report::GuestOrigin, tr("Gast-Herkunft...")},
        {Report::CityTax, tr("CityTax / Kurtaxe...")},
    };
    for (const auto &[report, text] : reports) {
        auto *action = new QAction(text, this);
        // The init capture copies the value, since the loop's binding refers into a local array
        // that is gone when the action fires.
        connect(action, &QAction::triggered, this, [this, report = report] { showReport(report); });
        m_reports.append(action);
    }
    m_export = new QAction(tr("Exportieren..."), this);
    connect(m_export, &QAction::triggered, this, &OutputActions::exportData);
    m_printList = new QAction(tr("Liste drucken..."), this);
    connect(m_printList, &QAction::triggered, this, &OutputActions::printList);
}

QAction *OutputActions::reportAction(Report report) const
{
    return m_reports.at(int(report));
}

QString OutputActions::dataDir() const
{
    // Without a house file the save prompts get an empty start folder.
    return m_context.houseFile() ? m_context.houseFile()->dataDir() : QString();
}

void OutputActions::showReport(Report report)
{
    // In the order of Report.
    static const Runner runners[] = {&runReport<OccupancyReportDialog>,     &runReport<RevenueReportDialog>,
                                     &runReport<PaymentMethodReportDialog>, &runReport<VatReportDialog>,
                                     &runReport<GuestOriginReportDialog>,   &runReport<CityTaxReportDialog>};
    // The number of the enum value picks the entry: Report::Vat is 3 and runs the VatReportDialog.
    // A new Report therefore needs an entry here and a row in the constructor. The model is
    // fetched at each call, so a dialog opened after a change of project works on the new one.
    runners[int(report)](m_context.model().get(), m_window);
}
