/*
 * The empty paint() suppresses everything the base delegate would draw for a cell.
 */
#include "calendar_ui/invisiblecolumndelegate.h"

InvisibleColumnDelegate::InvisibleColumnDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void InvisibleColumnDelegate::paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const
{
}
