/*
 * Takes a bank statement from file to booked payments. An import hands the chosen file to the
 * parser, which keeps the lines and their matches; the table holds only statement indices and asks
 * cell() for its contents, so a changed match shows once populateTable() has rebuilt the rows. A
 * table row is not a statement index as soon as a filter hides lines: currentLine() and rowOf()
 * convert between the two. The detail pane follows the current row and leaves its statement index
 * in m_shownIndex, which the manual assignment works on. Matches stay in the parser until
 * onApplyMatches() has them booked in the store.
 */
#include "receivables_ui/bankimportdialog.h"
#include "receivables_ui/statementlinetablemodel.h"

#include "receivables/statementmatcher.h"

#include "documents/currencyformat.h"
#include "foundation/money.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guest.h"
#include "model/guestgreeting.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "ui/messageprompt.h"
#include "ui/paymentform.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QBrush>
#include <QItemSelectionModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The values serve as grid rows and as indices into m_details, so their order has to be that of
// the captions in setupUi(). A new row needs an entry in both places, at the same position.
enum DetailRow { Date, Amount, Counterparty, Purpose, Reference, Iban, Match, DetailRowCount };

// The assignment combo's booking entries keep their booking id here; their
// Qt::UserRole data stays 0, which stands for no invoice.
constexpr int BookingRole = Qt::UserRole + 1;

// The button comes back without a parent; it gets one when the layout it is added to belongs to
// the dialog. Without a variant the property stays unset.
QPushButton *button(const QString &text, const char *variant = nullptr)
{
    auto *b = new QPushButton(text);
    if (variant)
        b->setProperty("variant", QString::fromLatin1(variant));
    return b;
}

} // namespace

// The store is kept as a plain pointer and not owned, so it has to outlive the dialog. It may be
// null: the methods here that dereference it test it first.
BankStatementImportDialog::BankStatementImportDialog(DataStore *store, QWidget *parent)
    : QDialog(parent), m_store(store)
{
    setWindowTitle(tr("Kontoauszug importieren"));
    setMinimumSize(980, 720);
    setupUi();
}

BankStatementImportDialog::~BankStatementImportDialog() = default;

