/*
 * Presents the documents of one booking as a tree of one column: group captions on top, documents
 * below. The records are read into one shared snapshot; a list model per group turns them into
 * entries, and the tree passes the row signals of those lists on to its views with the right
 * parent put in. On a change the tree first works out what it means for each group, then reads the
 * records anew, then lets the groups catch up. Entry indexes hold their group, not the caption's
 * position, because captions come and go.
 */
#include "booking_ui/bookingcorrespondencetreemodel.h"

#include "booking_ui/celltext.h"
#include "documents/currencyformat.h"
#include "documents/invoicestatus.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "ui/cachedrecordtablemodel.h"
#include "ui/iconfont.h"

#include <QColor>
#include <QFont>

#include <cmath>

namespace {

using Model = BookingCorrespondenceTreeModel;

// Gives the free functions here the translation context of the tree model, so their texts are
// looked up together with the class's own.
QString tr(const char *text)
{
    return Model::tr(text);
}

QString dayText(const QDateTime &when)
{
    return when.date().toString(CellText::DateFormat);
}

// The type is free text, so it is searched rather than compared: "Geschäftsbrief" and "email" both
// pass, while a type with neither "Brief" nor "Mail" in it stays out of the tree.
bool isListedLetter(const Correspondence &letter)
{
    return letter.type.contains(QLatin1String("Brief"), Qt::CaseInsensitive)
           || letter.type.contains(QLatin1String("E-Mail"), Qt::CaseInsensitive)
           || letter.type.contains(QLatin1String("Mail"), Qt::CaseInsensitive);
}

// Keeps the order of the snapshot. The result of find is used unchecked because each id comes from
// the same snapshot.
template<typename Record, typename Keep>
QList<int> idsWhere(const RecordSnapshot<Record> &records, const Keep &keep)
{
    QList<int> ids;
    for (int id : records.ids()) {
        if (keep(*records.find(id)))
            ids.append(id);
    }
    return ids;
}

// What one entry of the tree shows.
struct Entry {
    QString text;
    // Invalid means no colour of its own: cell then answers the foreground role with nothing, and
    // the view's default applies.
    QColor color;
    // Names the document type for KindRole. Unlike the text it is not translated, so code can
    // compare it in any language.
    QString kind;
    // A new field belongs in this comparison too, or entries that differ only in it would count as
    // equal.
    bool operator==(const Entry &other) const
    {
        return text == other.text && color == other.color && kind == other.kind;
    }
};

Entry offerEntry(const Offer &offer)
{
    // Without a valid date the whole part drops out and %3 below is filled with nothing.
    const QString validUntil = offer.valid_until.date().isValid()
                                   ? tr(" | Gültig bis: %1").arg(dayText(offer.valid_until))
                                   : QString();
    // The three values go in with one arg call; chained calls would also replace a place marker
    // that happens to stand inside an offer number.
    return {IconFont::glyph(IconFont::Icon::Document)
                + tr("  Nr. %1 vom %2%3").arg(offer.offer_number, dayText(offer.issue_date), validUntil)
                + QStringLiteral(" | %1").arg(offer.is_accepted ? tr("Angenommen") : tr("Offen")),
            offer.is_accepted ? QColor(129, 199, 132) : QColor(255, 193, 7), QStringLiteral("Angebot")};
}

Entry confirmationEntry(const Confirmation &confirmation)
{
    return {IconFont::glyph(IconFont::Icon::Check)
                + tr("  Nr. %1 vom %2").arg(confirmation.confirmation_number, dayText(confirmation.issue_date)),
            QColor(129, 199, 132), QStringLiteral("bestätigung")};
}

// The state text and the colour come from the account, not from the invoice alone, which is why a
// payment has to refresh these entries.
Entry invoiceEntry(const Invoice &invoice, const InvoiceAccount &account, const CurrencyFormat &money)
{
    const QString glyph =
        IconFont::glyph(invoice.is_down_payment ? IconFont::Icon::Revenue : IconFont::Icon::InvoicesPaid)
        + QStringLiteral("  ");
    return {tr("%1Nr. %2 vom %3").arg(glyph, invoice.invoice_number, dayText(invoice.issue_date))
                + QStringLiteral(" | %1").arg(InvoiceStatus::text(account, money)),
            InvoiceStatus::color(account),
            invoice.is_down_payment ? QStringLiteral("Anzahlungsrechnung") : QStringLiteral("Rechnung")};
}

Entry correctionEntry(const Invoice &invoice, const CurrencyFormat &money)
{
    // The amount is shown without its sign: a total of -50 reads as 50, and the word "Korrektur"
    // says which way it goes. A missing number is replaced by the word for invoice.
    const QString number = invoice.invoice_number.isEmpty() ? tr("Rechnung") : invoice.invoice_number;
    return {IconFont::glyph(IconFont::Icon::ArrowBack)
                + tr("  %1 vom %2 (Korrektur: %3)")
                      .arg(number, dayText(invoice.issue_date), money.format(std::abs(invoice.totalAmount()))),
            QColor(QStringLiteral("#ff9800")), QStringLiteral("Korrekturrechnung")};
}

Entry letterEntry(const Correspondence &letter)
{
    return {IconFont::glyph(IconFont::Icon::Mail) + tr("  %1 vom %2").arg(letter.type, dayText(letter.date)),
            QColor(), QStringLiteral("Brief")};
}

} // namespace

