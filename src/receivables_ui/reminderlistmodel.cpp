/*
 * Presents the overdue invoices as table rows, each known by its invoice id. currentIds() fetches
 * the reminder service's list, keeps it in m_now and moves the previous one to m_before. cell(),
 * candidate() and candidates() read from m_now without asking the service again, while
 * refreshRow() compares both lists to tell whether a row's figures moved. That comparison has a
 * meaning only after currentIds() has counted.
 */
#include "receivables_ui/reminderlistmodel.h"


#include <QBrush>
#include <QFont>

namespace {

const QColor kOverdueRed(244, 67, 54);

// The invoice id is left out because both sides are looked up under the same one. E-mail and total
// amount stand in no column, but candidate() hands them out, so a change in them counts as well.
bool sameRow(const ReminderCandidate &a, const ReminderCandidate &b)
{
    return a.invoiceNumber == b.invoiceNumber && a.guestName == b.guestName && a.dueDate == b.dueDate
           && a.daysOverdue == b.daysOverdue && a.openAmount == b.openAmount && a.currentLevel == b.currentLevel
           && a.due == b.due && a.guestEmail == b.guestEmail && a.totalAmount == b.totalAmount;
}

} // namespace

ReminderListModel::ReminderListModel(QObject *parent)
    : RecordTableModel(parent)
{
    // The figures, the guest's name and the reminder settings.
    followEvery({ModelChange::Invoice, ModelChange::Booking, ModelChange::Guest, ModelChange::Settings});
}

QStringList ReminderListModel::headers() const
{
    return {tr("Rechnungsnr."), tr("Gast"), tr("Fällig"), tr("Tage überfällig"),
            tr("Offen"), tr("Stufe"), tr("Status")};
}

QList<int> ReminderListModel::currentIds() const
{
    // The old list must move aside before the new one is filled, as refreshRow() needs both. A
    // second count before the rows are refreshed would overwrite m_before, and the difference to
    // the earlier list would be lost.
    m_before = std::move(m_now);
    m_now.clear();
    m_format = CurrencyFormat::fromDataStore(dataStore());
    QList<int> ids;
    const QList<ReminderCandidate> list = PaymentReminderService(dataStore()).overdueInvoices();
    ids.reserve(list.size());
    m_now.reserve(list.size());
    for (const ReminderCandidate &c : list) {
        // An id stands for one row and one hash entry, so the first candidate of an invoice wins.
        if (m_now.contains(c.invoiceId))
            continue;
        m_now.insert(c.invoiceId, c);
        ids.append(c.invoiceId);
    }
    return ids;
}

bool ReminderListModel::refreshRow(int id)
{
    const auto before = m_before.constFind(id);
    const auto now = m_now.constFind(id);
    // An id missing from either list counts as changed; this test also comes first so that neither
    // end iterator is dereferenced.
    return before == m_before.cend() || now == m_now.cend() || !sameRow(*before, *now);
}

const ReminderCandidate *ReminderListModel::candidate(int invoiceId) const
{
    const auto it = m_now.constFind(invoiceId);
    // Being counted is not enough, the id must also hold a row. The pointer reaches into m_now, so
    // it must not be kept beyond the next count.
    return it != m_now.cend() && rowOfId(invoiceId) >= 0 ? &*it : nullptr;
}

QList<ReminderCandidate> ReminderListModel::candidates() const
{
    QList<ReminderCandidate> list;
    list.reserve(ids().size());
    for (int id : ids())
        list.append(m_now.value(id));
    return list;
}

QVariant ReminderListModel::cell(int id, int column, int role) const
{
    const auto it = m_now.constFind(id);
    if (it == m_now.cend())
        return QVariant();
    const ReminderCandidate &c = *it;
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case 0:
            return c.invoiceNumber;
        case 1:
            return c.guestName;
        case 2:
            return c.dueDate.toString(QStringLiteral("dd.MM.yyyy"));
        case 3:
            return QString::number(c.daysOverdue);
        case 4:
            return m_format.format(c.openAmount);
        case 5:
            return PaymentReminderService::levelName(c.currentLevel);
        case 6:
            return c.due ? tr("⚠ Erinnerung fällig") : tr("Warte");
        default:
            return QVariant();
        }
    case Qt::ForegroundRole:
        // Strictly more than 30 days: day 30 keeps the normal colour, day 31 turns red.
        if (column == 3 && c.daysOverdue > 30)
            return QBrush(kOverdueRed);
        if (column == 5 && c.currentLevel > 0)
            return QBrush(PaymentReminderService::levelColor(c.currentLevel));
        if (column == 6 && c.due)
            return QBrush(kOverdueRed);
        return QVariant();
    case Qt::FontRole:
        if (column == 6 && c.due) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        if (column == 3)
            return int(Qt::AlignCenter);
        return column == 4 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::UserRole:
        return column == 0 ? QVariant(c.invoiceId) : QVariant();
    case Qt::UserRole + 1:
        return column == 0 ? QVariant(c.currentLevel) : QVariant();
    default:
        return QVariant();
    }
}
