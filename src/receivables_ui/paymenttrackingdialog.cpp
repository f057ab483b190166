/*
 * Shows how far one invoice is paid, with its payments and its instalment plan, and lets the user
 * add or delete both. The dialog keeps the invoice's id and looks the record up in the store at
 * each use, so pointers do not outlive a change. Each write passes mayWrite(), goes to the store's
 * invoicing service and then leads to refreshUi(). That brings payment states and plan rows up to
 * date and calls showFigures(), which the two list models also trigger when their rows change. The
 * constructor builds the widgets, fills them once and only then starts to follow the store.
 */
#include "receivables_ui/paymenttrackingdialog.h"
#include "ui/editaccess.h"
#include "ui/recordwatch.h"

#include "receivables_ui/invoicepaymentlistmodel.h"
#include "receivables_ui/paymentplanlistmodel.h"

#include "documents/currencyformat.h"
#include "foundation/money.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "receivables/instalmentplan.h"
#include "documents/invoicestatus.h"
#include "ui/iconfont.h"
#include "ui/messageprompt.h"
#include "ui/paymentform.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Amounts stay in whole cents until this last step; the formatter is given euros.
QString euroText(const DataStore *store, qint64 cents)
{
    return CurrencyFormat::fromDataStore(store).format(Money::toEuros(cents));
}

