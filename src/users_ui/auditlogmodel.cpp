/*
 * Turns the trail's entries that pass the filter into tinted table lines. The trail's change
 * notice leads to scheduleUpdate(), a new filter to reload(); the lines themselves come from
 * computeLines(), which asks the trail for the matching entries anew each time.
 */
#include "users_ui/auditlogmodel.h"

#include "users/auditlogger.h"

#include <QColor>

namespace {

// Gives "old → new" when both values are there, otherwise the one that is, or nothing if both are
// empty. With 80 and 95 the text is "80 → 95".
QString detailsText(const AuditLogEntry &entry)
{
    // The two-argument arg() fills both places in one pass, so a %1 or %2 inside a value stays as
    // it is.
    if (!entry.oldValue.isEmpty() && !entry.newValue.isEmpty())
        return QStringLiteral("%1 → %2").arg(entry.oldValue, entry.newValue);
    return entry.newValue.isEmpty() ? entry.oldValue : entry.newValue;
}

// An alpha of 20 or 30 out of 255 gives a faint tint; without a colour the cell gets no background
// of its own.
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

AuditLogModel::AuditLogModel(QObject *parent)
    : LineTableModel(parent)
{
    setOwnSource(true);
    connect(AuditLogger::instance().notifier(), &AuditTrailNotifier::entriesChanged, this,
            &AuditLogModel::scheduleUpdate);
}

QString AuditLogModel::formatTimestamp(const QDateTime &timestamp)
{
    return timestamp.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

void AuditLogModel::setFilter(const Filter &filter)
{
    m_filter = filter;
    reload();
}

void AuditLogModel::scheduleUpdate()
{
    // A burst of entries (a bulk operation) reads the trail once.
    if (m_updatePending)
        return;
    m_updatePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the update, so a notice that arrives during it queues another one.
            m_updatePending = false;
            update(Touch::everything());
        },
        Qt::QueuedConnection);
}

QStringList AuditLogModel::headers() const
{
    return {tr("ID"), tr("Zeit"), tr("Benutzer"), tr("Aktion"), tr("Bereich"), tr("Name"), tr("Beschreibung"),
            tr("Details")};
}

QList<LineTableModel::Line> AuditLogModel::computeLines() const
{
    const QList<AuditLogEntry> entries = AuditLogger::instance().filteredEntries(
        m_filter.search, m_filter.from, m_filter.to, m_filter.entity, m_filter.action);
    QList<Line> lines;
    lines.reserve(entries.size());
    for (const AuditLogEntry &entry : entries) {
        // In the order of headers(); a text added or moved here needs the same there, and the
        // description has to stay at DescriptionColumn.
        const QString texts[] = {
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
        Line line;
        line.key = QString::number(entry.id);
        for (const QString &text : texts) {
            Cell cell = textCell(text);
            if (colour)
                cell.insert(Qt::BackgroundRole, *colour);
            line.cells.append(cell);
        }
        line.cells[0].insert(OldValueRole, entry.oldValue);
        line.cells[0].insert(NewValueRole, entry.newValue);
        line.cells[0].insert(IpAddressRole, entry.ipAddress);
        lines.append(line);
    }
    return lines;
}
