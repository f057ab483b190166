#include "receivables_ui/openinvoicesdialog.h"

#include "documents/currencyformat.h"
#include "documents_ui/invoiceviewerdialog.h"
#include "receivables/invoicepaymentstate.h"
#include "receivables/paymentreminderservice.h"
#include "receivables_ui/paymentreminderdialog.h"
#include "receivables_ui/paymenttrackingdialog.h"

#include "receivables/statementmatcher.h"

#include "documents/documentprinter.h"
#include "documents/documenttemplateengine.h"
#include "documents/invoicedocumenttemplate.h"
#include "documents_ui/documentprintdialogs.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "ui/messageprompt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

OpenInvoicesDialog::PaidDateAsker &paidDateAsker()
{
    static OpenInvoicesDialog::PaidDateAsker asker;
    return asker;
}

const QColor kOpenColor(244, 67, 54);
const QString kDash = QStringLiteral("—");

QString euros(double amount)
{
    return CurrencyFormat::formatCurrent(amount);
}

bool isPaid(const Invoice &invoice)
{
    return !StatementMatcher::isOpen(invoice);
}

OpenInvoicesDialog::PaidDateAndMethod askPaidDateAndMethod(QWidget *parent, DataStore *store, const QDate &initial)
{
    OpenInvoicesDialog::PaidDateAndMethod result;
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Zahlung erfassen"));
    dialog.setMinimumWidth(360);
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel(QStringLiteral("Rechnung als bezahlt markieren:"));
    label->setWordWrap(true);
    layout->addWidget(label);
    auto *form = new QFormLayout;
    auto *dateEdit = new QDateEdit(initial.isValid() ? initial : QDate::currentDate());
    dateEdit->setCalendarPopup(true);
    dateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    form->addRow(QStringLiteral("Bezahlt am:"), dateEdit);
    auto *method = new QComboBox;
    method->addItem(QStringLiteral("— keine Auswahl —"), 0);
    if (store) {
        for (const PaymentMethod &m : store->paymentMethods()) {
            if (m.is_active)
                method->addItem(m.name, m.id);
        }
    }
    form->addRow(QStringLiteral("Zahlungsart:"), method);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() == QDialog::Accepted) {
        result.date = dateEdit->date();
        result.paymentMethodId = method->currentData().toInt();
    }
    return result;
}

} // namespace

OpenInvoicesDialog::OpenInvoicesDialog(DataStore *store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setWindowTitle(tr("Offene Rechnungen"));
    setMinimumSize(960, 520);
    setupUi();
    refreshTable();
}

