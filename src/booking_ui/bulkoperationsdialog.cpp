/*
 * Lists bookings with a check box each and asks others, by signal, to apply one action to the
 * ticked ones. A click on the execute button collects the ticked ids, asks for confirmation and
 * enters run, which drops bookings that no longer exist and emits one request for the rest. The
 * receiver may answer through reportOutcome before the emit returns; run then merges those answers
 * with what the model shows into one result line. The check items hold the selection, and m_busy
 * keeps a second run out while the first one processes events.
 */
#include "booking_ui/bulkoperationsdialog.h"
#include "ui/editaccess.h"

#include "ui/messageprompt.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "ui/thememanager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Holds untranslated source strings, so the table can be static; actionText or translate looks
// them up at the moment of use. In progress, %1 is the position and %2 the total; in result, %n is
// the number of bookings done.
struct ActionTexts {
    const char *name;
    const char *progress;
    const char *result;
};

// Item text, progress per booking and result, by action.
const ActionTexts kActions[] = {
    {QT_TRANSLATE_NOOP("BulkOperationsDialog", "Status ändern"),
     QT_TRANSLATE_NOOP("BulkOperationsDialog", "Status ändern … (%1 von %2)"),
     QT_TRANSLATE_NOOP("BulkOperationsDialog", "%n Buchungen aktualisiert.")},
    {QT_TRANSLATE_NOOP("BulkOperationsDialog", "Löschen"),
     QT_TRANSLATE_NOOP("BulkOperationsDialog", "Löschen … (%1 von %2)"),
     QT_TRANSLATE_NOOP("BulkOperationsDialog", "%n Buchungen gelöscht.")},
    {QT_TRANSLATE_NOOP("BulkOperationsDialog", "Drucken"),
     QT_TRANSLATE_NOOP("BulkOperationsDialog", "Drucken vorbereiten … (%1 von %2)"),
     QT_TRANSLATE_NOOP("BulkOperationsDialog", "%n Buchungen zum Drucken bereitgestellt.")},
    {QT_TRANSLATE_NOOP("BulkOperationsDialog", "E-Mail senden"),
     QT_TRANSLATE_NOOP("BulkOperationsDialog", "E-Mail senden … (%1 von %2)"),
     QT_TRANSLATE_NOOP("BulkOperationsDialog", "E-Mail-Versand für %n Buchungen abgeschlossen.")},
};

// The context has to equal the one in the QT_TRANSLATE_NOOP marks, or the lookup finds no
// translation and returns the German source text.
QString actionText(const char *text)
{
    return QCoreApplication::translate("BulkOperationsDialog", text);
}

// Statuses a run may set; the online ones come only from outside.
constexpr int kChoosableStatuses = 9;

} // namespace

CheckableTableItem::CheckableTableItem(const QString &text)
    : QTableWidgetItem(text)
{
    setFlags(flags() | Qt::ItemIsUserCheckable);
    // A view draws a check box only for an item that has a check state, so the flag alone would
    // show none.
    setCheckState(Qt::Unchecked);
}

CheckableTableItem::~CheckableTableItem() = default;

