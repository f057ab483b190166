#include "users_ui/auditlogdialog.h"

#include "foundation/atomicfile.h"
#include "foundation/csv.h"
#include "ui/messageprompt.h"
#include "users/auditlogger.h"
#include "users_ui/listtable.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

constexpr int ColumnCount = 8;
constexpr int DescriptionColumn = 6;
// Kept on the row's first cell for the export, which has columns the
// table does not show.
constexpr int OldValueRole = Qt::UserRole + 1;
constexpr int NewValueRole = Qt::UserRole + 2;
constexpr int IpAddressRole = Qt::UserRole + 3;

const AuditEntity OfferedEntities[] = {
    AuditEntity::Booking,       AuditEntity::Guest,       AuditEntity::Room,
    AuditEntity::Invoice,       AuditEntity::Payment,     AuditEntity::User,
    AuditEntity::Settings,      AuditEntity::DataStore,   AuditEntity::Service,
    AuditEntity::Correspondence, AuditEntity::Confirmation, AuditEntity::Offer,
    AuditEntity::PaymentPlan,   AuditEntity::BookingGroup, AuditEntity::Package,
    AuditEntity::Agent,         AuditEntity::BankStatement,
};

QString detailsText(const AuditLogEntry &entry)
{
    if (!entry.oldValue.isEmpty() && !entry.newValue.isEmpty())
        return QStringLiteral("%1 → %2").arg(entry.oldValue, entry.newValue);
    return entry.newValue.isEmpty() ? entry.oldValue : entry.newValue;
}

std::optional<QColor> actionColour(AuditAction action)
{
    switch (action) {
    case AuditAction::Create: return QColor(0, 128, 0, 30);
    case AuditAction::Update: return QColor(0, 0, 255, 20);
    case AuditAction::Delete: return QColor(255, 0, 0, 30);
    case AuditAction::Login:
    case AuditAction::Logout: return QColor(128, 0, 128, 20);
    default: return std::nullopt;
    }
}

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
    refreshTable();
}

QString AuditLogDialog::formatTimestamp(const QDateTime &timestamp)
{
    return timestamp.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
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
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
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

    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setHorizontalHeaderLabels({tr("ID"), tr("Zeit"), tr("Benutzer"), tr("Aktion"), tr("Bereich"), tr("Name"),
                                        tr("Beschreibung"), tr("Details")});
    setColumnSizing(true);
    setupReadOnlyList(m_table);
    layout->addWidget(m_table, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_exportButton = new QPushButton(tr("CSV exportieren"), this);
    m_clearOldButton = new QPushButton(tr("Alte Einträge löschen..."), this);
    m_closeButton = new QPushButton(tr("Schließen"), this);
    for (QPushButton *button : {m_applyButton, m_resetButton, m_exportButton, m_clearOldButton})
        button->setAutoDefault(false);
    m_closeButton->setDefault(true);
    buttons->addWidget(m_exportButton);
    buttons->addWidget(m_clearOldButton);
    buttons->addSpacing(16);
    buttons->addWidget(m_closeButton);
    layout->addLayout(buttons);

    connect(m_applyButton, &QPushButton::clicked, this, &AuditLogDialog::applyFilters);
    connect(m_resetButton, &QPushButton::clicked, this, &AuditLogDialog::clearFilters);
    connect(m_exportButton, &QPushButton::clicked, this, &AuditLogDialog::exportToCsv);
    connect(m_clearOldButton, &QPushButton::clicked, this, &AuditLogDialog::clearOldEntries);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &AuditLogDialog::onEntryDoubleClicked);
}

