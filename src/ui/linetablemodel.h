#pragma once

#include "ui/recordtablemodel.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// A table whose lines are computed in one go (a report, a cash book, a
// filtered trail) rather than read record by record. Each line has a key
// that stays the same while it means the same thing (a payment id, a
// month, a country); when the lines are computed again, a line keeps its
// row and the view is told only of lines that came, went or show other
// cells.
class LineTableModel : public RecordTableModel
{
    Q_OBJECT

public:
    // One cell: its value per item role.
    using Cell = QMap<int, QVariant>;
    struct Line {
        QString key;
        QList<Cell> cells;
        bool operator==(const Line &other) const { return key == other.key && cells == other.cells; }
    };

    static Cell textCell(const QString &text);

    explicit LineTableModel(QObject *parent = nullptr);

    // -1 when no line has the key.
    int rowOfKey(const QString &key) const;
    QString keyAt(int row) const;
    // The line a row shows now.
    Line lineAt(int row) const;

protected:
    // The lines to show now, in order; keys are unique.
    virtual QList<Line> computeLines() const = 0;

    QList<int> currentIds() const final;
    QVariant cell(int id, int column, int role) const final;
    void forget(int id) final;
    void forgetAll() final;
    bool refreshRow(int id) final;

private:
    int idOfKey(const QString &key) const;

    // Keys get small numbers for the base's id list, kept while the model
    // lives so a key that comes back gets its old number.
    mutable QHash<QString, int> m_idOfKey;
    mutable QHash<int, QString> m_keyOfId;
    // What the last computation gave and what the view has been told of.
    mutable QHash<int, Line> m_fresh;
    mutable QHash<int, Line> m_shown;
    mutable bool m_shownStale = true;
};
