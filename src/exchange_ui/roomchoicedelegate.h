#pragma once

#include <QStyledItemDelegate>

class QStandardItemModel;

// A room choice in a table cell: drawn as a combo box, and a real combo box
// over the cell while it is edited. The cell holds the room's name as text
// and its id under Qt::UserRole. A preview of thousands of rows would take
// seconds with a combo widget in every row; this costs what is on screen.
class RoomChoiceDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The choices (text, id under Qt::UserRole) are shared, not owned.
    RoomChoiceDelegate(QStandardItemModel *choices, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    QStandardItemModel *m_choices = nullptr;
};
