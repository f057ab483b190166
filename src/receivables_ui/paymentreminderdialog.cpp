/*
 * Lists overdue invoices beside a preview of the reminder text, and records reminders or resets
 * dunning levels in the store. The model supplies the rows and the candidates; the table's current
 * row decides which invoice the buttons and the context menu act on. Changes of the model lead to
 * updateSummary(), which recounts and then calls onSelectionChanged() to bring buttons and preview
 * in line. Each action checks edit access, asks the user, writes through the store and then calls
 * refreshTable(). The widgets must exist before the first refresh, so the constructor runs
 * setupUi() first.
 */
#include "receivables_ui/paymentreminderdialog.h"
#include "ui/editaccess.h"

#include "receivables_ui/reminderlistmodel.h"

#include "documents/currencyformat.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "ui/messageprompt.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

PaymentReminderDialog::PaymentReminderDialog(DataStore *store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
{
    setWindowTitle(tr("Zahlungserinnerungen"));
    setMinimumSize(1100, 620);
    setupUi();
    refreshTable();
}

// Builds the widgets first and connects them last, since the slots use the labels, buttons and
// preview without checking them for null.
void PaymentReminderDialog::setupUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(12);
    outer->setContentsMargins(12, 12, 12, 12);

    m_summary = new QLabel(this);
    m_summary->setProperty("variant", "subtitle");
    outer->addWidget(m_summary);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_model = new ReminderListModel(this);
    m_model->setDataStore(m_store);
    m_table = new QTableView(left);
    m_table->setModel(m_model);
    // Tens of thousands of rows: fixed heights, so the view measures none.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    leftLayout->addWidget(m_table);

    auto *rowButtons = new QHBoxLayout;
    m_sendButton = new QPushButton(tr("Erinnerung senden"), left);
    m_sendAllButton = new QPushButton(tr("Alle fälligen senden"), left);
    m_sendAllButton->setProperty("variant", "primary");
    m_resetButton = new QPushButton(tr("Stufe zurücksetzen"), left);
    m_resetButton->setProperty("variant", "subtle");
    rowButtons->addWidget(m_sendButton);
    rowButtons->addWidget(m_sendAllButton);
    rowButtons->addWidget(m_resetButton);
    rowButtons->addStretch();
    leftLayout->addLayout(rowButtons);

    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *previewBox = new QGroupBox(tr("Vorschau"), right);
    auto *previewLayout = new QVBoxLayout(previewBox);
    m_preview = new QPlainTextEdit(previewBox);
    m_preview->setReadOnly(true);
    previewLayout->addWidget(m_preview);
    rightLayout->addWidget(previewBox);
    auto *previewRow = new QHBoxLayout;
    m_previewButton = new QPushButton(tr("Vorschau aktualisieren"), right);
    m_previewButton->setProperty("variant", "subtle");
    previewRow->addWidget(m_previewButton);
    previewRow->addStretch();
    rightLayout->addLayout(previewRow);

    splitter->addWidget(left);
    splitter->addWidget(right);
    // The two widths add up to the minimum width of 1100; at other widths the splitter shares out
    // the space in the same ratio.
    splitter->setSizes({650, 450});
    outer->addWidget(splitter, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *close = new QPushButton(tr("Schließen"), this);
    // Reminders are stored as soon as they are confirmed, so closing has nothing left to save or
    // discard.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(close);
    outer->addLayout(bottom);

    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { onTableDoubleClicked(index.row(), index.column()); });
    // Changes made anywhere reach the rows; the summary and preview follow.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &PaymentReminderDialog::updateSummary);
    // Inserted and removed rows change the counts and can move or clear the current row, so they
    // take the same path as changed data.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &PaymentReminderDialog::updateSummary);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &PaymentReminderDialog::updateSummary);
    connect(m_model, &QAbstractItemModel::modelReset, this, &PaymentReminderDialog::updateSummary);
    connect(m_table, &QWidget::customContextMenuRequested, this, &PaymentReminderDialog::onTableContextMenu);
    // The view gets its selection model from setModel(), so this connection has to come after that
    // call; setting another model later would leave it tied to the old selection.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &PaymentReminderDialog::onSelectionChanged);
    connect(m_sendButton, &QPushButton::clicked, this, &PaymentReminderDialog::onSendReminder);
    connect(m_sendAllButton, &QPushButton::clicked, this, &PaymentReminderDialog::onSendAllDue);
    connect(m_resetButton, &QPushButton::clicked, this, &PaymentReminderDialog::onResetDunningLevel);
    connect(m_previewButton, &QPushButton::clicked, this, &PaymentReminderDialog::onPreviewReminder);
    // Sets the starting state by hand, as no signal has fired yet: without a current row the three
    // row buttons are disabled.
    onSelectionChanged();
}