// The order matters: setupUi creates the widgets the other steps use, and prepareTable makes the
// rows that populateTable fills. The last two calls set the count and the status combo for the
// first time, because no signal has done so by then.
BulkOperationsDialog::BulkOperationsDialog(DataStore *store, const QList<Booking> &bookings, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_bookings(bookings)
{
    setWindowTitle(tr("Massenoperationen – Buchungen"));
    setMinimumSize(720, 560);
    setModal(true);
    setupUi();
    prepareTable();
    populateTable();
    applyStyle();
    updateSelectionCount();
    updateActionControls();
}

// The case numbers are the numeric values of BookingStatus, since populateTable passes the cast
// enum. The filter searches these texts as well, and the status combo offers the first nine of
// them.
QString BulkOperationsDialog::statusText(int status)
{
    switch (status) {
    case 0: return tr("Tentativ");
    case 1: return tr("Bestätigt");
    case 2: return tr("Garantiert");
    case 3: return tr("Eingecheckt");
    case 4: return tr("Ausgecheckt");
    case 5: return tr("No-Show");
    case 6: return tr("Storniert");
    case 7: return tr("Warteliste");
    case 8: return tr("Angebot");
    case 9: return tr("Neu (Online)");
    case 10: return tr("Online storniert");
    default: return tr("Unbekannt");
    }
}

// Statuses 2, 4, 5, 7 and 9 have no colour of their own and share the light grey of the default
// with unknown values; both cancelled statuses, 6 and 10, share the red.
QColor BulkOperationsDialog::statusColor(int status)
{
    switch (status) {
    case 0: return QColor(0x99, 0x99, 0x99);
    case 1: return QColor(0x10, 0xA6, 0x4A);
    case 3: return QColor(0x00, 0x78, 0xD4);
    case 6:
    case 10: return QColor(0xD1, 0x34, 0x38);
    case 8: return QColor(0xF5, 0xA6, 0x23);
    default: return QColor(0xCC, 0xCC, 0xCC);
    }
}

void BulkOperationsDialog::setupUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->setContentsMargins(20, 20, 20, 20);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    m_filterEdit = new QLineEdit(this);
    m_filterEdit->setPlaceholderText(tr("Buchungen filtern (Name, Raum, Status) ..."));
    connect(m_filterEdit, &QLineEdit::textChanged, this, &BulkOperationsDialog::onFilterTextChanged);
    top->addWidget(m_filterEdit, 1);
    top->addSpacing(16);
    m_selectAllButton = new QPushButton(tr("Alle auswählen"), this);
    connect(m_selectAllButton, &QPushButton::clicked, this, &BulkOperationsDialog::onSelectAllClicked);
    top->addWidget(m_selectAllButton);
    m_deselectAllButton = new QPushButton(tr("Auswahl aufheben"), this);
    connect(m_deselectAllButton, &QPushButton::clicked, this, &BulkOperationsDialog::onDeselectAllClicked);
    top->addWidget(m_deselectAllButton);
    m_countLabel = new QLabel(this);
    top->addWidget(m_countLabel);
    layout->addLayout(top);

    m_table = new QTableWidget(0, 6, this);
    // Ticks alone decide what a run covers, so row highlighting is switched off to leave one kind
    // of selection.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    // This stops text editing only; the check boxes still react to clicks because their items are
    // user-checkable.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setShowGrid(false);
    m_table->verticalHeader()->hide();
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("☐"), tr("ID"), tr("Gast"), tr("Zimmer"), tr("Zeitraum"), tr("Status")});
    for (int column = 0; column < 6; ++column)
        m_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // Overrides the loop above for the guest column, which takes the width the others leave.
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    connect(m_table, &QTableWidget::itemChanged, this, &BulkOperationsDialog::onItemCheckChanged);
    layout->addWidget(m_table, 1);

    auto *actionBox = new QGroupBox(tr("Aktion"), this);
    auto *actionRow = new QHBoxLayout(actionBox);
    actionRow->setSpacing(12);
    m_actionCombo = new QComboBox(actionBox);
    // The action number is stored as item data, and currentAction reads it back from there. It
    // also indexes kActions, so the table's order has to follow the Action enum.
    for (int action = 0; action < 4; ++action)
        m_actionCombo->addItem(actionText(kActions[action].name), action);
    // Connected after the items are added: the first addItem changes the index from -1 to 0, and
    // the slot would then reach for m_statusCombo before it exists.
    connect(m_actionCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &BulkOperationsDialog::onActionChanged);
    actionRow->addWidget(m_actionCombo);
    m_statusCombo = new QComboBox(actionBox);
    // Offers statuses 0 to 8. Statuses 9 and 10 can appear in the table but cannot be chosen here.
    for (int status = 0; status < kChoosableStatuses; ++status)
        m_statusCombo->addItem(statusText(status), status);
    actionRow->addWidget(m_statusCombo);
    actionRow->addStretch();
    m_executeButton = new QPushButton(tr("Ausführen"), actionBox);
    m_executeButton->setDefault(true);
    connect(m_executeButton, &QPushButton::clicked, this, &BulkOperationsDialog::onExecuteClicked);
    actionRow->addWidget(m_executeButton);
    layout->addWidget(actionBox);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(true);
    m_progressBar->hide();
    layout->addWidget(m_progressBar);
    m_progressLabel = new QLabel(this);
    m_progressLabel->setWordWrap(true);
    m_progressLabel->hide();
    layout->addWidget(m_progressLabel);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    m_closeButton = new QPushButton(tr("Schließen"), this);
    // Push buttons in a dialog are auto-default, so without this the close button would take over
    // the Enter key from the execute button whenever it had the focus.
    m_closeButton->setAutoDefault(false);
    m_closeButton->setDefault(false);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(m_closeButton);
    layout->addLayout(bottom);
}

