#pragma once

#include "ui/recordtablemodel.h"

#include <QDate>
#include <QFont>
#include <QHash>
#include <QString>

struct Guest;

// The rows of the guest window's list ("Name", "Vorname"): the guests of
// the chosen group that match the search. Column 0 carries the guest id
// under Qt::UserRole. Follows the model's changes row by row; a new group
// or search rebuilds the list.
class GuestListModel : public RecordTableModel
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

    int guestIdAt(int row) const { return idAt(row); }
    int rowOfGuest(int guestId) const { return rowOfId(guestId); }

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QVariant cell(int id, int column, int role) const override;
    Touch touchedBy(const ModelChange &change) const override;
    void forget(int id) override { m_rows.remove(id); }
    void forgetAll() override { m_rows.clear(); }

private:
    struct Row {
        QString name;
        QString firstName;
        QString toolTip;
    };
    bool matches(const Guest &guest) const;
    Row buildRow(const Guest &guest) const;

    int m_groupId = 0;
    QString m_search; // trimmed, lower case
    QFont m_font;
    mutable QHash<int, Row> m_rows; // built when first shown
};
