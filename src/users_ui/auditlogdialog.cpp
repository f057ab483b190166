/*
 * Builds the audit trail's viewer window and runs its commands. The filter row's widgets hold the
 * criteria; applyFilters() turns them into one filter for the model, whose reset then updates the
 * count label. Rows that come or go later update the count through the same slot. The double click
 * and the CSV export read back from the model, not from the trail, so they work on the rows shown,
 * while the removal of old entries goes to the trail itself and then filters again.
 */
#include "users_ui/auditlogdialog.h"

#include "foundation/atomicfile.h"
#include "foundation/csv.h"
#include "ui/forminput.h"
#include "ui/messageprompt.h"
#include "users/auditlogger.h"
#include "users_ui/auditlogmodel.h"
#include "users_ui/listtable.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <optional>

namespace {

// The description is column 6. Columns 0 to 6 go to the CSV as shown; the one after it, with the
// details, is for the table only.
constexpr int DescriptionColumn = AuditLogModel::DescriptionColumn;

// The order here is the order in the combo box. An entity left out cannot be picked as a filter,
// yet "Alle" still covers its entries, as it sets no restriction.
const AuditEntity OfferedEntities[] = {
    AuditEntity::Booking,       AuditEntity::Guest,       AuditEntity::Room,
    AuditEntity::Invoice,       AuditEntity::Payment,     AuditEntity::User,
    AuditEntity::Settings,      AuditEntity::DataStore,   AuditEntity::Service,
    AuditEntity::Correspondence, AuditEntity::Confirmation, AuditEntity::Offer,
    AuditEntity::PaymentPlan,   AuditEntity::BookingGroup, AuditEntity::Package,
    AuditEntity::Agent,         AuditEntity::BankStatement,
};

} // namespace

AuditLogDialog::AuditLogDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Audit-Log"));
    setMinimumSize(900, 600);
    setupUi();
    // The filter row needs more than the minimum width; an explicit
    // minimum size would otherwise squeeze its fields over each other.
    resize(sizeHint().expandedTo(minimumSize()));
    // The first fill, for the preset range of one month back to today; it needs the widgets and
    // the model made by setupUi().
    refreshTable();
}

QString AuditLogDialog::formatTimestamp(const QDateTime &timestamp)
{
    return AuditLogModel::formatTimestamp(timestamp);
}