// Brings rows, column widths and summary up to date. It runs at opening and after each successful
// write of this window.
void PaymentReminderDialog::refreshTable()
{
    if (!m_table || !m_store)
        return;
    // Days overdue move on with the day, not with a change of the model.
    m_model->resync();
    // Column 1 is in stretch mode from an earlier run. Going back to interactive lets all columns
    // be sized to their contents before column 1 again takes the spare width.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Called directly so that the summary is also filled when the resync changed no row and the
    // model sent no signal.
    updateSummary();
}

// Sums over the model's candidates, not over the table. Two candidates with 100 and 50 open, only
// the first one due, give 2 overdue invoices, 150 open and 1 due reminder.
void PaymentReminderDialog::updateSummary()
{
    if (!m_store)
        return;
    const QList<ReminderCandidate> candidates = m_model->candidates();
    double open = 0.0;
    int due = 0;
    for (const ReminderCandidate &c : candidates) {
        open += c.openAmount;
        if (c.due)
            ++due;
    }
    if (candidates.isEmpty()) {
        m_summary->setText(tr("Keine überfälligen Rechnungen. ✓"));
    } else {
        const int count = int(candidates.size());
        // Two counts, each with its own plural.
        m_summary->setText(tr("%n überfällige Rechnungen", nullptr, count) + QStringLiteral(" · ")
                           + tr("Offen: %1").arg(CurrencyFormat::fromDataStore(m_store).format(open))
                           + QStringLiteral(" · ") + tr("%n fällige Erinnerungen", nullptr, due));
    }
    // The change that led here may have removed the current row or altered its reminder, so
    // buttons and preview are checked again even though the selection itself sent no signal.
    onSelectionChanged();
}

// Goes by the current index, not the highlighted selection, because selectedInvoiceId() reads the
// same index; enabled buttons and the invoice they act on therefore agree.
void PaymentReminderDialog::onSelectionChanged()
{
    const bool hasRow = m_table && m_table->currentIndex().isValid();
    m_sendButton->setEnabled(hasRow);
    m_previewButton->setEnabled(hasRow);
    m_resetButton->setEnabled(hasRow);
    // Needs no row: onSendAllDue() works on the due reminders of the store and tells the user when
    // there are none.
    m_sendAllButton->setEnabled(true);
    if (hasRow)
        updatePreview();
    else
        m_preview->clear();
}

// Returns 0 when no row is current. Callers treat an id of 0 or less as no invoice, so they need
// no separate check of the index.
int PaymentReminderDialog::selectedInvoiceId() const
{
    const QModelIndex current = m_table ? m_table->currentIndex() : QModelIndex();
    return current.isValid() ? m_model->idAt(current.row()) : 0;
}

// The pointer leads into the model's data and can be null. Fetch it again after anything that may
// change the model, such as an open question or a write.
const ReminderCandidate *PaymentReminderDialog::candidateFor(int invoiceId) const
{
    return m_model->candidate(invoiceId);
}

void PaymentReminderDialog::updatePreview()
{
    const int id = selectedInvoiceId();
    const ReminderCandidate *candidate = id > 0 ? candidateFor(id) : nullptr;
    if (!candidate || !m_store)
        return;
    // The service is made for this one call and holds no state of the dialog.
    PaymentReminderService service(m_store);
    // The text of what a send would record.
    const int level = PaymentReminderService::levelToRecord(*candidate);
    m_preview->setPlainText(service.reminderSubject(*candidate, level) + QStringLiteral("\n\n")
                            + service.fillPlaceholders(*candidate, level));
}

void PaymentReminderDialog::onPreviewReminder()
{
    updatePreview();
}

// The first click has already made the row current, so the preview reads the current row and needs
// the row number only to rule out an invalid index.
void PaymentReminderDialog::onTableDoubleClicked(int row, int)
{
    if (row >= 0)
        updatePreview();
}