// The entries of one group as a list of one column, read from the tree's
// records; the base finds the rows that come, go and change.
class CorrespondenceGroupModel : public CachedRecordTableModel<Entry>
{
public:
    // The records are held by reference, so each later read by the tree is visible here without
    // passing them again.
    CorrespondenceGroupModel(Model::Group group, const BookingDocumentRecords &records, QObject *parent)
        : CachedRecordTableModel(parent), m_group(group), m_records(records)
    {
        setOwnSource(true);
    }

    void setDataStore(DataStore *store) { m_store = store; }
    // The tree's way in for changes; touchedBy answers nothing, so a group does not judge a change
    // by itself.
    void follow(const Touch &touch) { update(touch); }

protected:
    QStringList headers() const override { return {QString()}; }

    QList<int> currentIds() const override
    {
        switch (m_group) {
        case Model::Offers:
            return m_records.offers.ids();
        case Model::Confirmations:
            return m_records.confirmations.ids();
        case Model::Invoices:
            return m_records.invoices.ids();
        case Model::Corrections:
            // An invoice with a negative total has an entry here and one under Invoices, both with
            // the same id; the kind tells them apart.
            return idsWhere(m_records.invoices, [](const Invoice &invoice) { return invoice.total_amount < 0; });
        case Model::Letters:
            return idsWhere(m_records.letters, isListedLetter);
        case Model::GroupCount:
            break;
        }
        return {};
    }

    QVariant cell(int id, int column, int role) const override
    {
        Q_UNUSED(column)
        if (role == Model::IdRole)
            return id;
        const Entry &entry = row(id);
        switch (role) {
        case Qt::DisplayRole:
            return entry.text;
        case Qt::ForegroundRole:
            return entry.color.isValid() ? QVariant(entry.color) : QVariant();
        case Model::KindRole:
            return entry.kind;
        default:
            return QVariant();
        }
    }

    // The tree tells each group what a change means for it.
    Touch touchedBy(const ModelChange &) const override { return Touch::nothing(); }

