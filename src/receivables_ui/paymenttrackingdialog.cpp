#include "receivables_ui/paymenttrackingdialog.h"
#include "ui/editaccess.h"
#include "ui/recordwatch.h"

#include "documents/currencyformat.h"
#include "foundation/money.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "receivables/instalmentplan.h"
#include "receivables/invoicepaymentstate.h"
#include "ui/amountspinbox.h"
#include "ui/iconfont.h"
#include "ui/messageprompt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString euroText(qint64 cents)
{
    return CurrencyFormat::formatCurrent(Money::toEuros(cents));
}

QString dayText(const QDate &day)
{
    return day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("—");
}

QTableWidget *recordTable(const QStringList &headers, QWidget *parent)
{
    auto *table = new QTableWidget(0, int(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QTableWidgetItem *amountItem(qint64 cents)
{
    auto *item = new QTableWidgetItem(euroText(cents));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

PaymentTrackingDialog::PaymentTrackingDialog(DataStore *store, int invoiceId, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_invoiceId(invoiceId)
{
    setWindowTitle(tr("Zahlungs-Tracking"));
    setMinimumSize(720, 580);
    setupUi();
    refreshUi();
    if (invoice()) {
        // Nothing in the window is written back over the invoice: a change
        // elsewhere only refreshes it, a deletion stops its writes.
        m_watch = new RecordWatch(m_store, ModelChange::Invoice,
                                  {tr("Die Rechnung"), tr("die Rechnung"), tr("Rechnung")},
                                  {{},
                                   [this] {
                                       refreshUi();
                                       m_watch->loaded();
                                   },
                                   [this](const QString &text) {
                                       m_stateNote->setText(text);
                                       m_stateNote->setVisible(!text.isEmpty());
                                   }},
                                  this);
        DataStore *const store = m_store;
        const int id = m_invoiceId;
        m_watch->follow<Invoice>(id, [store, id] { return store->invoicing().invoiceById(id); });
    }
}

bool PaymentTrackingDialog::mayWrite()
{
    return (!m_watch || m_watch->mayWrite(this, false)) && EditAccess::allowed(this, m_store, EditArea::Payments);
}

const Invoice *PaymentTrackingDialog::invoice() const
{
    return m_store ? m_store->invoicing().invoiceById(m_invoiceId) : nullptr;
}

void PaymentTrackingDialog::setupUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->setContentsMargins(16, 16, 16, 16);

    auto *overview = new QGroupBox(tr("Übersicht"), this);
    auto *overviewLayout = new QVBoxLayout(overview);
    auto *figures = new QHBoxLayout;
    m_totalLabel = new QLabel(overview);
    m_paidLabel = new QLabel(overview);
    m_openLabel = new QLabel(overview);
    for (QLabel *label : {m_totalLabel, m_paidLabel, m_openLabel}) {
        label->setProperty("variant", "subtitle");
        figures->addWidget(label);
    }
    figures->addStretch();
    overviewLayout->addLayout(figures);
    auto *stateRow = new QHBoxLayout;
    m_progress = new QProgressBar(overview);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(true);
    m_statusLabel = new QLabel(overview);
    m_statusLabel->setAlignment(Qt::AlignCenter);
    stateRow->addWidget(m_progress);
    stateRow->addWidget(m_statusLabel);
    overviewLayout->addLayout(stateRow);
    layout->addWidget(overview);
    m_stateNote = new QLabel(this);
    m_stateNote->setObjectName(QStringLiteral("stateNoteLabel"));
    m_stateNote->setWordWrap(true);
    m_stateNote->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    m_stateNote->hide();
    layout->addWidget(m_stateNote);

    auto *entry = new QGroupBox(tr("Zahlung erfassen"), this);
    auto *entryRow = new QHBoxLayout(entry);
    auto *form = new QFormLayout;
    m_amount = new AmountSpinBox(entry);
    m_amount->setRange(0.01, 999999.99);
    m_amount->setDecimals(2);
    m_amount->setSingleStep(10.0);
    m_amount->setSuffix(QStringLiteral(" €"));
    form->addRow(tr("Betrag:"), m_amount);
    m_date = new QDateEdit(QDate::currentDate(), entry);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    form->addRow(tr("Datum:"), m_date);
    m_method = new QComboBox(entry);
    m_method->addItem(tr("— keine Auswahl —"), 0);
    if (m_store) {
        for (const PaymentMethod &method : m_store->paymentMethods()) {
            if (method.is_active)
                m_method->addItem(method.name, method.id);
        }
    }
    form->addRow(tr("Zahlungsart:"), m_method);
    m_note = new QLineEdit(entry);
    m_note->setPlaceholderText(tr("Optional: Notizen"));
    form->addRow(tr("Notizen:"), m_note);
    entryRow->addLayout(form);
    entryRow->addStretch();
    m_addButton = new QPushButton(tr("Zahlung hinzufügen"), entry);
    m_addButton->setProperty("variant", "primary");
    connect(m_addButton, &QPushButton::clicked, this, &PaymentTrackingDialog::onAddPayment);
    entryRow->addWidget(m_addButton);
    layout->addWidget(entry);

    auto *history = new QGroupBox(tr("Zahlungshistorie"), this);
    auto *historyLayout = new QVBoxLayout(history);
    m_paymentsTable = recordTable({tr("Datum"), tr("Betrag"), tr("Zahlungsart"), tr("Notizen"), QString()}, history);
    m_paymentsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_paymentsTable, &QTableWidget::itemSelectionChanged, this,
            &PaymentTrackingDialog::onPaymentSelectionChanged);
    historyLayout->addWidget(m_paymentsTable);
    m_deleteButton = new QPushButton(tr("Zahlung löschen"), history);
    m_deleteButton->setProperty("variant", "destructive");
    m_deleteButton->setEnabled(false);
    connect(m_deleteButton, &QPushButton::clicked, this, &PaymentTrackingDialog::onDeletePayment);
    historyLayout->addWidget(m_deleteButton, 0, Qt::AlignRight);
    layout->addWidget(history, 1);

    auto *planBox = new QGroupBox(tr("Zahlungsplan"), this);
    auto *planLayout = new QVBoxLayout(planBox);
    m_planTable = recordTable({tr("Rate"), tr("Fällig am"), tr("Betrag"), tr("Status"), QString()}, planBox);
    planLayout->addWidget(m_planTable);
    auto *planRow = new QHBoxLayout;
    m_createPlanButton = new QPushButton(tr("Zahlungsplan erstellen…"), planBox);
    connect(m_createPlanButton, &QPushButton::clicked, this, &PaymentTrackingDialog::onCreatePlan);
    m_deletePlanButton = new QPushButton(tr("Plan löschen"), planBox);
    m_deletePlanButton->setProperty("variant", "destructive");
    m_deletePlanButton->hide();
    connect(m_deletePlanButton, &QPushButton::clicked, this, [this] { onDeletePlan(); });
    planRow->addWidget(m_createPlanButton);
    planRow->addWidget(m_deletePlanButton);
    planRow->addStretch();
    planLayout->addLayout(planRow);
    layout->addWidget(planBox);

    auto *close = new QPushButton(tr("Schließen"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
}

void PaymentTrackingDialog::refreshUi()
{
    if (!m_store || !invoice())
        return;
    m_store->invoicing().updateInvoicePaymentStates();
    const Invoice *found = invoice();
    if (!found)
        return;
    const Invoice current = *found;

    m_totalLabel->setText(tr("Gesamt: %1").arg(euroText(current.total_amount)));
    m_paidLabel->setText(tr("Bezahlt: %1").arg(euroText(current.paid_amount)));
    const qint64 open = InvoicePaymentState::outstandingCents(current);
    m_openLabel->setText(tr("Offen: %1").arg(euroText(open)));
    int progress = 0;
    if (current.total_amount > InvoicePaymentState::ToleranceCents)
        progress = int(std::min<qint64>(100, current.paid_amount * 100 / current.total_amount));
    m_progress->setValue(std::max(0, progress));
    m_statusLabel->setText(InvoicePaymentState::text(current));
    m_statusLabel->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;")
                                     .arg(InvoicePaymentState::color(current).name()));

    fillPayments(current);
    fillPlan(current);
    m_amount->setValue(open > InvoicePaymentState::ToleranceCents ? Money::toEuros(open) : 0.0);
}

void PaymentTrackingDialog::fillPayments(const Invoice &current)
{
    m_paymentsTable->setRowCount(int(current.payments.size()));
    for (int row = 0; row < current.payments.size(); ++row) {
        const InvoicePayment &payment = current.payments.at(row);
        m_paymentsTable->setItem(row, 0, new QTableWidgetItem(dayText(payment.payment_date.date())));
        m_paymentsTable->setItem(row, 1, amountItem(payment.amount_cents));
        const PaymentMethod *method = payment.payment_method_id > 0
                                          ? m_store->reference().paymentMethodById(payment.payment_method_id)
                                          : nullptr;
        m_paymentsTable->setItem(row, 2, new QTableWidgetItem(method ? method->name : QStringLiteral("—")));
        m_paymentsTable->setItem(row, 3, new QTableWidgetItem(payment.notes));
        auto *marker = new QTableWidgetItem(IconFont::glyph(IconFont::Icon::Delete));
        marker->setFont(IconFont::font(11));
        marker->setTextAlignment(Qt::AlignCenter);
        m_paymentsTable->setItem(row, 4, marker);
    }
    m_paymentsTable->resizeColumnsToContents();
    m_paymentsTable->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    onPaymentSelectionChanged();
}

void PaymentTrackingDialog::fillPlan(const Invoice &current)
{
    const PaymentPlan *plan = m_store->invoicing().activePaymentPlanForInvoice(current.id);
    m_createPlanButton->setVisible(!plan);
    m_deletePlanButton->setVisible(plan != nullptr);
    if (!plan) {
        m_planTable->setRowCount(0);
        return;
    }
    const QDate today = QDate::currentDate();
    // A settled invoice owes no instalment, whatever the entries say.
    const bool invoicePaid = InvoicePaymentState::isPaid(current);
    m_planTable->setRowCount(int(plan->entries.size()));
    for (int row = 0; row < plan->entries.size(); ++row) {
        const PaymentPlanEntry &entry = plan->entries.at(row);
        m_planTable->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        m_planTable->setItem(row, 1, new QTableWidgetItem(dayText(entry.due_date)));
        m_planTable->setItem(row, 2, amountItem(entry.amount_cents));
        QTableWidgetItem *status = nullptr;
        if (entry.is_paid) {
            status = new QTableWidgetItem(tr("Bezahlt am %1").arg(dayText(entry.paid_date.date())));
            status->setForeground(QColor(129, 199, 132));
        } else if (invoicePaid) {
            status = new QTableWidgetItem(tr("Bezahlt"));
            status->setForeground(QColor(129, 199, 132));
        } else if (entry.due_date.isValid() && entry.due_date < today) {
            status = new QTableWidgetItem(tr("⚠ Überfällig"));
            status->setForeground(QColor(244, 67, 54));
        } else {
            status = new QTableWidgetItem(tr("Offen"));
        }
        m_planTable->setItem(row, 3, status);
        m_planTable->setItem(row, 4, new QTableWidgetItem(entry.notes));
    }
    m_planTable->resizeColumnsToContents();
    m_planTable->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
}

void PaymentTrackingDialog::onAddPayment()
{
    if (!mayWrite() || !invoice())
        return;
    const double amount = m_amount->value();
    if (Money::fromEuros(amount) <= InvoicePaymentState::ToleranceCents) {
        MessagePrompt::warning(this, tr("Ungültiger Betrag"), tr("Bitte einen Betrag größer 0 eingeben."));
        return;
    }
    if (m_store->invoicing().addInvoicePayment(m_invoiceId, amount, m_date->date(),
                                               m_method->currentData().toInt(), m_note->text())) {
        m_note->clear();
        refreshUi();
    }
}

void PaymentTrackingDialog::onDeletePayment()
{
    const Invoice *current = invoice();
    const int row = m_paymentsTable->currentRow();
    if (!current || row < 0 || row >= current->payments.size()
        || !mayWrite())
        return;
    if (MessagePrompt::question(this, tr("Zahlung löschen"), tr("Diese Zahlung wirklich löschen?"))
        != QMessageBox::Yes)
        return;
    if (m_store->invoicing().removeInvoicePayment(m_invoiceId, row))
        refreshUi();
}

void PaymentTrackingDialog::onCreatePlan()
{
    const Invoice *current = invoice();
    if (!current || !mayWrite())
        return;
    if (current->total_amount <= InvoicePaymentState::ToleranceCents) {
        MessagePrompt::warning(this, tr("Kein Betrag"), tr("Rechnungsbetrag ist 0."));
        return;
    }
    MessagePrompt::NumberRequest request;
    request.parent = this;
    request.title = tr("Zahlungsplan erstellen");
    request.label = tr("Anzahl der Raten:");
    request.value = 3;
    request.minimum = 2;
    request.maximum = 12;
    request.step = 1;
    int count = 0;
    if (!MessagePrompt::askNumber(request, &count))
        return;
    // The question may have outlived the invoice.
    current = invoice();
    if (!current)
        return;
    m_store->invoicing().addPaymentPlan(m_invoiceId, InstalmentPlan::build(*current, count));
    refreshUi();
}

void PaymentTrackingDialog::onDeletePlan()
{
    if (!invoice() || !mayWrite())
        return;
    const PaymentPlan *plan = m_store->invoicing().activePaymentPlanForInvoice(m_invoiceId);
    if (!plan)
        return;
    const int planId = plan->id;
    if (MessagePrompt::question(this, tr("Zahlungsplan löschen"), tr("Zahlungsplan wirklich löschen?"))
        != QMessageBox::Yes)
        return;
    if (m_store->invoicing().deletePaymentPlan(planId))
        refreshUi();
}

void PaymentTrackingDialog::onPaymentSelectionChanged()
{
    m_deleteButton->setEnabled(m_paymentsTable->currentRow() >= 0);
}