void AuditLogDialog::setupUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->setContentsMargins(16, 16, 16, 16);

    auto *title = new QLabel(tr("Audit-Log — Wer hat was wann geändert"), this);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() + 2);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    auto *filterBox = new QGroupBox(tr("Filter"), this);
    auto *filters = new QHBoxLayout(filterBox);
    filters->setSpacing(8);
    filters->setContentsMargins(8, 8, 8, 8);
    m_searchEdit = new QLineEdit(filterBox);
    m_searchEdit->setObjectName(QStringLiteral("auditSearch"));
    m_searchEdit->setPlaceholderText(tr("Benutzer, Bereich, Beschreibung..."));
    m_searchEdit->setMinimumWidth(180);
    const auto dateEdit = [filterBox](const char *name, const QDate &date) {
        auto *edit = new QDateEdit(date, filterBox);
        edit->setObjectName(QLatin1String(name));
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(FormInput::dayFormat());
        return edit;
    };
    m_fromDate = dateEdit("auditFrom", QDate::currentDate().addMonths(-1));
    m_toDate = dateEdit("auditTo", QDate::currentDate());
    m_entityCombo = new QComboBox(filterBox);
    m_entityCombo->setObjectName(QStringLiteral("auditEntity"));
    m_actionCombo = new QComboBox(filterBox);
    m_actionCombo->setObjectName(QStringLiteral("auditAction"));
    populateEntityCombo();
    populateActionCombo();
    m_applyButton = new QPushButton(tr("Anwenden"), filterBox);
    m_resetButton = new QPushButton(tr("Zurücksetzen"), filterBox);
    filters->addWidget(new QLabel(tr("Suche:"), filterBox));
    filters->addWidget(m_searchEdit);
    filters->addWidget(new QLabel(tr("Von:"), filterBox));
    filters->addWidget(m_fromDate);
    filters->addWidget(new QLabel(tr("Bis:"), filterBox));
    filters->addWidget(m_toDate);
    filters->addWidget(new QLabel(tr("Bereich:"), filterBox));
    filters->addWidget(m_entityCombo);
    filters->addWidget(new QLabel(tr("Aktion:"), filterBox));
    filters->addWidget(m_actionCombo);
    filters->addStretch();
    filters->addWidget(m_applyButton);
    filters->addWidget(m_resetButton);
    layout->addWidget(filterBox);

    m_countLabel = new QLabel(tr("0 Einträge"), this);
    m_countLabel->setObjectName(QStringLiteral("auditCount"));
    layout->addWidget(m_countLabel);

    m_model = new AuditLogModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("auditTable"));
    m_table->setModel(m_model);
    // The table must have its model by now: resize modes are set per column, and a header without
    // a model has no columns.
    setColumnSizing(true);
    setupReadOnlyList(m_table);
    layout->addWidget(m_table, 1);

    m_exportButton = new QPushButton(tr("CSV exportieren"), this);
    m_clearOldButton = new QPushButton(tr("Alte Einträge löschen..."), this);
    m_closeButton = new QPushButton(tr("Schließen"), this);
    // These two are not in the button row below, whose helper turns auto-default off for its
    // buttons, so it is done here; otherwise either would become the dialog's default button on
    // gaining focus.
    m_applyButton->setAutoDefault(false);
    m_resetButton->setAutoDefault(false);
    layout->addLayout(listButtonRow({m_exportButton, m_clearOldButton}, m_closeButton));

    connect(m_applyButton, &QPushButton::clicked, this, &AuditLogDialog::applyFilters);
    connect(m_resetButton, &QPushButton::clicked, this, &AuditLogDialog::clearFilters);
    connect(m_exportButton, &QPushButton::clicked, this, &AuditLogDialog::exportToCsv);
    connect(m_clearOldButton, &QPushButton::clicked, this, &AuditLogDialog::clearOldEntries);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { onEntryDoubleClicked(index.row(), index.column()); });
    // Entries logged elsewhere arrive as rows; the count follows them.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, this, &AuditLogDialog::updateCount);
    // A new filter resets the model, which emits neither row signal, so the count needs this one
    // as well.
    connect(m_model, &QAbstractItemModel::modelReset, this, &AuditLogDialog::updateCount);
}

// The columns before the description, 0 to 5, switch between fitting their contents and a width
// that stays as it is while rows arrive; the description and the last column share the remaining
// width in both modes. applyFilters() calls it with false before a fill and with true after it.
void AuditLogDialog::setColumnSizing(bool toContents)
{
    QHeaderView *header = m_table->horizontalHeader();
    const auto mode = toContents ? QHeaderView::ResizeToContents : QHeaderView::Interactive;
    for (int column = 0; column < DescriptionColumn; ++column)
        header->setSectionResizeMode(column, mode);
    header->setSectionResizeMode(DescriptionColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(m_model->columnCount() - 1, QHeaderView::Stretch);
}

void AuditLogDialog::populateEntityCombo()
{
    // Each item carries its enum value as data, and "Alle" carries -1, which applyFilters() reads
    // as no restriction. It must stay first, since clearFilters() goes back to index 0.
    m_entityCombo->addItem(tr("Alle"), -1);
    for (AuditEntity entity : OfferedEntities)
        m_entityCombo->addItem(AuditLogEntry::entityDisplayName(entity), int(entity));
}

void AuditLogDialog::populateActionCombo()
{
    m_actionCombo->addItem(tr("Alle"), -1);
    // Relies on the actions being numbered from 0 without gaps: with a count of 3, the codes 0, 1
    // and 2 would be offered.
    for (int code = 0; code < AuditLogEntry::ActionCount; ++code)
        m_actionCombo->addItem(AuditLogEntry::actionDisplayName(AuditAction(code)), code);
}

void AuditLogDialog::refreshTable()
{
    applyFilters();
}

void AuditLogDialog::applyFilters()
{
    const QString search = m_searchEdit->text().trimmed();
    // Whole days: with 1 March and 31 March chosen, the range runs from 1 March 00:00:00 to 31
    // March 23:59:59. The same day in both fields covers that day.
    const QDateTime from(m_fromDate->date(), QTime(0, 0, 0));
    const QDateTime to(m_toDate->date(), QTime(23, 59, 59));
    std::optional<AuditEntity> entity;
    if (const int code = m_entityCombo->currentData().toInt(); code >= 0)
        entity = AuditEntity(code);
    std::optional<AuditAction> action;
    // Code 0 is the first action, so the test is for >= 0; the -1 of "Alle" leaves the optional
    // empty.
    if (const int code = m_actionCombo->currentData().toInt(); code >= 0)
        action = AuditAction(code);

    // Sized to contents while filling, every new row would measure the
    // whole column again.
    m_table->setUpdatesEnabled(false);
    setColumnSizing(false);
    // The braces fill the Filter's fields by position, so a change of their order has to be
    // followed here.
    m_model->setFilter({search, from, to, entity, action});
    setColumnSizing(true);
    m_table->setUpdatesEnabled(true);
}

void AuditLogDialog::updateCount()
{
    m_countLabel->setText(tr("%n Einträge angezeigt", nullptr, m_model->rowCount()));
}

// Changing a field filters nothing by itself, as no change signal of theirs is connected; the one
// call at the end applies all five together.
void AuditLogDialog::clearFilters()
{
    m_searchEdit->clear();
    m_fromDate->setDate(QDate::currentDate().addMonths(-1));
    m_toDate->setDate(QDate::currentDate());
    m_entityCombo->setCurrentIndex(0);
    m_actionCombo->setCurrentIndex(0);
    applyFilters();
}

// The column is ignored: an entry is shown whole, one "heading: value" line per table column. The
// range check covers a call from outside with a row the model does not have.
void AuditLogDialog::onEntryDoubleClicked(int row, int)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    QString text;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        text += m_model->headerData(column, Qt::Horizontal).toString() + QStringLiteral(": ")
                + m_model->index(row, column).data().toString() + QLatin1Char('\n');
    }
    MessagePrompt::information(this, tr("Audit-Log Eintrag"), text);
}