void OpenInvoicesDialog::setPaidDateAsker(PaidDateAsker asker)
{
    paidDateAsker() = std::move(asker);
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
    m_monthCombo->setCurrentIndex(today.month());
    filterRow->addWidget(m_monthCombo);
    filterRow->addStretch();
    connect(m_yearCombo, &QComboBox::currentIndexChanged, this, &OpenInvoicesDialog::refreshTable);
    connect(m_monthCombo, &QComboBox::currentIndexChanged, this, &OpenInvoicesDialog::refreshTable);
    layout->addLayout(filterRow);

    m_summaryLabel = new QLabel;
    m_summaryLabel->setProperty("variant", QStringLiteral("subtitle"));
    layout->addWidget(m_summaryLabel);

    m_table = new QTableWidget(0, 9);
    m_table->setHorizontalHeaderLabels({tr("Rechnungsnr."), tr("Datum"), tr("Fällig"), tr("Gast"), tr("Einheit"),
                                        tr("Betrag"), tr("Offen"), tr("Mahnstufe"), tr("Status")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setAlternatingRowColors(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSortingEnabled(false);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &OpenInvoicesDialog::onTableDoubleClicked);
    connect(m_table, &QWidget::customContextMenuRequested, this, &OpenInvoicesDialog::onTableContextMenu);
    layout->addWidget(m_table, 1);

    auto *buttons = new QHBoxLayout;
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

QList<Invoice> OpenInvoicesDialog::listedInvoices() const
{
    QList<Invoice> result = m_store->invoicing().openInvoices();
    // An unpaid down payment is still owed, so it is listed as well.
    for (const Invoice &invoice : m_store->invoices()) {
        if (invoice.is_down_payment && !invoice.storno_date.isValid() && invoice.total_amount >= 1
            && StatementMatcher::isOpen(invoice))
            result.append(invoice);
    }
    return result;
}

QList<Invoice> OpenInvoicesDialog::filterByPeriod(const QList<Invoice> &invoices) const
{
    const int year = m_yearCombo ? m_yearCombo->currentData().toInt() : 0;
    const int month = m_monthCombo ? m_monthCombo->currentData().toInt() : 0;
    QList<Invoice> kept;
    for (const Invoice &invoice : invoices) {
        if (!invoice.issue_date.isValid())
            continue;
        const QDate issued = invoice.issue_date.date();
        if ((year > 0 && issued.year() != year) || (month > 0 && issued.month() != month))
            continue;
        kept.append(invoice);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Invoice &a, const Invoice &b) { return a.issue_date < b.issue_date; });
    return kept;
}

void OpenInvoicesDialog::refreshTable()
{
    m_table->setRowCount(0);
    if (!m_store) {
        m_summaryLabel->setText(tr("Keine Daten geladen."));
        return;
    }
    m_store->invoicing().updateInvoicePaymentStates();
    const QList<Invoice> invoices = filterByPeriod(listedInvoices());
    const QDate today = QDate::currentDate();
    double openTotal = 0.0;
    int overdue = 0;
    m_table->setRowCount(static_cast<int>(invoices.size()));
    for (int row = 0; row < invoices.size(); ++row) {
        const Invoice &invoice = invoices.at(row);
        const double open = StatementMatcher::openCents(invoice) / 100.0;
        const bool isOverdue = invoice.due_date.isValid() && invoice.due_date.date() < today;
        openTotal += open;
        if (isOverdue)
            ++overdue;

        const Booking *booking = invoice.booking_id > 0 ? m_store->bookingService().bookingById(invoice.booking_id)
                                                        : nullptr;
        const Guest *guest = booking ? m_store->guestService().guestById(booking->guest_id) : nullptr;
        const Room *room = booking ? m_store->reference().roomById(booking->room_id) : nullptr;

        auto *number = new QTableWidgetItem(invoice.invoice_number);
        number->setData(Qt::UserRole, invoice.id);
        number->setData(Qt::UserRole + 1, invoice.booking_id);
        if (invoice.is_down_payment)
            number->setToolTip(tr("Anzahlungsrechnung"));
        m_table->setItem(row, 0, number);
        m_table->setItem(row, 1,
                         new QTableWidgetItem(invoice.issue_date.date().toString(QStringLiteral("dd.MM.yyyy"))));
        auto *due = new QTableWidgetItem(
            invoice.due_date.isValid() ? invoice.due_date.date().toString(QStringLiteral("dd.MM.yyyy")) : kDash);
        if (isOverdue)
            due->setForeground(kOpenColor);
        m_table->setItem(row, 2, due);
        m_table->setItem(row, 3, new QTableWidgetItem(guest ? guestDisplayName(*guest) : kDash));
        m_table->setItem(row, 4, new QTableWidgetItem(room ? room->name : kDash));
        m_table->setItem(row, 5, new QTableWidgetItem(euros(invoice.totalAmount())));
        auto *openItem = new QTableWidgetItem(euros(open));
        openItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, 6, openItem);
        auto *level = new QTableWidgetItem(invoice.dunning_level < 1
                                               ? kDash
                                               : PaymentReminderService::levelName(invoice.dunning_level));
        if (invoice.dunning_level >= 1)
            level->setForeground(PaymentReminderService::levelColor(invoice.dunning_level));
        m_table->setItem(row, 7, level);
        auto *status = new QTableWidgetItem(InvoicePaymentState::text(invoice));
        status->setForeground(InvoicePaymentState::color(invoice));
        m_table->setItem(row, 8, status);
    }
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);

    if (invoices.isEmpty()) {
        m_summaryLabel->setText(tr("Keine offenen Rechnungen."));
        return;
    }
    QString summary = tr("%1 offene Rechnung%2 · Offener Betrag: %3")
                          .arg(invoices.size())
                          .arg(invoices.size() == 1 ? QString() : QStringLiteral("en"))
                          .arg(euros(openTotal));
    if (overdue > 0)
        summary += tr(" · %1 überfällig").arg(overdue);
    m_summaryLabel->setText(summary);
}