// Common look of both tables. Setting the model here also creates the selection model, which
// setupUi() connects to right after this returns.
QTableView *recordTable(RecordTableModel *model, QWidget *parent)
{
    auto *table = new QTableView(parent);
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// One of the invoice's part lists, following the store.
template<typename Model>
Model *invoicePartsModel(DataStore *store, int invoiceId, QObject *parent)
{
    auto *model = new Model(parent);
    // The invoice is set before the store, so that the model knows whose parts to list by the time
    // it has data to read.
    model->setInvoice(invoiceId);
    model->setDataStore(store);
    return model;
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
    // Without an invoice there is nothing to follow: m_watch stays null, and the write slots stop
    // at their own check of invoice().
    if (invoice()) {
        // Nothing in the window is written back over the invoice: a change
        // elsewhere only refreshes it, a deletion stops its writes.
        m_watch = new RecordWatch(m_store, ModelChange::Invoice,
                                  {tr("Die Rechnung"), tr("die Rechnung"), tr("Rechnung")},
                                  {{},
                                   [this] {
                                       // The window is refreshed first; only then is the watch
                                       // told that it shows the current record.
                                       refreshUi();
                                       m_watch->loaded();
                                   },
                                   [this](const QString &text) {
                                       // The note takes up room only while there is a text; an
                                       // empty text hides it again.
                                       m_stateNote->setText(text);
                                       m_stateNote->setVisible(!text.isEmpty());
                                   }},
                                  this);
        // Copied into locals so that the lookup captures the store and the id by value and does
        // not depend on the dialog. It asks the store anew on each call and gives null once the
        // invoice is gone.
        DataStore *const store = m_store;
        const int id = m_invoiceId;
        m_watch->follow<Invoice>(id, [store, id] { return store->invoicing().invoiceById(id); });
        // The booking's payments count toward the invoice too.
        connect(m_store, &DataStore::changed, this, [this](const ModelChange &change) {
            // The watch above is set up for changes of the invoice, so payment changes need this
            // separate connection.
            if (change.kind == ModelChange::Payment)
                refreshUi();
        });
    }
}

// Guards each write of this window. The state of the watched invoice comes first, the user's right
// to edit payments second and only if the first check passes. With no watch the edit right alone
// decides, which is why callers also check invoice().
bool PaymentTrackingDialog::mayWrite()
{
    return (!m_watch || m_watch->mayWrite(this, false)) && EditAccess::allowed(this, m_store, EditArea::Payments);
}

// Runs a fresh dialog modally and returns when it is closed. What the user did is already in the
// store by then, so there is no result to pass back.
void PaymentTrackingDialog::openFor(DataStore *store, int invoiceId, QWidget *parent)
{
    PaymentTrackingDialog tracking(store, invoiceId, parent);
    tracking.exec();
}

// Null when there is no store or the invoice is not in it. The result is meant for immediate use:
// ask again after a question or a write instead of keeping it.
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
    // The bar shows whole percent; showFigures() keeps its value within this range.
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
    m_form = new PaymentForm(m_store, entry);
    entryRow->addWidget(m_form);
    entryRow->addStretch();
    m_addButton = new QPushButton(tr("Zahlung hinzufügen"), entry);
    m_addButton->setProperty("variant", "primary");
    connect(m_addButton, &QPushButton::clicked, this, &PaymentTrackingDialog::onAddPayment);
    entryRow->addWidget(m_addButton);
    layout->addWidget(entry);

    auto *history = new QGroupBox(tr("Zahlungshistorie"), this);
    auto *historyLayout = new QVBoxLayout(history);
    m_paymentsModel = invoicePartsModel<InvoicePaymentListModel>(m_store, m_invoiceId, this);
    m_paymentsTable = recordTable(m_paymentsModel, history);
    m_paymentsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Both signals are needed because selection and current index can change separately, and the
    // delete button goes by the current index.
    connect(m_paymentsTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PaymentTrackingDialog::onPaymentSelectionChanged);
    connect(m_paymentsTable->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &PaymentTrackingDialog::onPaymentSelectionChanged);
    historyLayout->addWidget(m_paymentsTable);
    m_deleteButton = new QPushButton(tr("Zahlung löschen"), history);
    m_deleteButton->setProperty("variant", "destructive");
    // Disabled until a payment is current; onPaymentSelectionChanged() takes over from there.
    m_deleteButton->setEnabled(false);
    connect(m_deleteButton, &QPushButton::clicked, this, &PaymentTrackingDialog::onDeletePayment);
    historyLayout->addWidget(m_deleteButton, 0, Qt::AlignRight);
    layout->addWidget(history, 1);

    auto *planBox = new QGroupBox(tr("Zahlungsplan"), this);
    auto *planLayout = new QVBoxLayout(planBox);
    m_planModel = invoicePartsModel<PaymentPlanListModel>(m_store, m_invoiceId, this);
    m_planTable = recordTable(m_planModel, planBox);
    planLayout->addWidget(m_planTable);
    auto *planRow = new QHBoxLayout;
    m_createPlanButton = new QPushButton(tr("Zahlungsplan erstellen…"), planBox);
    connect(m_createPlanButton, &QPushButton::clicked, this, &PaymentTrackingDialog::onCreatePlan);
    m_deletePlanButton = new QPushButton(tr("Plan löschen"), planBox);
    m_deletePlanButton->setProperty("variant", "destructive");
    // Hidden until showFigures() finds an active plan. From then on the create and delete buttons
    // are switched as opposites, so one of them is shown.
    m_deletePlanButton->hide();
    connect(m_deletePlanButton, &QPushButton::clicked, this, [this] { onDeletePlan(); });
    planRow->addWidget(m_createPlanButton);
    planRow->addWidget(m_deletePlanButton);
    planRow->addStretch();
    planLayout->addLayout(planRow);
    layout->addWidget(planBox);

    // Both lists follow the model; the figures go with them.
    for (RecordTableModel *model : {static_cast<RecordTableModel *>(m_paymentsModel),
                                    static_cast<RecordTableModel *>(m_planModel)}) {
        // Connected only now because showFigures() writes to labels, progress bar and buttons that
        // must all exist by the time a model sends its first signal.
        connect(model, &QAbstractItemModel::dataChanged, this, &PaymentTrackingDialog::showFigures);
        connect(model, &QAbstractItemModel::rowsInserted, this, &PaymentTrackingDialog::showFigures);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &PaymentTrackingDialog::showFigures);
        connect(model, &QAbstractItemModel::modelReset, this, &PaymentTrackingDialog::showFigures);
    }

    auto *close = new QPushButton(tr("Schließen"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
}

// The full refresh, run at opening, after each successful write here and on changes from
// elsewhere. When the invoice is gone it returns early and leaves the last figures standing.
void PaymentTrackingDialog::refreshUi()
{
    if (!m_store || !invoice())
        return;
    m_store->invoicing().updateInvoicePaymentStates();
    // The update of the payment states above may change the store, so the invoice is checked again
    // before anything is shown.
    if (!invoice())
        return;
    // Overdue instalments fall due with the day, not with a change.
    m_planModel->resync();
    // Called directly because the lists may not have changed and then send no signal, while the
    // payment state can still be a new one.
    showFigures();
    m_paymentsTable->resizeColumnsToContents();
    // The stretch is set after sizing to contents, so that one wide column takes up the spare room
    // and the others keep their fitted width.
    m_paymentsTable->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_planTable->resizeColumnsToContents();
    m_planTable->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    // The form gets the open amount here and not in showFigures(), so a mere change of list rows
    // does not touch what the user is entering.
    m_form->setOpenAmount(m_store->invoicing().account(m_invoiceId).openAmount());
}

// Updates only labels, progress and buttons, without writing to the store or resyncing a model.
// The list models' signals can therefore call it without setting off another round.
void PaymentTrackingDialog::showFigures()
{
    const Invoice *found = invoice();
    if (!found)
        return;
    const InvoiceAccount account = m_store->invoicing().account(*found);

    m_totalLabel->setText(tr("Gesamt: %1").arg(euroText(m_store, account.totalCents())));
    m_paidLabel->setText(tr("Bezahlt: %1").arg(euroText(m_store, account.paidCents())));
    m_openLabel->setText(tr("Offen: %1").arg(euroText(m_store, account.openCents())));
    // A paid invoice shows 100 whatever the division would give. Otherwise 5000 of 20000 cents
    // give 5000 * 100 / 20000 = 25, and the result is cut off, so 7999 of 12000 gives 66. A total
    // within the tolerance stays at 0, which also keeps a zero total out of the division.
    int progress = 0;
    if (account.isPaid())
        progress = 100;
    else if (account.totalCents() > InvoiceAccount::ToleranceCents)
        progress = int(std::min<qint64>(100, account.paidCents() * 100 / account.totalCents()));
    // A negative paid sum, as refunds could leave, would fall below the bar's range and is shown
    // as 0.
    m_progress->setValue(std::max(0, progress));
    m_statusLabel->setText(InvoiceStatus::text(account, CurrencyFormat::fromDataStore(m_store)));
    m_statusLabel->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;")
                                     .arg(InvoiceStatus::color(account).name()));

    const bool hasPlan = m_store->invoicing().activePaymentPlanForInvoice(found->id) != nullptr;
    m_createPlanButton->setVisible(!hasPlan);
    m_deletePlanButton->setVisible(hasPlan);
    // The row changes that lead here can take away the current payment, so the delete button is
    // checked again.
    onPaymentSelectionChanged();
}