void AuditLogDialog::exportToCsv()
{
    const QString path = MessagePrompt::saveFileName(this, tr("Audit-Log exportieren"),
                                                     QStringLiteral("audit_log.csv"), tr("CSV-Dateien (*.csv)"));
    if (path.isEmpty())
        return;

    // Every field quoted and formula-guarded, so a spreadsheet shows an
    // entry's text and never runs it.
    Csv::Writer writer(QLatin1Char(','), false);
    // Ten headings for ten cells per row: table columns 0 to 6, then old value, new value and
    // address from the first cell's roles. Both parts must change together, or cells end up under
    // the wrong heading. An empty table still gives a file with this record.
    writer.addRecord({QStringLiteral("ID"), QStringLiteral("Zeit"), QStringLiteral("Benutzer"),
                      QStringLiteral("Aktion"), QStringLiteral("Entity"), QStringLiteral("Entity-Name"),
                      QStringLiteral("Beschreibung"), QStringLiteral("Alter Wert"), QStringLiteral("Neuer Wert"),
                      QStringLiteral("IP-Adresse")});
    writer.setQuoteEveryField(true);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column <= DescriptionColumn; ++column)
            cells << m_model->index(row, column).data().toString();
        const QModelIndex first = m_model->index(row, 0);
        for (int role : {AuditLogModel::OldValueRole, AuditLogModel::NewValueRole, AuditLogModel::IpAddressRole})
            cells << first.data(role).toString();
        writer.addRecord(cells);
    }

    if (!AtomicFile::write(path, writer.data())) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Datei konnte nicht geschrieben werden."));
        return;
    }
    MessagePrompt::information(this, tr("Export erfolgreich"),
                               tr("Audit-Log wurde nach %1 exportiert.").arg(path));
}

void AuditLogDialog::clearOldEntries()
{
    MessagePrompt::NumberRequest request;
    request.parent = this;
    request.title = tr("Alte Einträge löschen");
    request.label = tr("Einträge älter als wie viele Tage löschen?");
    request.value = 90;
    request.minimum = 7;
    request.maximum = 3650;
    int days = 0;
    if (!MessagePrompt::askNumber(request, &days))
        return;

    AuditLogger &trail = AuditLogger::instance();
    // Counts the whole trail, not the filtered rows, so the message can differ from the label
    // above the table. With 1200 before and 950 after, it names 250 deleted and 950 remaining.
    const int before = trail.entryCount();
    if (!trail.deleteOlderThan(days)) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Löschen fehlgeschlagen."));
        return;
    }
    const int after = trail.entryCount();
    MessagePrompt::information(this, tr("Gelöscht"),
                               tr("%n Einträge gelöscht. Verbleibend: %1", nullptr, before - after).arg(after));
    refreshTable();
}
