#pragma once

#include "ui/cachedrecordtablemodel.h"

#include <QDate>
#include <QFont>
#include <QHash>
#include <QList>
#include <QString>

struct Guest;

// What a row of the guest list shows; nothing for a guest not in the store.
struct GuestListRow {
    bool known = false;
    QString name;
    QString firstName;
    QString toolTip;
    bool operator==(const GuestListRow &other) const
    {
        return known == other.known && name == other.name && firstName == other.firstName
               && toolTip == other.toolTip;
    }
};

// The rows of the guest window's list ("Name", "Vorname"): the guests of
// the chosen group that match the search. Column 0 carries the guest id
// under Qt::UserRole. Follows the model's changes row by row; a new group
// or search rebuilds the list.
class GuestListModel : public CachedRecordTableModel<GuestListRow>
{
    Q_OBJECT

public:
    explicit GuestListModel(QObject *parent = nullptr);

    // Group 0 (or the system group "Alle") lists every guest.
    void setFilter(int groupId, const QString &search);
    // The birthday mark is drawn for this font.
    void setListFont(const QFont &font) { m_font = font; }

    // The age reached so far.
    static int ageOn(const QDate &birthday, const QDate &today);
    // "%n Jahre" in its plural form; a child may be one year old.
    static QString ageText(int age);

    int guestIdAt(int row) const { return idAt(row); }
    int rowOfGuest(int guestId) const { return rowOfId(guestId); }

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QVariant cell(int id, int column, int role) const override;
    Touch touchedBy(const ModelChange &change) const override;
    std::optional<bool> listedNow(int id) const override;
    GuestListRow buildRow(int id) const override;

private:
    bool matches(const Guest &guest) const;
    // No group chosen, or the system group of all guests: the list is the
    // store's guests that match, in store order.
    bool listsEveryGuest() const;

    QList<int> scannedIds() const;
    Touch touchFor(const ModelChange &change) const;

    int m_groupId = 0;
    QString m_search; // trimmed, lower case
    QFont m_font;
    // The lists of the searches made since the guests last changed, so
    // that typing on reads only the last list and erasing finds the
    // shorter search's list again. Any other reading of the list, and
    // every change the model reports, drops them.
    bool m_searchOnly = false;
    mutable QHash<QString, QList<int>> m_searched;
};