// Rows have to exist before populateTable runs, as setItem does not add any. Row n stands for
// m_bookings.at(n).
void BulkOperationsDialog::prepareTable()
{
    m_table->setRowCount(int(m_bookings.size()));
}

// Falls back to "Unbekannt" both without a store and when the guest id leads to no guest.
QString BulkOperationsDialog::guestName(const Booking &booking) const
{
    const Guest *guest = m_store ? m_store->guestService().guestById(booking.guest_id) : nullptr;
    return guest ? guestDisplayName(*guest) : tr("Unbekannt");
}

// Searches the room list from the start for each booking. A missing store, an unknown room and a
// room with an empty name all end in the dash.
QString BulkOperationsDialog::roomName(const Booking &booking) const
{
    if (m_store) {
        for (const Room &room : m_store->roomList()) {
            if (room.id == booking.room_id && !room.name.isEmpty())
                return room.name;
        }
    }
    return QStringLiteral("—");
}

// Call this once per dialog: besides filling the rows it creates the header check box, and a
// second call would put another one on top.
void BulkOperationsDialog::populateTable()
{
    // Each setItem would otherwise emit itemChanged and recount the ticks; the constructor counts
    // once after the fill.
    const QSignalBlocker blocker(m_table);
    const QString format = QStringLiteral("dd.MM.yyyy");
    for (int row = 0; row < m_bookings.size(); ++row) {
        const Booking &booking = m_bookings.at(row);
        auto *check = new CheckableTableItem(QString());
        // The booking id travels with the check item, and selectedBookingIds reads it from there
        // instead of parsing the ID column.
        check->setData(Qt::UserRole, booking.id);
        m_table->setItem(row, 0, check);
        m_table->setItem(row, 1, new QTableWidgetItem(QString::number(booking.id)));
        m_table->setItem(row, 2, new QTableWidgetItem(guestName(booking)));
        m_table->setItem(row, 3, new QTableWidgetItem(roomName(booking)));
        // A stay from 3 to 7 May 2025 reads "03.05.2025 – 07.05.2025". The filter matches this
        // text, so a search for "05.2025" finds it.
        m_table->setItem(row, 4, new QTableWidgetItem(QStringLiteral("%1 – %2").arg(
                                     booking.start_date.toString(format), booking.end_date.toString(format))));
        const int status = int(booking.status);
        auto *statusItem = new QTableWidgetItem(statusText(status));
        statusItem->setForeground(statusColor(status));
        m_table->setItem(row, 5, statusItem);
    }
    // A child of the header widget, placed by fixed pixels over the first column, because the
    // header items themselves offer no check box.
    m_headerCheck = new QCheckBox(m_table->horizontalHeader());
    m_headerCheck->setTristate(false);
    m_headerCheck->move(6, 6);
    // Uses clicked rather than toggled, so only the user's click gets here and not the setChecked
    // calls of the two selection buttons.
    connect(m_headerCheck, &QCheckBox::clicked, this, &BulkOperationsDialog::onHeaderCheckClicked);
}