void AuditLogDialog::setColumnSizing(bool toContents)
{
    QHeaderView *header = m_table->horizontalHeader();
    const auto mode = toContents ? QHeaderView::ResizeToContents : QHeaderView::Interactive;
    for (int column = 0; column < DescriptionColumn; ++column)
        header->setSectionResizeMode(column, mode);
    header->setSectionResizeMode(DescriptionColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(ColumnCount - 1, QHeaderView::Stretch);
}

void AuditLogDialog::populateEntityCombo()
{
    m_entityCombo->addItem(tr("Alle"), -1);
    for (AuditEntity entity : OfferedEntities)
        m_entityCombo->addItem(AuditLogEntry::entityDisplayName(entity), int(entity));
}

void AuditLogDialog::populateActionCombo()
{
    m_actionCombo->addItem(tr("Alle"), -1);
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
    const QDateTime from(m_fromDate->date(), QTime(0, 0, 0));
    const QDateTime to(m_toDate->date(), QTime(23, 59, 59));
    std::optional<AuditEntity> entity;
    if (const int code = m_entityCombo->currentData().toInt(); code >= 0)
        entity = AuditEntity(code);
    std::optional<AuditAction> action;
    if (const int code = m_actionCombo->currentData().toInt(); code >= 0)
        action = AuditAction(code);

    const QList<AuditLogEntry> rows = AuditLogger::instance().filteredEntries(search, from, to, entity, action);

    // Sized to contents while filling, every new cell would measure the
    // whole column again.
    m_table->setUpdatesEnabled(false);
    setColumnSizing(false);
    m_table->clearContents();
    m_table->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const AuditLogEntry &entry = rows.at(row);
        const QString texts[ColumnCount] = {
            QString::number(entry.id),
            formatTimestamp(entry.timestamp),
            entry.username.isEmpty() ? tr("(System)") : entry.username,
            entry.actionDisplayName(),
            entry.entityDisplayName(),
            entry.entityName,
            entry.description,
            detailsText(entry),
        };
        const std::optional<QColor> colour = actionColour(entry.action);
        for (int column = 0; column < ColumnCount; ++column) {
            auto *item = new QTableWidgetItem(texts[column]);
            if (colour)
                item->setBackground(*colour);
            if (column == 0) {
                item->setData(OldValueRole, entry.oldValue);
                item->setData(NewValueRole, entry.newValue);
                item->setData(IpAddressRole, entry.ipAddress);
            }
            m_table->setItem(row, column, item);
        }
    }
    setColumnSizing(true);
    m_table->setUpdatesEnabled(true);
    m_countLabel->setText(tr("%1 Einträge angezeigt").arg(rows.size()));
}

void AuditLogDialog::clearFilters()
{
    m_searchEdit->clear();
    m_fromDate->setDate(QDate::currentDate().addMonths(-1));
    m_toDate->setDate(QDate::currentDate());
    m_entityCombo->setCurrentIndex(0);
    m_actionCombo->setCurrentIndex(0);
    applyFilters();
}

void AuditLogDialog::onEntryDoubleClicked(int row, int)
{
    if (row < 0 || row >= m_table->rowCount())
        return;
    QString text;
    for (int column = 0; column < m_table->columnCount(); ++column) {
        const QTableWidgetItem *cell = m_table->item(row, column);
        if (!cell)
            continue;
        text += m_table->horizontalHeaderItem(column)->text() + QStringLiteral(": ") + cell->text()
                + QLatin1Char('\n');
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
    writer.addRecord({QStringLiteral("ID"), QStringLiteral("Zeit"), QStringLiteral("Benutzer"),
                      QStringLiteral("Aktion"), QStringLiteral("Entity"), QStringLiteral("Entity-Name"),
                      QStringLiteral("Beschreibung"), QStringLiteral("Alter Wert"), QStringLiteral("Neuer Wert"),
                      QStringLiteral("IP-Adresse")});
    writer.setQuoteEveryField(true);
    for (int row = 0; row < m_table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column <= DescriptionColumn; ++column) {
            const QTableWidgetItem *cell = m_table->item(row, column);
            cells << (cell ? cell->text() : QString());
        }
        const QTableWidgetItem *first = m_table->item(row, 0);
        for (int role : {OldValueRole, NewValueRole, IpAddressRole})
            cells << (first ? first->data(role).toString() : QString());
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
    const int before = trail.entryCount();
    if (!trail.deleteOlderThan(days)) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Löschen fehlgeschlagen."));
        return;
    }
    const int after = trail.entryCount();
    MessagePrompt::information(this, tr("Gelöscht"),
                               tr("%1 Einträge gelöscht. Verbleibend: %2").arg(before - after).arg(after));
    refreshTable();
}