    // An id that is no longer in the snapshot breaks out of the switch and gives an empty entry.
    Entry buildRow(int id) const override
    {
        switch (m_group) {
        case Model::Offers:
            if (const Offer *offer = m_records.offers.find(id))
                return offerEntry(*offer);
            break;
        case Model::Confirmations:
            if (const Confirmation *confirmation = m_records.confirmations.find(id))
                return confirmationEntry(*confirmation);
            break;
        case Model::Invoices:
        case Model::Corrections:
            if (const Invoice *invoice = m_records.invoices.find(id)) {
                const CurrencyFormat money = CurrencyFormat::fromDataStore(m_store);
                // A correction shows its amount but no paid state, so the account is not worked
                // out for it.
                if (m_group == Model::Corrections)
                    return correctionEntry(*invoice, money);
                return invoiceEntry(*invoice, m_store->invoicing().account(*invoice), money);
            }
            break;
        case Model::Letters:
            if (const Correspondence *letter = m_records.letters.find(id))
                return letterEntry(*letter);
            break;
        case Model::GroupCount:
            break;
        }
        return {};
    }

private:
    const Model::Group m_group;
    const BookingDocumentRecords &m_records;
    DataStore *m_store = nullptr;
};

namespace {

// What a change of the model means for the entries of one group.
RecordTableModel::Touch touchOf(Model::Group group, const ModelChange &change)
{
    using Touch = RecordTableModel::Touch;
    // A change that names no ids may concern any record of its kind, so it touches all of them.
    const Touch own = change.ids.isEmpty() ? Touch::everything() : Touch::rows(change.ids);
    switch (change.kind) {
    // The money text, say.
    case ModelChange::Settings:
        return Touch::everything();
    // Documents of related bookings are listed too; a booking joining a
    // group brings its payments to the group's invoices.
    case ModelChange::Booking:
        return group == Model::Invoices ? Touch::everything() : Touch::membership();
    case ModelChange::Offer:
        return group == Model::Offers ? own : Touch::nothing();
    case ModelChange::Confirmation:
        return group == Model::Confirmations ? own : Touch::nothing();
    // Paying one invoice, or the booking, may change what the others show:
    // the booking's payments go to the oldest invoice still open.
    case ModelChange::Invoice:
        // Corrections show no paid state, so there the named invoices are enough.
        return group == Model::Invoices ? Touch::everything() : group == Model::Corrections ? own : Touch::nothing();
    case ModelChange::Payment:
        return group == Model::Invoices ? Touch::everything() : Touch::nothing();
    case ModelChange::Correspondence:
        return group == Model::Letters ? own : Touch::nothing();
    default:
        return Touch::nothing();
    }
}

// Top-level rows carry no group; an entry carries its group plus one.
constexpr quintptr kGroupRow = 0;

} // namespace

BookingCorrespondenceTreeModel::BookingCorrespondenceTreeModel(QObject *parent) : QAbstractItemModel(parent)
{
    for (int group = 0; group < GroupCount; ++group) {
        m_groups[group] = new CorrespondenceGroupModel(Group(group), m_records, this);
        forward(Group(group));
    }
}

void BookingCorrespondenceTreeModel::setDataStore(DataStore *store)
{
    // The old store is cut off first; otherwise its changes would still make this tree read again.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store)
        connect(m_store, &DataStore::changed, this, &BookingCorrespondenceTreeModel::onModelChanged);
    // The groups need the new store before the reload, because invoice entries ask it for the
    // currency format and the account.
    for (CorrespondenceGroupModel *group : m_groups)
        group->setDataStore(store);
    reload();
}

void BookingCorrespondenceTreeModel::setBooking(int bookingId)
{
    // Setting the same booking again must not reset the model, since a reset costs the views their
    // selection and expanded groups.
    if (bookingId == m_bookingId)
        return;
    m_bookingId = bookingId;
    reload();
}

// Reads first, then rebuilds the groups from what was read. forward does not pass on resets of the
// groups, so the reset around the loop is what tells the views.
void BookingCorrespondenceTreeModel::reload()
{
    beginResetModel();
    m_records.read(m_store, m_bookingId);
    for (CorrespondenceGroupModel *group : m_groups)
        group->reload();
    endResetModel();
}