void BulkOperationsDialog::applyStyle()
{
    // The alternating rows get a dark shade of their own; the palette's
    // light one would put the white text on white.
    const QString rules = QStringLiteral(
        "BulkOperationsDialog { background: #1E1E1E; }"
        "QGroupBox { color: #FFFFFF; font: %1px \"%2\"; border: 1px solid #404040; border-radius: %3px; "
        "margin-top: 8px; padding-top: 8px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 0 6px; }"
        "QTableWidget { background: #252525; color: #FFFFFF; border: 1px solid #404040; border-radius: %3px; "
        "gridline-color: transparent; font: %1px \"%2\"; alternate-background-color: #2B2B2B; }"
        "QTableWidget::item { padding: %4px 10px; border-bottom: 1px solid #333333; }"
        "QTableWidget::item:selected { background: #0078D4; color: #FFFFFF; }"
        "QHeaderView::section { background: #2B2B2B; color: #CCCCCC; font-weight: 600; padding: %4px 10px; "
        "border: none; border-bottom: 1px solid #404040; }"
        "QPushButton { background: #0078D4; color: #FFFFFF; font: %1px \"%2\"; font-weight: 600; border: none; "
        "border-radius: %3px; padding: 8px 20px; min-width: 100px; }"
        "QPushButton:hover { background: #0F6CBD; }"
        "QPushButton:pressed { background: #004578; }"
        "QPushButton:disabled { background: #3C3C3C; color: #888888; }"
        "QComboBox { background: #252525; color: #FFFFFF; font: %1px \"%2\"; border: 1px solid #404040; "
        "border-radius: %3px; padding: 6px 10px; min-width: 160px; }"
        "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: top right; width: 24px; "
        "border-left: 1px solid #404040; border-top-right-radius: %3px; border-bottom-right-radius: %3px; }"
        "QComboBox QAbstractItemView { background: #252525; color: #FFFFFF; selection-background-color: #0078D4; "
        "border: 1px solid #404040; border-radius: %3px; }"
        "QLineEdit { background: #252525; color: #FFFFFF; font: %1px \"%2\"; border: 1px solid #404040; "
        "border-radius: %3px; padding: 6px 10px; }"
        "QLineEdit:focus { border: 1px solid #0078D4; }"
        "QProgressBar { background: #252525; color: #FFFFFF; font: %1px \"%2\"; border: 1px solid #404040; "
        "border-radius: %3px; text-align: center; }"
        "QProgressBar::chunk { background: #0078D4; border-radius: %3px; }"
        "QLabel { color: #CCCCCC; font: %1px \"%2\"; }"
        "QCheckBox::indicator { width: 18px; height: 18px; border: 1px solid #404040; background: #252525; "
        "border-radius: 3px; }"
        "QCheckBox::indicator:checked { background: #0078D4; border: 1px solid #0078D4; }");
    // The four values go in together: 13 is the font size for %1, the font family is %2, and 8
    // serves as the corner radius %3 and as the vertical cell padding %4. Doubling as numbered
    // places, each may occur many times in the rules.
    setStyleSheet(rules.arg(QString::number(13), ThemeTypography::fontFamily, QString::number(8), QString::number(8)));
}

// Counts over the whole table, rows hidden by the filter included.
void BulkOperationsDialog::updateSelectionCount()
{
    int checked = 0;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem *item = m_table->item(row, 0);
        if (item && item->checkState() == Qt::Checked)
            ++checked;
    }
    // tr fills %n with the row count and picks the plural form by it, then arg fills %1: 3 ticks
    // in 12 rows give "3 von 12".
    m_countLabel->setText(tr("%1 von %n Buchungen ausgewählt", nullptr, m_table->rowCount()).arg(checked));
}

// Sets every row, including those the filter hides. The signals are blocked in an inner scope, so
// 200 rows cause one recount at the end instead of up to 200.
void BulkOperationsDialog::setAllChecked(Qt::CheckState state)
{
    {
        const QSignalBlocker blocker(m_table);
        for (int row = 0; row < m_table->rowCount(); ++row) {
            if (QTableWidgetItem *item = m_table->item(row, 0))
                item->setCheckState(state);
        }
    }
    updateSelectionCount();
}

void BulkOperationsDialog::onSelectAllClicked()
{
    // Only brings the header box in line with the button. setChecked does not emit clicked, so
    // onHeaderCheckClicked does not run and the rows are set once, by the next call.
    m_headerCheck->setChecked(true);
    setAllChecked(Qt::Checked);
}

void BulkOperationsDialog::onDeselectAllClicked()
{
    m_headerCheck->setChecked(false);
    setAllChecked(Qt::Unchecked);
}

void BulkOperationsDialog::onHeaderCheckClicked()
{
    // By the time clicked arrives the box has already switched, so isChecked is the state the user
    // wants.
    setAllChecked(m_headerCheck->isChecked() ? Qt::Checked : Qt::Unchecked);
}

void BulkOperationsDialog::onItemCheckChanged()
{
    updateSelectionCount();
}

// Matches a row when any visible text from ID to status contains the input, ignoring case; "12"
// finds booking 112 as well as a stay starting on the 12th. Rows are only hidden, so their ticks
// stay and still belong to the next run.
void BulkOperationsDialog::onFilterTextChanged(const QString &text)
{
    const QString needle = text.toLower();
    for (int row = 0; row < m_table->rowCount(); ++row) {
        // An empty input matches at once, which brings all rows back. Otherwise the inner loop
        // stops at the first column that fits; column 0 is left out because it holds only the
        // check box.
        bool match = needle.isEmpty();
        for (int column = 1; column < 6 && !match; ++column) {
            const QTableWidgetItem *item = m_table->item(row, column);
            match = item && item->text().toLower().contains(needle);
        }
        m_table->setRowHidden(row, !match);
    }
}