// Records one reminder for the current invoice. The level is settled before the question, so the
// level the user confirms is the one that is stored.
void PaymentReminderDialog::onSendReminder()
{
    const int id = selectedInvoiceId();
    // The order matters: the store is checked for null before it is handed to the access check,
    // and access is asked for only when there is an invoice to act on.
    if (id <= 0 || !m_store || !EditAccess::allowed(this, m_store, EditArea::Invoices))
        return;
    const ReminderCandidate *candidate = candidateFor(id);
    // Uses the same rule as the preview, so the text shown and the level recorded belong together.
    // An invoice that is no longer a candidate falls back to level 1.
    const int level = candidate ? PaymentReminderService::levelToRecord(*candidate) : 1;
    const Invoice *invoice = m_store->invoicing().invoiceById(id);
    const QString number = invoice ? invoice->invoice_number : QString();
    // Both values go into one arg() call, which fills the places in a single pass; a "%1" inside
    // an invoice number would not be replaced again.
    const QString question = tr("%1 für Rechnung %2 senden?").arg(PaymentReminderService::levelName(level), number)
                             + QStringLiteral("\n\n") + tr("Die Rechnung wird auf Mahnstufe %1 gesetzt.").arg(level);
    if (MessagePrompt::question(this, tr("Erinnerung senden"), question) != QMessageBox::Yes)
        return;
    // From here on only the copied id and level are used. The candidate and invoice pointers from
    // before the question may no longer hold.
    PaymentReminderService service(m_store);
    if (service.recordReminder(id, level)) {
        MessagePrompt::information(this, tr("Erledigt"), tr("Erinnerung wurde gespeichert."));
        refreshTable();
    } else {
        MessagePrompt::warning(this, tr("Fehler"), tr("Erinnerung konnte nicht gespeichert werden."));
    }
}

void PaymentReminderDialog::onSendAllDue()
{
    if (!m_store || !EditAccess::allowed(this, m_store, EditArea::Invoices))
        return;
    PaymentReminderService service(m_store);
    // Counted before the question to fill its text and to stop early at zero.
    const int due = int(service.dueReminders(1).size());
    if (due == 0) {
        MessagePrompt::information(this, tr("Keine fälligen Erinnerungen"),
                                   tr("Aktuell sind keine Zahlungserinnerungen fällig."));
        return;
    }
    if (MessagePrompt::question(this, tr("Alle fälligen Erinnerungen senden"),
                                tr("%n fällige Erinnerungen senden?", nullptr, due))
        != QMessageBox::Yes)
        return;
    const int recorded = service.recordAllDue();
    // The count from before the question and the number really recorded can differ, so both are
    // shown. With due 5 and recorded 3, tr() first puts 5 in place of %n, then arg() puts 3 in
    // place of %1.
    MessagePrompt::information(this, tr("Erledigt"),
                               tr("%1 von %n Erinnerungen wurden gespeichert.", nullptr, due).arg(recorded));
    refreshTable();
}

// Sets level and fees of the current invoice back to zero. It reads the stored invoice instead of
// the candidate, so the question names the level that is really stored.
void PaymentReminderDialog::onResetDunningLevel()
{
    const int id = selectedInvoiceId();
    if (id <= 0 || !m_store || !EditAccess::allowed(this, m_store, EditArea::Invoices))
        return;
    const Invoice *stored = m_store->invoicing().invoiceById(id);
    if (!stored)
        return;
    const QString question = tr("Mahnstufe für Rechnung %1 zurücksetzen (aktuell: %2)?")
                                 .arg(stored->invoice_number, PaymentReminderService::levelName(stored->dunning_level));
    if (MessagePrompt::question(this, tr("Stufe zurücksetzen"), question) != QMessageBox::Yes)
        return;
    // Looked up again: the model may have changed while the question was open.
    stored = m_store->invoicing().invoiceById(id);
    if (!stored)
        return;
    // Works on a copy of the freshly read invoice: only the two dunning fields change, and the
    // other fields go back as the store holds them now.
    Invoice invoice = *stored;
    invoice.dunning_level = 0;
    invoice.dunning_fees = 0;
    if (m_store->invoicing().updateInvoice(invoice))
        refreshTable();
}

// The position is relative to the table's viewport, which is what rowAt() expects; below the last
// row it returns -1 and no menu opens.
void PaymentReminderDialog::onTableContextMenu(const QPoint &pos)
{
    if (!m_table || !m_store)
        return;
    const int row = m_table->rowAt(pos.y());
    if (row < 0)
        return;
    // The menu's actions take no row and act on the current one, so the clicked row must become
    // current first. This also updates the preview through currentRowChanged.
    m_table->setCurrentIndex(m_model->index(row, 0));
    if (selectedInvoiceId() <= 0)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("reminderContextMenu"));
    connect(menu.addAction(tr("Erinnerung senden")), &QAction::triggered, this, &PaymentReminderDialog::onSendReminder);
    connect(menu.addAction(tr("Vorschau anzeigen")), &QAction::triggered, this, &PaymentReminderDialog::onPreviewReminder);
    menu.addSeparator();
    connect(menu.addAction(tr("Stufe zurücksetzen")), &QAction::triggered, this,
            &PaymentReminderDialog::onResetDunningLevel);
    // exec() blocks until the menu closes, so the menu can live on the stack. The chosen action's
    // slot has run by the time it returns.
    menu.exec(m_table->viewport()->mapToGlobal(pos));
}
