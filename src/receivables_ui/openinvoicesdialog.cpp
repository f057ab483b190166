/*
 * Shows the open invoices of a chosen year and month with a summary line above them, and starts
 * the actions on a single invoice. The filters and the refresh button lead to refreshTable(),
 * which brings the payment states up to date, hands the period to the model and has it read again.
 * Changes in the store reach the table through the model, whose signals recompute the summary.
 * Actions find their invoice by the id of the current row and look it up in the store again.
 * Windows opened from here run modally, and the table is refreshed once they close.
 */
#include "receivables_ui/openinvoicesdialog.h"
#include "documents/documentfilename.h"

#include "receivables_ui/openinvoicelistmodel.h"

#include "documents/currencyformat.h"
#include "documents_ui/invoiceviewerdialog.h"
#include "receivables/paymentreminderservice.h"
#include "receivables_ui/paymentreminderdialog.h"
#include "receivables_ui/paymenttrackingdialog.h"

#include "documents/documentprinter.h"
#include "documents/invoicedocumenthtml.h"
#include "documents_ui/documentprintdialogs.h"
#include "documents_ui/documentviewerframe.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "ui/messageprompt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The amount is a number of whole currency units with decimals, not cents.
QString euros(const DataStore *store, double amount)
{
    return CurrencyFormat::fromDataStore(store).format(amount);
}

} // namespace

OpenInvoicesDialog::OpenInvoicesDialog(DataStore *store, QWidget *parent)
    : QDialog(parent), m_store(store)
{
    setWindowTitle(tr("Offene Rechnungen"));
    setMinimumSize(960, 520);
    // The widgets have to exist before the first refresh, which reads both filters and writes to
    // the summary label, the model and the table.
    setupUi();
    refreshTable();
}