void BulkOperationsDialog::onActionChanged(int)
{
    updateActionControls();
}

// The target status matters to one action only, so its combo is hidden for the other three. The
// constructor calls this too, for the action preselected at the start.
void BulkOperationsDialog::updateActionControls()
{
    m_statusCombo->setVisible(currentAction() == StatusChange);
}

int BulkOperationsDialog::currentAction() const
{
    return m_actionCombo->currentData().toInt();
}

BookingStatus BulkOperationsDialog::selectedStatus() const
{
    return static_cast<BookingStatus>(m_statusCombo->currentData().toInt());
}

// Builds the list anew from the check items, in table order. onExecuteClicked takes it once and
// hands it on, so ticks changed during a run do not alter that run.
QList<int> BulkOperationsDialog::selectedBookingIds() const
{
    QList<int> ids;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem *item = m_table->item(row, 0);
        if (item && item->checkState() == Qt::Checked)
            ids.append(item->data(Qt::UserRole).toInt());
    }
    return ids;
}

// Locks the controls that start or shape a run. The flag is kept besides the disabled button
// because onExecuteClicked tests it itself.
void BulkOperationsDialog::setBusy(bool busy)
{
    m_busy = busy;
    for (QWidget *control : {static_cast<QWidget *>(m_executeButton), static_cast<QWidget *>(m_actionCombo),
                             static_cast<QWidget *>(m_statusCombo), static_cast<QWidget *>(m_selectAllButton),
                             static_cast<QWidget *>(m_deselectAllButton)})
        control->setEnabled(!busy);
}

void BulkOperationsDialog::setProgressVisible(bool visible)
{
    m_progressBar->setVisible(visible);
    m_progressLabel->setVisible(visible);
}