void BookingCorrespondenceTreeModel::onModelChanged(const ModelChange &change)
{
    if (change.kind == ModelChange::All) {
        reload();
        return;
    }
    // The touches are worked out before anything is read, so a change that concerns no group ends
    // here without a read.
    std::array<RecordTableModel::Touch, GroupCount> touches;
    bool any = false;
    for (int group = 0; group < GroupCount; ++group) {
        touches[group] = touchOf(Group(group), change);
        any = any || touches[group].scope != RecordTableModel::Touch::Nothing;
    }
    if (!any)
        return;
    // One read serves all groups and has to come before them, since they compare and build their
    // entries from this snapshot.
    m_records.read(m_store, m_bookingId);
    for (int group = 0; group < GroupCount; ++group)
        m_groups[group]->follow(touches[group]);
}

// A group's rows are the children of its group row; the group row itself
// comes with its first entry and goes with its last where the group hides.
void BookingCorrespondenceTreeModel::forward(Group group)
{
    CorrespondenceGroupModel *rows = m_groups[group];
    // Has to draw the same line as shown. If the two disagreed, entries would be announced below a
    // caption the views do not know, or a caption that is already there would be announced again.
    const bool hides = group < Corrections;
    // Runs while the new rows are not yet counted, so shown is still false for the first entries.
    // Three offers arriving in an empty group are announced as one caption row, not as three
    // children; the views find the children through rowCount.
    connect(rows, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this, group, hides](const QModelIndex &, int first, int last) {
                if (hides && !shown(group))
                    beginInsertRows(QModelIndex(), groupRow(group), groupRow(group));
                else
                    beginInsertRows(groupIndex(group), first, last);
            });
    // Closes whichever of the two begin calls was made, for the caption or for the entries.
    connect(rows, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    // The rows on their way out still count here. Of three entries, removing 0 to 2 takes the
    // caption away with them, while removing 0 to 1 is announced as two children leaving.
    connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, group, rows, hides](const QModelIndex &, int first, int last) {
                if (hides && first == 0 && last == rows->rowCount() - 1)
                    beginRemoveRows(QModelIndex(), groupRow(group), groupRow(group));
                else
                    beginRemoveRows(groupIndex(group), first, last);
            });
    connect(rows, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    // The indexes in the signal belong to the group's list, and views of the tree cannot use them;
    // the rows are the same, so each is rebuilt under the caption.
    connect(rows, &QAbstractItemModel::dataChanged, this,
            [this, group](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                const QModelIndex parent = groupIndex(group);
                emit dataChanged(index(topLeft.row(), 0, parent), index(bottomRight.row(), 0, parent), roles);
            });
    // A reorder within the group: the entries a view holds follow their records.
    connect(rows, &QAbstractItemModel::layoutAboutToBeChanged, this, [this, group, rows] {
        emit layoutAboutToBeChanged({groupIndex(group)}, QAbstractItemModel::VerticalSortHint);
        m_movingIndexes.clear();
        m_movingIds.clear();
        // The ids are noted while the old order still holds; once the list has moved, a held row
        // number would lead to a different record. Captions and entries of other groups do not
        // move and are left out.
        for (const QModelIndex &held : persistentIndexList()) {
            if (held.internalId() == quintptr(group) + 1) {
                m_movingIndexes.append(held);
                m_movingIds.append(rows->idAt(held.row()));
            }
        }
    });
    connect(rows, &QAbstractItemModel::layoutChanged, this, [this, group, rows] {
        const QModelIndex parent = groupIndex(group);
        QModelIndexList moved;
        moved.reserve(m_movingIndexes.size());
        // Each held index is built again at the new row of its record: a selected letter that
        // moves from row 4 to row 0 stays selected.
        for (qsizetype i = 0; i < m_movingIndexes.size(); ++i)
            moved.append(index(rows->rowOfId(m_movingIds.at(i)), m_movingIndexes.at(i).column(), parent));
        // Pairs old and new indexes by position, so both lists need the same length and order. It
        // has to happen before layoutChanged, after which views use their held indexes again.
        changePersistentIndexList(m_movingIndexes, moved);
        m_movingIndexes.clear();
        m_movingIds.clear();
        emit layoutChanged({parent}, QAbstractItemModel::VerticalSortHint);
    });
}