void OpenInvoicesDialog::setupUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(12, 12, 12, 12);

    const QDate today = QDate::currentDate();
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(tr("Jahr:")));
    m_yearCombo = new QComboBox;
    m_yearCombo->addItem(tr("Alle Jahre"), 0);
    // Two years back to one year ahead: in 2025 the list offers 2023 to 2026. The year itself is
    // kept as item data, with 0 for all years, which is how setPeriod() expects it.
    for (int year = today.year() - 2; year <= today.year() + 1; ++year)
        m_yearCombo->addItem(QString::number(year), year);
    m_yearCombo->setCurrentIndex(m_yearCombo->findData(today.year()));
    filterRow->addWidget(m_yearCombo);
    filterRow->addWidget(new QLabel(tr("Monat:")));
    m_monthCombo = new QComboBox;
    m_monthCombo->addItem(tr("Alle Monate"), 0);
    const QStringList months = {tr("Januar"), tr("Februar"), tr("März"), tr("April"), tr("Mai"), tr("Juni"),
                                tr("Juli"), tr("August"), tr("September"), tr("Oktober"), tr("November"),
                                tr("Dezember")};
    for (int m = 0; m < months.size(); ++m)
        m_monthCombo->addItem(months.at(m), m + 1);
    // "Alle Monate" sits at index 0, so a month's index equals its number: March is 3.
    m_monthCombo->setCurrentIndex(today.month());
    filterRow->addWidget(m_monthCombo);
    filterRow->addStretch();
    // Connected only after both presets are made. Setting an index emits the signal, and
    // refreshTable() would then run before the label, model and table exist.
    connect(m_yearCombo, &QComboBox::currentIndexChanged, this, &OpenInvoicesDialog::refreshTable);
    connect(m_monthCombo, &QComboBox::currentIndexChanged, this, &OpenInvoicesDialog::refreshTable);
    layout->addLayout(filterRow);

    m_summaryLabel = new QLabel;
    m_summaryLabel->setProperty("variant", QStringLiteral("subtitle"));
    layout->addWidget(m_summaryLabel);

    m_model = new OpenInvoiceListModel(this);
    m_model->setDataStore(m_store);
    m_table = new QTableView;
    m_table->setModel(m_model);
    // One whole row at a time, since the actions below work on the table's current index.
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setAlternatingRowColors(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    // "Gast" and "Einheit" stretch to fill the row; a stretching status as
    // well would share their room and cut "Teilweise bezahlt (…)".
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->setSortingEnabled(false);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { onTableDoubleClicked(index.row(), index.column()); });
    connect(m_table, &QWidget::customContextMenuRequested, this, &OpenInvoicesDialog::onTableContextMenu);
    // Changes made anywhere reach the rows by themselves; the line above follows them.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &OpenInvoicesDialog::updateSummary);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &OpenInvoicesDialog::updateSummary);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &OpenInvoicesDialog::updateSummary);
    connect(m_model, &QAbstractItemModel::modelReset, this, &OpenInvoicesDialog::updateSummary);
    layout->addWidget(m_table, 1);

    auto *buttons = new QHBoxLayout;
    // Adds the button to the row and returns it, so a caller can connect it in the same statement
    // or keep it in a member. The buttons appear in the order of the calls.
    const auto subtle = [buttons](const QString &text) {
        auto *b = new QPushButton(text);
        b->setProperty("variant", QStringLiteral("subtle"));
        buttons->addWidget(b);
        return b;
    };
    connect(subtle(tr("Aktualisieren")), &QPushButton::clicked, this, &OpenInvoicesDialog::refreshTable);
    m_viewButton = subtle(tr("Rechnung anzeigen"));
    connect(m_viewButton, &QPushButton::clicked, this, &OpenInvoicesDialog::viewSelectedInvoice);
    m_bookingButton = subtle(tr("Buchung öffnen"));
    connect(m_bookingButton, &QPushButton::clicked, this, &OpenInvoicesDialog::openSelectedBooking);
    connect(subtle(tr("Erinnerungen")), &QPushButton::clicked, this, &OpenInvoicesDialog::showReminders);
    buttons->addStretch();
    auto *close = new QPushButton(tr("Schließen"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

void OpenInvoicesDialog::refreshTable()
{
    // Without a store there is nothing to list, and the functions below that need one check for it
    // themselves.
    if (!m_store) {
        m_summaryLabel->setText(tr("Keine Daten geladen."));
        return;
    }
    // Done before the list is read, so that the rows are taken from the updated states.
    m_store->invoicing().updateInvoicePaymentStates();
    m_model->setPeriod(m_yearCombo ? m_yearCombo->currentData().toInt() : 0,
                       m_monthCombo ? m_monthCombo->currentData().toInt() : 0);
    // Due dates fall due with the day, not with a change of the model.
    m_model->resync();
    // Widths follow the texts just loaded; after that the guest and unit columns take whatever
    // room is left.
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setSectionResizeMode(OpenInvoiceListModel::GuestName, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(OpenInvoiceListModel::Unit, QHeaderView::Stretch);
    // Called directly as well, because the model may have no change to report while the number of
    // overdue invoices has grown with the date.
    updateSummary();
}

void OpenInvoicesDialog::updateSummary()
{
    if (!m_store) {
        m_summaryLabel->setText(tr("Keine Daten geladen."));
        return;
    }
    const QDate today = QDate::currentDate();
    // Added up from the accounts held by the rows, so the total matches the open amounts shown in
    // the table.
    double openTotal = 0.0;
    int overdue = 0;
    const int count = m_model->rowCount();
    for (int row = 0; row < count; ++row) {
        const InvoiceAccount account = m_model->accountAt(row);
        openTotal += account.openAmount();
        if (account.isOverdue(today))
            ++overdue;
    }
    if (count == 0) {
        m_summaryLabel->setText(tr("Keine offenen Rechnungen."));
        return;
    }
    // Qt puts the count in for %n and picks the plural form by it, then arg() fills in the amount.
    // Two rows with 100.00 and 50.50 open, one of them overdue, give a count of 2, a total of
    // 150.50 and the addition "1 überfällig".
    QString summary = tr("%n offene Rechnungen · Offener Betrag: %1", nullptr, count).arg(euros(m_store, openTotal));
    if (overdue > 0)
        summary += tr(" · %1 überfällig").arg(overdue);
    m_summaryLabel->setText(summary);
}

int OpenInvoicesDialog::selectedInvoiceId() const
{
    const QModelIndex current = m_table->currentIndex();
    // Zero stands for no current row, and the callers test for an id above 0.
    return current.isValid() ? m_model->idAt(current.row()) : 0;
}

void OpenInvoicesDialog::onTableDoubleClicked(int row, int)
{
    const int id = m_model->idAt(row);
    if (id >= 1 && m_store)
        viewInvoice(id);
}

QMenu *OpenInvoicesDialog::buildContextMenu(int row)
{
    const int id = m_model->idAt(row);
    const Invoice *invoice = m_store && id >= 1 ? m_store->invoicing().invoiceById(id) : nullptr;
    if (!invoice)
        return nullptr;
    // The clicked row becomes the current one before the menu opens. Viewing, PDF export and
    // opening the booking take their invoice from the current row, not from the id held by the
    // other actions, and would otherwise act on whichever row was selected before.
    m_table->setCurrentIndex(m_model->index(row, 0));

    // Computed afresh and not read from the row, so the choices offered fit the payments as they
    // stand now.
    const InvoiceAccount account = m_store->invoicing().account(*invoice);
    auto *menu = new QMenu(this);
    // A paid invoice can be reopened or given another date, an open one can be settled in full or
    // in part, and a cancelled one gets neither pair. Tracking and the entries below the separator
    // are offered in all three cases.
    if (account.isPaid()) {
        connect(menu->addAction(tr("Als offen markieren")), &QAction::triggered, this,
                [this, id] { setInvoicePaidState(id, QStringLiteral("unpaid")); });
        connect(menu->addAction(tr("Bezahlt am ändern.")), &QAction::triggered, this,
                [this, id] { setInvoicePaidState(id, QStringLiteral("change_date")); });
    } else if (!account.isCancelled()) {
        connect(menu->addAction(tr("Als bezahlt markieren…")), &QAction::triggered, this,
                [this, id] { setInvoicePaidState(id, QStringLiteral("paid")); });
        connect(menu->addAction(tr("Teilzahlung erfassen…")), &QAction::triggered, this,
                [this, id] { showPaymentTracking(id); });
    }
    connect(menu->addAction(tr("Zahlungs-Tracking…")), &QAction::triggered, this,
            [this, id] { showPaymentTracking(id); });
    menu->addSeparator();
    connect(menu->addAction(tr("Rechnung anzeigen")), &QAction::triggered, this,
            &OpenInvoicesDialog::viewSelectedInvoice);
    connect(menu->addAction(tr("PDF Export")), &QAction::triggered, this, &OpenInvoicesDialog::exportSelectedPdf);
    connect(menu->addAction(tr("Buchung öffnen")), &QAction::triggered, this,
            &OpenInvoicesDialog::openSelectedBooking);
    return menu;
}

void OpenInvoicesDialog::onTableContextMenu(const QPoint &pos)
{
    // The click may land below the last row, where rowAt() gives -1; no menu appears when no
    // invoice is found.
    QMenu *menu = buildContextMenu(m_table->rowAt(pos.y()));
    if (!menu)
        return;
    menu->exec(m_table->viewport()->mapToGlobal(pos));
    // The menu belongs to the dialog and would stay until that is destroyed, so it is released
    // after each use. exec() has returned by then, and the deletion itself waits for the event
    // loop.
    menu->deleteLater();
}

void OpenInvoicesDialog::setInvoicePaidState(int invoiceId, const QString &action)
{
    const Invoice *invoice = m_store && invoiceId > 0 ? m_store->invoicing().invoiceById(invoiceId) : nullptr;
    if (!invoice)
        return;
    // The list follows the model's change by itself.
    if (action == QLatin1String("unpaid")) {
        m_store->invoicing().markInvoiceUnpaid(invoiceId);
        return;
    }
    const QDate paidOn = m_store->invoicing().account(*invoice).paidDate();
    // The question starts from the known paid date, so correcting a date begins with the present
    // one; an invoice without one starts at today.
    const QDate initial = paidOn.isValid() ? paidOn : QDate::currentDate();
    // From here on only the id is used, so nothing depends on the invoice pointer once the
    // question has been answered.
    const PaidDateQuestion::Answer answer = m_paidDateAsker ? m_paidDateAsker(this, initial, m_store)
                                                            : PaidDateQuestion::ask(this, initial, m_store);
    if (!answer.accepted())
        return;
    // The model records only what is still open after the invoice's and its
    // booking's payments, or moves the settling entry of a paid invoice.
    const InvoiceAccount::Refusal refusal =
        m_store->invoicing().settleInvoice(invoiceId, answer.date, answer.paymentMethodId);
    // Success needs no message, as the changed row shows it; a refusal would otherwise go
    // unnoticed.
    if (refusal != InvoiceAccount::Refusal::None)
        MessagePrompt::warning(this, tr("Zahlungsstatus"), InvoiceAccount::refusalText(refusal));
}

QString OpenInvoicesDialog::invoiceHtml(int invoiceId) const
{
    // The viewer's paper page, with the QR-bill when the house has a Swiss
    // account.
    return DocumentViewerFrame::paperPage(InvoiceDocumentHtml::load(m_store, invoiceId));
}

void OpenInvoicesDialog::viewInvoice(int invoiceId)
{
    if (!m_store || !m_store->invoicing().invoiceById(invoiceId))
        return;
    // The viewer gets the function that opens payment tracking passed in. Payments may therefore
    // change while it is open, and the table is refreshed after it closes whatever its result.
    InvoiceViewerDialog viewer(m_store, invoiceId, this, &PaymentTrackingDialog::openFor);
    viewer.exec();
    refreshTable();
}

void OpenInvoicesDialog::viewSelectedInvoice()
{
    const int id = selectedInvoiceId();
    if (id > 0 && m_store)
        viewInvoice(id);
}

void OpenInvoicesDialog::openSelectedBooking()
{
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid() || !m_store)
        return;
    // Column 0 carries the booking id under this role whichever cell is current. It is looked up
    // before the signal goes out, so bookingRequested() is emitted only for a booking that exists.
    const Booking *booking = m_store->bookingService().bookingById(
        m_model->index(current.row(), 0).data(Qt::UserRole + 1).toInt());
    if (!booking)
        return;
    // The booking windows belong to the program's one opener.
    emit bookingRequested(booking->id);
}

void OpenInvoicesDialog::exportSelectedPdf()
{
    const int id = selectedInvoiceId();
    const Invoice *invoice = m_store && id > 0 ? m_store->invoicing().invoiceById(id) : nullptr;
    if (!invoice)
        return;
    // The number is copied now, so the invoice pointer is no longer needed when the save dialog
    // comes up.
    const QString number = invoice->invoice_number;
    const QString html = invoiceHtml(id);
    // An empty page is taken to mean that the invoice could not be loaded, and nothing is printed.
    if (html.isEmpty()) {
        MessagePrompt::warning(this, tr("PDF Export"), tr("Rechnung konnte nicht geladen werden."));
        return;
    }
    DocumentPrinter printer(m_store);
    printer.loadSettings();
    QString error;
    // Success refreshes the table. Failure brings up a message only when an error text was set;
    // without one the function ends silently.
    if (DocumentPrintDialogs::saveAsPdf(printer, html, this, DocumentFileName::pdf(QStringLiteral("Rechnung"), number), &error)) {
        refreshTable();
    } else if (!error.isEmpty()) {
        MessagePrompt::warning(this, tr("PDF Export"), error);
    }
}

void OpenInvoicesDialog::showPaymentTracking(int invoiceId)
{
    if (!m_store || invoiceId <= 0)
        return;
    PaymentTrackingDialog tracking(m_store, invoiceId, this);
    tracking.exec();
    // Refreshed however the dialog was closed, since entries may have been recorded before that.
    refreshTable();
}

void OpenInvoicesDialog::showReminders()
{
    if (!m_store)
        return;
    PaymentReminderDialog reminders(m_store, this);
    reminders.exec();
    // The reminder level and its colour are columns of this table, so it is read again after the
    // reminders were open.
    refreshTable();
}
