#pragma once

#include <QStyledItemDelegate>

// Delegate of the room column: paints nothing, because the calendar paints
// that column itself, pinned to the left edge.
class InvisibleColumnDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit InvisibleColumnDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