// Takes the entry from the form to the store. The form is asked last, after the right to write and
// the invoice itself are settled, and is given the same tolerance the account works with.
void PaymentTrackingDialog::onAddPayment()
{
    if (!mayWrite() || !invoice() || !m_form->mayStore(InvoiceAccount::ToleranceCents))
        return;
    // The form's euros become cents at this point. The service decides whether the payment is
    // accepted; anything but None means a refusal, and its reason is shown to the user.
    const InvoiceAccount::Refusal refusal = m_store->invoicing().recordInvoicePayment(
        m_invoiceId, Money::fromEuros(m_form->amount()), m_form->date(), m_form->methodId(), m_form->note());
    if (refusal != InvoiceAccount::Refusal::None) {
        MessagePrompt::warning(this, tr("Zahlung hinzufügen"), InvoiceAccount::refusalText(refusal));
        return;
    }
    // Only the note is cleared here; refreshUi() then gives the form the new open amount. After a
    // refusal neither happens, so the user can correct the entry.
    m_form->clearNote();
    refreshUi();
}

void PaymentTrackingDialog::onDeletePayment()
{
    const Invoice *current = invoice();
    const QModelIndex currentIndex = m_paymentsTable->currentIndex();
    // Payments are removed by their position in the invoice's list, so the table row is translated
    // by the model. No current row gives -1, which the check below turns away together with
    // positions past the end.
    const int row = currentIndex.isValid() ? m_paymentsModel->entryIndexAt(currentIndex.row()) : -1;
    if (!current || row < 0 || row >= current->payments.size() || !mayWrite())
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
    // Total and tolerance are both in cents. A total this small leaves nothing to split into
    // instalments, so the number is not even asked for.
    if (current->total_amount <= InvoiceAccount::ToleranceCents) {
        MessagePrompt::warning(this, tr("Kein Betrag"), tr("Rechnungsbetrag ist 0."));
        return;
    }
    MessagePrompt::NumberRequest request;
    request.parent = this;
    request.title = tr("Zahlungsplan erstellen");
    request.label = tr("Anzahl der Raten:");
    // The question starts at 3 and accepts 2 to 12; a single instalment would be no plan.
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
    // The plan is built from the invoice as it stands after the question, so a total changed in
    // the meantime is the one that gets split.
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
    // The id is copied because the plan pointer may no longer hold once the question has been
    // answered.
    const int planId = plan->id;
    if (MessagePrompt::question(this, tr("Zahlungsplan löschen"), tr("Zahlungsplan wirklich löschen?"))
        != QMessageBox::Yes)
        return;
    if (m_store->invoicing().deletePaymentPlan(planId))
        refreshUi();
}

// Reached from the table's selection signals and from showFigures(), so the button also follows
// when rows vanish beneath the selection.
void PaymentTrackingDialog::onPaymentSelectionChanged()
{
    m_deleteButton->setEnabled(m_paymentsTable->currentIndex().isValid());
}