// Checks in order: no run under way, editing allowed, something ticked, the user agrees. Each
// failure returns before setBusy, so the controls are never left locked.
void BulkOperationsDialog::onExecuteClicked()
{
    if (m_busy || !EditAccess::allowed(this, m_store, EditArea::Bookings))
        return;
    const QList<int> ids = selectedBookingIds();
    if (ids.isEmpty()) {
        MessagePrompt::warning(this, tr("Keine Auswahl"), tr("Bitte wählen Sie mindestens eine Buchung aus."));
        return;
    }
    // Any answer other than Yes leaves everything as it was.
    if (MessagePrompt::question(this, tr("Massenoperation bestätigen"),
                                tr("Möchten Sie die Aktion »%1« wirklich auf %n Buchungen anwenden?", nullptr, int(ids.size()))
                                    .arg(m_actionCombo->currentText()),
                                QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Has to come before the run, which processes events and could otherwise take a second click
    // on the button.
    setBusy(true);
    switch (currentAction()) {
    case StatusChange: runStatusChange(ids); break;
    case Delete: runDelete(ids); break;
    case Print: runPrint(ids); break;
    case Email: runEmail(ids); break;
    default: break;
    }
    // The requests are handled synchronously, so the result line is already written when the
    // controls open again.
    setBusy(false);
}

// Reads the target status once at the start, before run processes any events.
void BulkOperationsDialog::runStatusChange(const QList<int> &ids)
{
    run(StatusChange, ids, selectedStatus());
}

// Leaves the status at its default, which run passes on but a deletion never looks at.
void BulkOperationsDialog::runDelete(const QList<int> &ids)
{
    run(Delete, ids);
}

// Only bookings the receiver reports as done will count, since readBackDone cannot confirm a
// print; the same goes for runEmail.
void BulkOperationsDialog::runPrint(const QList<int> &ids)
{
    run(Print, ids);
}

void BulkOperationsDialog::runEmail(const QList<int> &ids)
{
    run(Email, ids);
}

// Stores the answer under the booking id, so a second report for the same booking replaces the
// first. Only reports made while the request is being emitted have an effect, because run clears
// the store before and after.
void BulkOperationsDialog::reportOutcome(int bookingId, bool done, const QString &reason)
{
    m_reported.insert(bookingId, Outcome{done, reason});
}

// Stands in for a missing report by comparing the model with the goal. Without a store nothing can
// be confirmed, so the answer is false.
bool BulkOperationsDialog::readBackDone(Action action, int bookingId, BookingStatus newStatus) const
{
    if (!m_store)
        return false;
    const Booking *booking = m_store->bookingService().bookingById(bookingId);
    // A booking that has vanished meanwhile does not count as changed.
    if (action == StatusChange)
        return booking && booking->status == newStatus;
    if (action == Delete)
        return !booking;
    return false; // printing and mailing leave no trace in the model
}

// Works in three passes: sort out vanished bookings, emit one request, then settle each remaining
// id. Example for a deletion of 3, 7 and 9 without reports: 7 is gone beforehand, 3 disappears and
// 9 stays. The count is 1, the problems are "#7 (nicht mehr vorhanden), #9 (nicht ausgeführt)",
// and operationFinished carries false.
void BulkOperationsDialog::run(Action action, const QList<int> &ids, BookingStatus newStatus)
{
    const ActionTexts &texts = kActions[action];
    // Stays visible after the run, because the label also shows the result.
    setProgressVisible(true);
    // A maximum of 0 would turn the bar into a busy indicator; onExecuteClicked has already ruled
    // out an empty list.
    m_progressBar->setRange(0, int(ids.size()));

    // Each booking is looked up again as the run reaches it: the list was
    // taken when the dialog opened and may have changed since.
    QList<int> present;
    QStringList problems;
    for (int i = 0; i < ids.size(); ++i) {
        // The bar shows bookings finished and the label the one in hand: for the third of five,
        // the bar stands at 2 and the text says "3 von 5".
        m_progressBar->setValue(i);
        m_progressLabel->setText(actionText(texts.progress).arg(i + 1).arg(ids.size()));
        // Lets the bar and label repaint during the loop. It also delivers clicks, which is why
        // the controls are locked first.
        QCoreApplication::processEvents();
        const int id = ids.at(i);
        // Without a store nothing can be looked up, and every id is taken as present.
        if (m_store && !m_store->bookingService().bookingById(id))
            problems << tr("#%1 (nicht mehr vorhanden)").arg(id);
        else
            present << id;
    }
    // The loop ends one step short of the maximum, so this fills the bar.
    m_progressBar->setValue(int(ids.size()));

    // Drops reports that came in outside a request, so that only answers to this one are counted.
    m_reported.clear();
    // If every booking has vanished, no request goes out, but the result line and
    // operationFinished still follow.
    if (!present.isEmpty()) {
        switch (action) {
        case StatusChange: emit bulkStatusChangeRequested(present, newStatus); break;
        case Delete: emit bulkDeleteRequested(present); break;
        case Print: emit bulkPrintRequested(present); break;
        case Email: emit bulkEmailRequested(present); break;
        }
    }

    int done = 0;
    for (int id : std::as_const(present)) {
        // Keeps "not reported" apart from "reported as failed": a report always wins, and the
        // model is asked only when there is none.
        const auto reported = m_reported.constFind(id);
        const bool ok = reported != m_reported.constEnd() ? reported->done : readBackDone(action, id, newStatus);
        if (ok) {
            ++done;
            continue;
        }
        QString reason = reported != m_reported.constEnd() ? reported->reason : QString();
        // A refusal without a reason reads "abgelehnt", while a booking nobody reported and the
        // model does not confirm reads "nicht ausgeführt".
        if (reason.isEmpty())
            reason = reported != m_reported.constEnd() ? tr("abgelehnt") : tr("nicht ausgeführt");
        // The receiver's reason goes in last, so a percent sign followed by a digit in it is not
        // taken for a place to fill.
        problems << tr("#%1 (%2)").arg(id).arg(reason);
    }
    m_reported.clear();

    QString message = QCoreApplication::translate("BulkOperationsDialog", texts.result, nullptr, done);
    // Vanished bookings come first in the list, then the refused or unconfirmed ones, each group
    // in table order.
    if (!problems.isEmpty())
        message += QLatin1Char('\n') + tr("Nicht ausgeführt: %1").arg(problems.join(QStringLiteral(", ")));
    m_progressLabel->setText(message);
    // Success means that every ticked booking went through; a single problem makes it false even
    // if the others were done.
    emit operationFinished(problems.isEmpty(), m_progressLabel->text());
}