int OpenInvoicesDialog::selectedInvoiceId() const
{
    const int row = m_table->currentRow();
    const QTableWidgetItem *item = row >= 0 ? m_table->item(row, 0) : nullptr;
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void OpenInvoicesDialog::onTableDoubleClicked(int row, int)
{
    const QTableWidgetItem *item = m_table->item(row, 0);
    const int id = item ? item->data(Qt::UserRole).toInt() : 0;
    if (id >= 1 && m_store)
        viewInvoice(id);
}

QMenu *OpenInvoicesDialog::buildContextMenu(int row)
{
    const QTableWidgetItem *item = row >= 0 ? m_table->item(row, 0) : nullptr;
    const int id = item ? item->data(Qt::UserRole).toInt() : 0;
    const Invoice *invoice = m_store && id >= 1 ? m_store->invoicing().invoiceById(id) : nullptr;
    if (!invoice)
        return nullptr;
    m_table->setCurrentCell(row, 0);

    auto *menu = new QMenu(this);
    if (isPaid(*invoice)) {
        connect(menu->addAction(tr("Als offen markieren")), &QAction::triggered, this,
                [this, id] { setInvoicePaidState(id, QStringLiteral("unpaid")); });
        connect(menu->addAction(tr("Bezahlt am ändern.")), &QAction::triggered, this,
                [this, id] { setInvoicePaidState(id, QStringLiteral("change_date")); });
    } else {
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
    QMenu *menu = buildContextMenu(m_table->rowAt(pos.y()));
    if (!menu)
        return;
    menu->exec(m_table->viewport()->mapToGlobal(pos));
    menu->deleteLater();
}

void OpenInvoicesDialog::setInvoicePaidState(int invoiceId, const QString &action)
{
    const Invoice *invoice = m_store && invoiceId > 0 ? m_store->invoicing().invoiceById(invoiceId) : nullptr;
    if (!invoice)
        return;
    bool ok = false;
    if (action == QLatin1String("unpaid")) {
        ok = m_store->invoicing().markInvoiceUnpaid(invoiceId);
    } else {
        const QDate initial = invoice->paid_date.isValid() ? invoice->paid_date.date() : QDate::currentDate();
        const PaidDateAndMethod answer = paidDateAsker() ? paidDateAsker()(this, m_store, initial)
                                                         : askPaidDateAndMethod(this, m_store, initial);
        if (answer.date.isNull())
            return;
        // The model books only what is still open, or moves the settling
        // entry when the invoice is paid already.
        ok = m_store->invoicing().markInvoicePaid(invoiceId, answer.date, answer.paymentMethodId);
    }
    if (ok)
        refreshTable();
}

QString OpenInvoicesDialog::invoiceHtml(int invoiceId) const
{
    const Invoice *stored = m_store ? m_store->invoicing().invoiceById(invoiceId) : nullptr;
    if (!stored)
        return QString();
    const Invoice invoice = *stored;
    const Booking *found = m_store->bookingService().bookingById(invoice.booking_id);
    const std::optional<Booking> booking = found ? std::optional<Booking>(*found) : std::nullopt;
    const Guest *g = booking ? m_store->guestService().guestById(booking->guest_id) : nullptr;
    const std::optional<Guest> guest = g ? std::optional<Guest>(*g) : std::nullopt;
    const Room *r = booking ? m_store->reference().roomById(booking->room_id) : nullptr;
    const std::optional<Room> room = r ? std::optional<Room>(*r) : std::nullopt;
    DocumentTemplateEngine engine(m_store);
    const auto document = engine.buildInvoiceDocument(&invoice, booking ? &*booking : nullptr,
                                                      guest ? &*guest : nullptr, room ? &*room : nullptr, true);
    return document ? document->generateHtml() : QString();
}

void OpenInvoicesDialog::viewInvoice(int invoiceId)
{
    if (!m_store || !m_store->invoicing().invoiceById(invoiceId))
        return;
    InvoiceViewerDialog viewer(m_store, invoiceId, this);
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
    const int row = m_table->currentRow();
    const QTableWidgetItem *item = row >= 0 ? m_table->item(row, 0) : nullptr;
    if (!item || !m_store)
        return;
    const Booking *booking = m_store->bookingService().bookingById(item->data(Qt::UserRole + 1).toInt());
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
    const QString number = invoice->invoice_number;
    const QString html = invoiceHtml(id);
    if (html.isEmpty()) {
        MessagePrompt::warning(this, tr("PDF Export"), tr("Rechnung konnte nicht geladen werden."));
        return;
    }
    DocumentPrinter printer(m_store);
    printer.loadSettings();
    QString error;
    if (DocumentPrintDialogs::saveAsPdf(printer, html, this, QStringLiteral("Rechnung_%1.pdf").arg(number), &error)) {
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
    refreshTable();
}

void OpenInvoicesDialog::showReminders()
{
    if (!m_store)
        return;
    PaymentReminderDialog reminders(m_store, this);
    reminders.exec();
    refreshTable();
}
