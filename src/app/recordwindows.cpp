#include "app/recordwindows.h"

#include "app/appcontext.h"
#include "app/archivedialog.h"
#include "app/cashbookdialog.h"
#include "app/extrasdialog.h"
#include "app/modelbounddialog.h"
#include "booking_ui/bookingdetailwindow.h"
#include "exchange_ui/icalimportdialog.h"
#include "masterdata_ui/objectmanagementwindow.h"
#include "masterdata_ui/pricemanagementdialog.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "receivables_ui/bankimportdialog.h"
#include "receivables_ui/openinvoicesdialog.h"
#include "receivables_ui/paymentreminderdialog.h"
#include "session/housefile.h"
#include "ui/messageprompt.h"
#include "users/auditlogger.h"

#include <QAction>
#include <QTimer>

RecordWindows::RecordWindows(AppContext &context, WindowHooks window, Hooks hooks)
    : WindowHandler(context, std::move(window))
    , m_back(std::move(hooks))
{
    m_properties = addCommand(tr("Objektverwaltung"), QKeySequence(), [this] { showProperties(0); });
    m_allRooms = addCommand(tr("Alle Zimmer"), QKeySequence(), [this] { showProperties(1); });
    m_openInvoices = addCommand(tr("Offene Rechnungen"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
                                [this] { showOpenInvoices(); });
    m_reminders = addCommand(tr("Zahlungserinnerungen"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M),
                             [this] { showReminders(); });
    m_icalImport = addCommand(tr("iCal-Import..."), QKeySequence(), [this] { importICal(); });
    m_bankImport = addCommand(tr("Kontoauszug importieren..."), QKeySequence(), [this] { importBankStatement(); });
}

// A modal window that needs loaded data, over the window and bound to the
// model while open; without data the user is told `missing` and nothing
// opens (false).
template <typename Dialog>
bool RecordWindows::runOnModel(const QString &missing, const std::function<void(Dialog &)> &prepare)
{
    if (!m_context.model()) {
        MessagePrompt::warning(m_hooks.window, tr("Fehler"), missing);
        return false;
    }
    Dialog dialog(m_context.model().get(), m_hooks.window);
    bindDialogToModel(&dialog, m_context);
    if (prepare)
        prepare(dialog);
    dialog.exec();
    return true;
}

namespace {
// Typing a name changes the model once per keystroke; the file is written
// when the edits pause this long.
constexpr int kEditSaveDelayMs = 500;
} // namespace

void RecordWindows::showProperties(int tab)
{
    if (!m_context.model())
        return;
    const DataStore *edited = m_context.model().get();
    auto *window = new ObjectManagementWindow(m_context.model().get(), m_hooks.window);
    bindDialogToModel(window, m_context);
    window->setCurrentTab(tab);
    auto *pendingSave = new QTimer(window);
    pendingSave->setSingleShot(true);
    pendingSave->setInterval(kEditSaveDelayMs);
    connect(window, &ObjectManagementWindow::dataChanged, pendingSave, qOverload<>(&QTimer::start));
    connect(pendingSave, &QTimer::timeout, this, [this] { m_hooks.save(); });
    window->exec();
    // Edits still waiting are saved now, unless their model was replaced.
    if (pendingSave->isActive() && m_context.model().get() == edited)
        m_hooks.save();
    pendingSave->stop();
    window->deleteLater();
}

void RecordWindows::showPrices()
{
    if (!m_context.model())
        return;
    auto *dialog = new PriceManagementDialog(m_context.model().get(), m_hooks.window);
    // Seasons and base prices are part of the data file.
    connect(dialog, &PriceManagementDialog::pricesSaved, this, [this] { m_hooks.save(); });
    execBoundDialog(dialog, m_context);
}

void RecordWindows::showArchive()
{
    auto *dialog = new ArchiveDialog(m_context.model().get(), m_context.houseFile()->dataDir(), m_hooks.window);
    connect(dialog, &ArchiveDialog::bookingOpened, this, [this](int bookingId) { m_back.editBooking(bookingId); });
    execBoundDialog(dialog, m_context);
}

void RecordWindows::showCashBook()
{
    auto *dialog = new CashBookDialog(m_context.model().get(), m_context.houseFile()->dataDir(), m_hooks.window);
    execBoundDialog(dialog, m_context);
}

void RecordWindows::showExtras()
{
    auto *dialog = new ExtrasDialog(m_context.model().get(), m_hooks.window);
    execBoundDialog(dialog, m_context);
}

void RecordWindows::showReminders()
{
    // Recorded reminders reach the file with the next save, like every
    // other change of the model.
    runOnModel<PaymentReminderDialog>(tr("Daten nicht geladen."));
}

void RecordWindows::importBankStatement()
{
    if (!runOnModel<BankStatementImportDialog>(tr("Keine Daten verfügbar.")) || !m_context.model())
        return;
    m_context.model()->invoicing().updateInvoicePaymentStates();
    m_back.refreshAll();
}

void RecordWindows::showOpenInvoices()
{
    runOnModel<OpenInvoicesDialog>(tr("Keine Daten verfügbar."), [this](OpenInvoicesDialog &dialog) {
        // Over the modal list, so the booking window is a child of it.
        connect(&dialog, &OpenInvoicesDialog::bookingRequested, this, [this, &dialog](int bookingId) {
            if (BookingDetailWindow *window = m_back.openBooking(bookingId, &dialog))
                connect(window, &BookingDetailWindow::bookingUpdated, &dialog, &OpenInvoicesDialog::refreshTable);
        });
    });
}

void RecordWindows::importICal()
{
    // Only an import that made bookings is logged; the views followed the
    // model's change signals already, and the file is saved by the next
    // save as usual.
    const bool ran = runOnModel<ICalImportDialog>(tr("Keine Daten verfügbar."), [this](ICalImportDialog &dialog) {
        connect(&dialog, &ICalImportDialog::imported, this, [this](const QString &source, int bookings) {
            m_context.auditTrail().logImport(QStringLiteral("iCal"), source, bookings);
        });
    });
    if (ran)
        m_back.repaintCalendar();
}