// Builds the widgets from top to bottom. The order matters in places, because slots connected here
// use widgets that are made further down.
void BankStatementImportDialog::setupUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto *fileRow = new QHBoxLayout;
    m_fileLabel = new QLabel(tr("Keine Datei ausgewählt"));
    m_fileLabel->setProperty("variant", QStringLiteral("secondary"));
    fileRow->addWidget(m_fileLabel, 1);
    QPushButton *select = button(tr("Datei auswählen..."), "primary");
    connect(select, &QPushButton::clicked, this, &BankStatementImportDialog::onSelectFile);
    fileRow->addWidget(select);
    m_importButton = button(tr("Importieren"));
    // Stays off until onSelectFile() has a path.
    m_importButton->setEnabled(false);
    connect(m_importButton, &QPushButton::clicked, this, &BankStatementImportDialog::onImport);
    fileRow->addWidget(m_importButton);
    layout->addLayout(fileRow);

    m_summaryLabel = new QLabel(tr("Keine Daten geladen"));
    m_summaryLabel->setProperty("variant", QStringLiteral("secondary"));
    layout->addWidget(m_summaryLabel);

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(tr("Filter:")));
    m_filter = new QComboBox;
    // The position of an entry is its meaning: populateTable() switches on the index, with 0 for
    // all lines and 6 for outgoing ones. Inserting or moving an entry means renumbering the cases
    // there.
    m_filter->addItems({tr("Alle Transaktionen"), tr("Nicht zugeordnet"), tr("Automatisch zugeordnet"),
                        tr("Manuell zugeordnet"), tr("Teilweise zugeordnet"), tr("Nur Eingänge"),
                        tr("Nur Ausgänge")});
    // Connected after the entries are added: the first entry put into an empty combo box moves its
    // index from -1 to 0 and emits this signal, and populateTable() would then run before m_rows
    // exists.
    connect(m_filter, &QComboBox::currentIndexChanged, this, &BankStatementImportDialog::onFilterIndexChanged);
    filterRow->addWidget(m_filter);
    filterRow->addStretch();
    // Caption and slot side by side, so each button of the filter row gets its connection from the
    // one loop below.
    const std::pair<QString, void (BankStatementImportDialog::*)()> actions[] = {
        {tr("Auto-Zuordnung"), &BankStatementImportDialog::onAutoMatch},
        {tr("Zuordnung löschen"), &BankStatementImportDialog::onClearMatch},
        {tr("Alle auswählen"), &BankStatementImportDialog::onSelectAllMatched},
        {tr("Auswahl aufheben"), &BankStatementImportDialog::onDeselectAll}};
    for (const auto &[text, slot] : actions) {
        QPushButton *b = button(text);
        connect(b, &QPushButton::clicked, this, slot);
        filterRow->addWidget(b);
    }
    layout->addLayout(filterRow);

    // The callback receives the statement index of a line, not its table row, and reads the parser
    // at that moment. The model therefore has no copy of the transactions that could grow stale.
    m_rows = new StatementLineTableModel({tr("Datum"), tr("Betrag"), tr("Gegenpartei"), tr("Verwendungszweck"),
                                          tr("Referenz"), tr("Status"), tr("Rechnung / Buchung")},
                                         [this](int line, int column, int role) { return cell(line, column, role); },
                                         this);
    m_table = new QTableView;
    m_table->setModel(m_rows);
    m_table->verticalHeader()->setVisible(true);
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    // Date, amount and status take the width of their contents; the four text columns share what
    // is left.
    for (const int column : {0, 1, 5})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // Those widths from the rows in view and a hundred around them: Qt's
    // thousand took 70 ms after every import of a long statement, whose
    // dates and amounts are of a few widths.
    header->setResizeContentsPrecision(100);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    // A click on the row that is already current emits no currentChanged, so clicks refresh the
    // detail pane on their own connection. Moves by keyboard or by code arrive through
    // currentChanged.
    connect(m_table, &QTableView::clicked, this,
            [this](const QModelIndex &index) { onPreviewRow(index.row(), index.column()); });
    // Has to come after setModel(), which gives the view a new selection model; a connection to an
    // earlier one would not hear of this table's rows.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &BankStatementImportDialog::onTransactionSelectionChanged);
    layout->addWidget(m_table, 1);

    auto *detailsBox = new QGroupBox(tr("Transaktionsdetails"));
    auto *grid = new QGridLayout(detailsBox);
    grid->setSpacing(8);
    grid->setColumnStretch(1, 1);
    // In the order of DetailRow, as the loop below uses the position both as grid row and as place
    // in m_details.
    const QStringList names = {tr("Datum:"), tr("Betrag:"), tr("Gegenpartei:"), tr("Verwendungszweck:"),
                               tr("Referenz:"), tr("IBAN:"), tr("Zuordnung:")};
    for (int i = 0; i < names.size(); ++i) {
        auto *value = new QLabel(QStringLiteral("-"));
        if (i == Purpose)
            value->setWordWrap(true);
        grid->addWidget(new QLabel(names.at(i)), i, 0);
        grid->addWidget(value, i, 1);
        m_details << value;
    }
    auto *manualRow = new QHBoxLayout;
    manualRow->addWidget(new QLabel(tr("Rechnung / Buchung:")));
    m_invoiceCombo = new QComboBox;
    m_invoiceCombo->setMinimumWidth(280);
    manualRow->addWidget(m_invoiceCombo, 1);
    m_manualButton = button(tr("Manuell zuordnen"), "primary");
    connect(m_manualButton, &QPushButton::clicked, this, &BankStatementImportDialog::onManualMatch);
    manualRow->addWidget(m_manualButton);
    // Goes in the row below the last caption, row 7 for the seven above, across both columns.
    grid->addLayout(manualRow, static_cast<int>(names.size()), 0, 1, 2);
    layout->addWidget(detailsBox);

    auto *bottom = new QHBoxLayout;
    m_progress = new QProgressBar;
    m_progress->hide();
    bottom->addWidget(m_progress, 1);
    m_statusLabel = new QLabel;
    bottom->addWidget(m_statusLabel);
    bottom->addStretch();
    bottom->addWidget(new QLabel(tr("Zahlungsart:")));
    m_methodBox = new PaymentMethodBox(m_store);
    // Money on a bank statement came by transfer, whatever the house takes
    // at the desk by default.
    if (m_store) {
        // With no transfer method the result is 0 and the box keeps the choice it came with.
        if (const int transfer = StatementMatcher::transferMethodId(*m_store); transfer > 0)
            m_methodBox->setCurrentIndex(m_methodBox->findData(transfer));
    }
    bottom->addWidget(m_methodBox);
    m_applyButton = button(tr("Zahlungen übernehmen"), "primary");
    // Enabled by the first import that succeeds; before that the parser has no lines to book.
    m_applyButton->setEnabled(false);
    connect(m_applyButton, &QPushButton::clicked, this, &BankStatementImportDialog::onApplyMatches);
    bottom->addWidget(m_applyButton);
    QPushButton *close = button(tr("Schließen"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(close);
    layout->addLayout(bottom);
}

// Only remembers the path; reading waits for onImport(). The table keeps showing the lines of an
// earlier import until then.
void BankStatementImportDialog::onSelectFile()
{
    const QString filter = tr("Bankauszüge (*.csv *.mt940 *.sta);;CSV-Dateien (*.csv);;MT940-Dateien (*.mt940 "
                              "*.sta);;Alle Dateien (*.*)");
    const QString path = m_fileChooser
        ? m_fileChooser(this)
        : QFileDialog::getOpenFileName(this, tr("Kontoauszug auswählen"), QDir::homePath(), filter);
    // A cancelled dialog gives an empty path, and the file chosen before stays in force.
    if (path.isEmpty())
        return;
    m_path = path;
    m_fileLabel->setText(QFileInfo(path).fileName());
    m_importButton->setEnabled(true);
    m_summaryLabel->setText(tr("Bereit zum Importieren"));
}

void BankStatementImportDialog::onImport()
{
    if (m_path.isEmpty())
        return;
    // A range from 0 to 0 makes Qt show a busy bar without a percentage, as the number of lines is
    // not known beforehand.
    m_progress->setRange(0, 0);
    m_progress->setValue(0);
    m_progress->show();
    const QString lower = m_path.toLower();
    // The file counts as MT940 if either the detection or its extension says so. The path is
    // lowered first, so "KONTO.STA" is read as MT940 even when the detection answers something
    // else; whatever is left goes to the CSV reader.
    const bool mt940 = BankStatementParser::detectFormat(m_path) == QLatin1String("MT940")
        || lower.endsWith(QLatin1String(".mt940")) || lower.endsWith(QLatin1String(".sta"));
    // What the marks and the matching need of the model is read on other
    // threads while the file is read here.
    std::shared_ptr<BankStatementParser::ModelReading> reading = BankStatementParser::readModel(m_store);
    QString error;
    const bool ok = mt940 ? m_parser.parseMt940File(m_path, &error) : m_parser.parseCsvFile(m_path, &error);
    m_progress->hide();
    if (!ok) {
        reading.reset(); // before the event loop turns again
        MessagePrompt::critical(this, tr("Import-Fehler"), error);
        return;
    }
    // Needs both the parsed lines and the model reading, so it follows a successful parse. It also
    // comes before the table and the summary, which show the flags and matches it sets.
    m_parser.markAndMatch(reading);
    reading.reset();
    populateTable();
    updateSummary();
    m_applyButton->setEnabled(true);
    // Listing every open invoice takes a while on a large house; the list
    // is made when a line is first shown in the detail pane.
    m_invoiceComboFilled = false;
}

void BankStatementImportDialog::runMatchers()
{
    m_parser.match(m_store);
}

// Matches again against the store as it is now, where onImport() uses the reading it started
// beside the parse. The rebuilt table has no current row, so the detail pane falls back to dashes.
void BankStatementImportDialog::onAutoMatch()
{
    runMatchers();
    populateTable();
    updateSummary();
}

// Drops the match of the current row's line. The index is fetched before the table is rebuilt,
// since the rebuild loses the current row. Under a filter such as "Automatisch zugeordnet" the
// line then leaves the table, as it no longer fits.
void BankStatementImportDialog::onClearMatch()
{
    const int index = currentLine();
    if (index < 0)
        return;
    m_parser.clearMatch(index);
    populateTable();
    updateSummary();
    onTransactionSelectionChanged();
}

// Row and column are ignored: the view has already made the clicked cell current, and the pane
// reads the current row. Calling this slot with another row does not show that row.
void BankStatementImportDialog::onPreviewRow(int, int)
{
    onTransactionSelectionChanged();
}

void BankStatementImportDialog::onFilterChanged()
{
    populateTable();
}

// The index is not passed on, because populateTable() reads the combo box itself;
// onFilterChanged() can thus be called directly with the same result.
void BankStatementImportDialog::onFilterIndexChanged(int)
{
    onFilterChanged();
}

void BankStatementImportDialog::onSelectAllMatched()
{
    for (int row = 0; row < m_rows->rowCount(); ++row)
        m_table->selectRow(row);
}

// Qt's clearSelection() removes the highlight but leaves the current index, so currentLine() and
// the detail pane stay on their line.
void BankStatementImportDialog::onDeselectAll()
{
    m_table->clearSelection();
}

// The order of the tests decides. An imported line reads "Bereits importiert" even if it is
// matched, and "Bereits bezahlt" applies only to a line without a match. A match of a type other
// than auto or partial reads "Manuell".
QString BankStatementImportDialog::statusText(const BankTransaction &t)
{
    if (t.alreadyImported)
        return tr("Bereits importiert");
    if (!t.isMatched && t.isAlreadyPaid())
        return tr("Bereits bezahlt");
    if (!t.isMatched)
        return tr("Offen");
    if (t.matchType == QLatin1String("auto"))
        return tr("Auto");
    if (t.matchType == QLatin1String("partial"))
        return tr("Teilweise");
    return tr("Manuell");
}

// Tests in the order of statusText(), so colour and word of a line agree; a change to one belongs
// in the other. Imported and already paid lines share the grey.
QColor BankStatementImportDialog::statusColor(const BankTransaction &t)
{
    if (t.alreadyImported || (!t.isMatched && t.isAlreadyPaid()))
        return QColor(238, 238, 238);
    if (!t.isMatched)
        return QColor(255, 243, 224);
    if (t.matchType == QLatin1String("auto"))
        return QColor(232, 245, 233);
    if (t.matchType == QLatin1String("partial"))
        return QColor(255, 253, 231);
    if (t.matchType == QLatin1String("manual"))
        return QColor(227, 242, 253);
    return QColor(255, 255, 255);
}

// Meant for matched lines only: an unmatched one would fall through to "Manuell". The caller tests
// isMatched first.
QString BankStatementImportDialog::detailWord(const BankTransaction &t)
{
    if (t.matchType == QLatin1String("auto"))
        return tr("Automatisch");
    if (t.matchType == QLatin1String("partial"))
        return tr("Teilweise");
    return tr("Manuell");
}

// A matched line names what it will pay, any other line what it was found to have paid already.
// With both ids set the invoice wins; with neither the text is empty, which the detail pane uses
// to leave out the arrow.
QString BankStatementImportDialog::targetText(const BankTransaction &t) const
{
    const int invoiceId = t.isMatched ? t.matchedInvoiceId : t.settledInvoiceId;
    const int bookingId = t.isMatched ? t.matchedBookingId : t.settledBookingId;
    if (invoiceId > 0) {
        // The user knows an invoice by its number; the id only for one without.
        const Invoice *invoice = m_store ? m_store->invoicing().invoiceById(invoiceId) : nullptr;
        if (invoice && !invoice->invoice_number.isEmpty())
            return tr("Rechnung %1").arg(invoice->invoice_number);
        return tr("Rechnung #%1").arg(invoiceId);
    }
    if (bookingId > 0)
        return tr("Buchung #%1").arg(bookingId);
    return QString();
}

// Rebuilds the rows from the parser under the chosen filter. Callers run it after each change to
// the matches, since a line may enter or leave the filter by it. Afterwards no row is current and
// m_shownIndex is -1, so an index still needed has to be saved beforehand.
void BankStatementImportDialog::populateTable()
{
    const int filter = m_filter->currentIndex();
    const auto admits = [filter](const BankTransaction &t) {
        // The numbers are the positions of the filter entries in setupUi(). Case 1 also admits
        // lines that are already paid, as they carry no match; a line of amount 0 appears under
        // neither 5 nor 6.
        switch (filter) {
        case 1: return !t.isMatched;
        case 2: return t.isMatched && t.matchType == QLatin1String("auto");
        case 3: return t.isMatched && t.matchType == QLatin1String("manual");
        case 4: return t.isMatched && t.matchType == QLatin1String("partial");
        case 5: return t.amount > 0;
        case 6: return t.amount < 0;
        default: return true;
        }
    };
    QList<int> shown;
    for (int i = 0; i < m_parser.count(); ++i) {
        if (admits(m_parser.transaction(i)))
            shown << i;
    }
    m_rows->setLines(shown);
    // The rows are new: no line is the current one any more.
    onTransactionSelectionChanged();
    if (m_parser.count() == 0)
        return;
    // Counts the rows that pass the filter; the total of the statement is in the summary.
    m_statusLabel->setText(tr("%n Transaktionen angezeigt", nullptr, m_rows->rowCount()));
}

// Answers the model for one line of the statement. The roles that concern a single column are
// settled first; after them everything but the display text gets an invalid QVariant, which leaves
// the view its default.
QVariant BankStatementImportDialog::cell(int line, int column, int role) const
{
    // An index the parser no longer has, for instance after a shorter statement was read, gives an
    // empty cell instead of an access out of range.
    if (line < 0 || line >= m_parser.count())
        return QVariant();
    const BankTransaction &t = m_parser.transaction(line);
    if (role == Qt::UserRole && column == 0)
        return line;
    if (role == Qt::ForegroundRole && column == 1)
        return QBrush(t.amount >= 0 ? QColor(46, 125, 50) : QColor(198, 40, 40));
    if (role == Qt::BackgroundRole && column == 5)
        return QBrush(statusColor(t));
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (column) {
    case 0: return formatDate(t.date);
    case 1: return formatAmount(t.amount);
    case 2: return t.counterparty;
    case 3: return t.purpose;
    case 4: return t.reference;
    case 5: return statusText(t);
    case 6: return targetText(t);
    default: return QVariant();
    }
}

// Goes by the view's current index, not by the selection, and turns the table row into a statement
// index. Callers must not use the row itself for the parser.
int BankStatementImportDialog::currentLine() const
{
    const QModelIndex current = m_table->currentIndex();
    return current.isValid() ? m_rows->lineAt(current.row()) : -1;
}

// Counts over the whole statement, whatever the filter hides. The sum takes the matched amount and
// not that of the line: a line of 120.00 matched for 80.00 adds 80.00.
void BankStatementImportDialog::updateSummary()
{
    int matched = 0;
    double sum = 0.0;
    for (const BankTransaction &t : m_parser.transactions()) {
        if (t.isMatched) {
            ++matched;
            sum += t.matchedAmount;
        }
    }
    const BankStatementSummary &s = m_parser.summary();
    // Chained arg() calls each fill the lowest marker left, so the calls have to stay in the order
    // of %1 to %8.
    m_summaryLabel->setText(tr("Zeitraum: %1 – %2 | Transaktionen: %3 | Eröffnungssaldo: %4 | Endsaldo: %5 | "
                               "Zuordnung: %6/%7 (%8)")
                                .arg(formatDate(s.startDate))
                                .arg(formatDate(s.endDate))
                                .arg(s.transactionCount)
                                .arg(formatAmount(s.openingBalance))
                                .arg(formatAmount(s.closingBalance))
                                .arg(matched)
                                .arg(m_parser.count())
                                .arg(formatAmount(sum)));
}

// Brings the detail pane in line with the current row and records its statement index for
// onManualMatch(). Without a current row it shows dashes and sets the index to -1, which blocks a
// manual assignment.
void BankStatementImportDialog::onTransactionSelectionChanged()
{
    const int index = currentLine();
    if (index < 0) {
        m_shownIndex = -1;
        for (QLabel *label : std::as_const(m_details))
            label->setText(QStringLiteral("-"));
        return;
    }
    if (index >= m_parser.count())
        return;
    m_shownIndex = index;
    // The flag is cleared by each import, so the list is built at most once per statement and only
    // when a line is really looked at.
    if (!m_invoiceComboFilled)
        populateInvoiceCombo();
    const BankTransaction &t = m_parser.transaction(index);
    m_details[Date]->setText(formatDate(t.date));
    m_details[Amount]->setText(formatAmount(t.amount));
    m_details[Counterparty]->setText(t.counterparty);
    m_details[Purpose]->setText(t.purpose);
    m_details[Reference]->setText(t.reference);
    m_details[Iban]->setText(t.iban);
    QString match;
    // Same precedence as in statusText(): imported, then matched, then already paid.
    if (t.alreadyImported) {
        match = tr("Bereits importiert");
    } else if (t.isMatched) {
        match = tr("%1: %2").arg(detailWord(t), formatAmount(t.matchedAmount));
        if (!targetText(t).isEmpty())
            match += tr(" → %1").arg(targetText(t));
    } else if (t.isAlreadyPaid()) {
        // The line has no match here, so targetText() names the settled invoice or booking.
        match = tr("Bereits bezahlt → %1").arg(targetText(t));
    } else {
        match = tr("Nicht zugeordnet");
    }
    m_details[Match]->setText(match);
}

// Fills the combo with the open invoices, then the open bookings. The amounts are those of the
// store at this moment; matches made in the dialog are not booked yet and do not lower them.
// Without a store the flag stays false and the combo is left alone.
void BankStatementImportDialog::populateInvoiceCombo()
{
    if (!m_store)
        return;
    m_invoiceComboFilled = true;
    m_invoiceCombo->clear();
    m_invoiceCombo->addItem(tr("-- Keine --"), 0);
    // One set of accounts picks the open invoices and supplies the amounts in their texts, so the
    // two agree and the accounts are not worked out again for each invoice.
    const InvoiceAccounts accounts = m_store->invoicing().accounts();
    for (const Invoice &invoice : m_store->invoicing().openInvoices(accounts)) {
        const QString number = invoice.invoice_number.isEmpty() ? QString::number(invoice.id) : invoice.invoice_number;
        m_invoiceCombo->addItem(tr("#%1 — %2 (%3 offen)")
                                    .arg(number, formatAmount(invoice.totalAmount()),
                                         formatAmount(accounts.of(invoice).openAmount())),
                                invoice.id);
    }
    for (const StatementMatcher::OpenBooking &open : StatementMatcher::openBookings(*m_store)) {
        const Booking *booking = m_store->bookingService().bookingById(open.bookingId);
        if (!booking)
            continue;
        const Guest *guest = m_store->guestService().guestById(booking->guest_id);
        QString stay = tr("%1 – %2").arg(formatDate(booking->start_date.date()), formatDate(booking->end_date.date()));
        // Without a guest, or with an empty name, the entry shows the dates alone. Passing name
        // and stay to one arg() call fills both markers in one pass, so a percent sign in a name
        // is not taken for a marker.
        if (const QString name = guest ? GuestGreeting::naturalName(*guest) : QString(); !name.isEmpty())
            stay = tr("%1, %2").arg(name, stay);
        m_invoiceCombo->addItem(tr("Buchung #%1 — %2 (%3 offen)")
                                    .arg(QString::number(booking->id), stay, formatAmount(Money::toEuros(open.openCents))),
                                0);
        // Marks the entry just added, hence count() - 1. The id goes under its own role so that a
        // booking's number cannot be read as an invoice id.
        m_invoiceCombo->setItemData(m_invoiceCombo->count() - 1, booking->id, BookingRole);
    }
}

void BankStatementImportDialog::onManualMatch()
{
    // The line shown in the detail pane goes to the invoice or booking of
    // the combo, for no more than is open on it.
    const int invoiceId = m_invoiceCombo->currentData().toInt();
    // An invoice entry has no data under this role, which reads as 0, and a booking entry has 0 as
    // its invoice id. So at most one of the two ids is positive, and with "-- Keine --" neither
    // is.
    const int bookingId = m_invoiceCombo->currentData(BookingRole).toInt();
    if (!m_store || m_shownIndex < 0 || m_shownIndex >= m_parser.count() || (invoiceId <= 0 && bookingId <= 0))
        return;
    const BankTransaction &t = m_parser.transaction(m_shownIndex);
    // Only incoming money can pay something, and an imported line is already booked.
    if (t.amount <= 0 || t.alreadyImported)
        return;
    qint64 open = 0;
    if (invoiceId > 0) {
        const Invoice *invoice = m_store->invoicing().invoiceById(invoiceId);
        if (!invoice)
            return;
        // Asked of the store anew, as the amount in the combo's text dates from when the list was
        // made.
        open = m_store->invoicing().account(*invoice).openCents();
    } else {
        // What is open now, as the combo listed it when it was made.
        for (const StatementMatcher::OpenBooking &booking : StatementMatcher::openBookings(*m_store)) {
            // A booking no longer in the list leaves open at 0, and the test below ends the
            // assignment.
            if (booking.bookingId == bookingId)
                open = booking.openCents;
        }
    }
    // Compared in whole cents, free of rounding in doubles. A line of 150.00 against 99.00 open
    // gives min(15000, 9900) = 9900, so 99.00 is matched; a line of 50.00 is matched in full.
    const qint64 cents = std::min(StatementMatcher::toCents(t.amount), open);
    if (cents <= 0)
        return;
    // A copy, because populateTable() below sets m_shownIndex to -1.
    const int shown = m_shownIndex;
    // The earlier match goes first: targetText() prefers an invoice, so an invoice id left over
    // would hide a booking assigned now.
    m_parser.clearMatch(shown);
    if (invoiceId > 0)
        m_parser.setManualMatch(shown, invoiceId, Money::toEuros(cents));
    else
        m_parser.setManualBookingMatch(shown, bookingId, Money::toEuros(cents));
    populateTable();
    updateSummary();
    // Making the line current again refills the detail pane with its new match. Under a filter it
    // no longer fits, such as "Nicht zugeordnet", rowOf() gives a negative row and nothing is
    // current.
    if (const int row = m_rows->rowOf(shown); row >= 0)
        m_table->setCurrentIndex(m_rows->index(row, 0));
}

// Hands over the whole parser, so matched lines are booked whether or not they are selected or
// pass the filter. The dialog closes afterwards in both cases, even when nothing was booked.
void BankStatementImportDialog::onApplyMatches()
{
    if (!m_store)
        return;
    const StatementMatcher::ApplyResult result = StatementMatcher::apply(*m_store, m_parser, m_methodBox->methodId());
    // Zero does not only mean that no line was matched: lines already imported and payments the
    // model refused are not counted either.
    if (result.count < 1) {
        MessagePrompt::information(this, tr("Keine Zahlungen"), tr("Es wurden keine zugeordneten Zahlungen gefunden."));
    } else {
        MessagePrompt::information(this, tr("Zahlungen übernommen"),
                                   tr("%n Zahlungen mit einem Gesamtbetrag von %1 wurden erfolgreich übernommen.", nullptr, result.count)
                                       .arg(formatAmount(result.sum)));
    }
    accept();
}

// An invalid date, as a statement without a period may give, becomes an empty text.
QString BankStatementImportDialog::formatDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString BankStatementImportDialog::formatAmount(double amount) const
{
    return CurrencyFormat::fromDataStore(m_store).format(amount);
}