// Groups from Corrections on keep their caption even when empty; the ones before it show theirs
// only while they have entries.
bool BookingCorrespondenceTreeModel::shown(Group group) const
{
    return group >= Corrections || m_groups[group]->rowCount() > 0;
}

// Counts the visible captions before the group. With no offers "Bestätigungen" is at row 0, with
// offers at row 1. For a hidden group this gives the row where its caption will appear, which
// forward relies on when the first entry arrives.
int BookingCorrespondenceTreeModel::groupRow(Group group) const
{
    int row = 0;
    for (int before = 0; before < group; ++before)
        row += shown(Group(before)) ? 1 : 0;
    return row;
}

// The reverse of groupRow: skips hidden groups and counts down through the visible ones. A row
// beyond the last caption gives GroupCount, which is no index into m_groups, so callers test for
// it.
BookingCorrespondenceTreeModel::Group BookingCorrespondenceTreeModel::groupAt(int row) const
{
    for (int group = 0; group < GroupCount; ++group) {
        if (!shown(Group(group)))
            continue;
        if (row == 0)
            return Group(group);
        --row;
    }
    return GroupCount;
}

QModelIndex BookingCorrespondenceTreeModel::groupIndex(Group group) const
{
    return createIndex(groupRow(group), 0, kGroupRow);
}

QModelIndex BookingCorrespondenceTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex checks against rowCount and columnCount, so a row outside the parent's range is
    // turned away before a group is looked up for it.
    if (row < 0 || column != 0 || !hasIndex(row, column, parent))
        return QModelIndex();
    if (!parent.isValid())
        return createIndex(row, column, kGroupRow);
    // The added one keeps the first group, number 0, apart from the mark of a caption row.
    return createIndex(row, column, quintptr(groupAt(parent.row())) + 1);
}

QModelIndex BookingCorrespondenceTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kGroupRow)
        return QModelIndex();
    // The entry knows its group and the caption's row is counted afresh, so the parent stays right
    // when a caption above appears or disappears.
    return groupIndex(Group(child.internalId() - 1));
}

int BookingCorrespondenceTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid()) {
        int rows = 0;
        for (int group = 0; group < GroupCount; ++group)
            rows += shown(Group(group)) ? 1 : 0;
        return rows;
    }
    // Entries have no children; only a caption goes on to the count of its group.
    if (parent.column() != 0 || parent.internalId() != kGroupRow)
        return 0;
    const Group group = groupAt(parent.row());
    return group == GroupCount ? 0 : m_groups[group]->rowCount();
}

int BookingCorrespondenceTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant BookingCorrespondenceTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // Inner number 1 leads to m_groups[0]. An entry has the same row in the tree as in its group's
    // list, so the list can answer for each role.
    if (index.internalId() != kGroupRow) {
        const CorrespondenceGroupModel *rows = m_groups[index.internalId() - 1];
        return rows->data(rows->index(index.row(), 0), role);
    }
    // Indexed by group, so the order has to match the enum. QT_TR_NOOP only marks the titles for
    // translation; tr looks them up when a view asks.
    static const char *const titles[GroupCount] = {
        QT_TR_NOOP("Angebote"), QT_TR_NOOP("Bestätigungen"), QT_TR_NOOP("Rechnungen"),
        QT_TR_NOOP("Korrekturrechnung"), QT_TR_NOOP("Briefe / E-Mails"),
    };
    const Group group = groupAt(index.row());
    if (group == GroupCount)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return tr(titles[group]);
    case Qt::FontRole: {
        QFont font;
        font.setBold(true);
        font.setPointSize(10);
        return font;
    }
    case Qt::ForegroundRole:
        return QColor(100, 181, 246);
    default:
        return QVariant();
    }
}

Qt::ItemFlags BookingCorrespondenceTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A group row is a caption; only documents are chosen.
    if (index.internalId() == kGroupRow)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
