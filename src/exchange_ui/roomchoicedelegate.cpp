#include "exchange_ui/roomchoicedelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>

namespace {

QStyleOptionComboBox comboOption(const QStyleOptionViewItem &option, const QString &text)
{
    QStyleOptionComboBox box;
    box.QStyleOption::operator=(option);
    box.rect = option.rect.adjusted(1, 1, -1, -1);
    box.state |= QStyle::State_Enabled;
    box.currentText = text;
    box.frame = true;
    box.editable = false;
    return box;
}

QStyle *styleOf(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

} // namespace

RoomChoiceDelegate::RoomChoiceDelegate(QStandardItemModel *choices, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_choices(choices)
{
}

void RoomChoiceDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    QStyle *style = styleOf(option);
    // The row's background (alternating colour, selection) under the box.
    cell.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);
    // While the real combo box is open over the cell, it alone shows the room.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    if (view && view->indexWidget(index))
        return;
    const QStyleOptionComboBox box = comboOption(option, index.data().toString());
    style->drawComplexControl(QStyle::CC_ComboBox, &box, painter, option.widget);
    style->drawControl(QStyle::CE_ComboBoxLabel, &box, painter, option.widget);
}

QSize RoomChoiceDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Wide enough for every choice, so the column does not jump.
    int widest = 0;
    for (int row = 0; row < m_choices->rowCount(); ++row)
        widest = std::max(widest, option.fontMetrics.horizontalAdvance(m_choices->item(row)->text()));
    // The style sheet pads a real combo box more than the plain style
    // measures here.
    widest += 3 * option.fontMetrics.averageCharWidth();
    const QStyleOptionComboBox box = comboOption(option, QString());
    return styleOf(option)->sizeFromContents(QStyle::CT_ComboBox, &box,
                                             QSize(widest, option.fontMetrics.height()), option.widget);
}

QWidget *RoomChoiceDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                          const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("roomChoiceEditor"));
    combo->setModel(m_choices);
    auto *self = const_cast<RoomChoiceDelegate *>(this);
    // A choice counts at once; no further click is needed to keep it.
    connect(combo, &QComboBox::currentIndexChanged, self, [self, combo] {
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    return combo;
}

void RoomChoiceDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(std::max(0, combo->findData(index.data(Qt::UserRole))));
}

void RoomChoiceDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    // The id first: a reader of the text's change finds the new id.
    model->setData(index, combo->currentData(), Qt::UserRole);
    model->setData(index, combo->currentText(), Qt::DisplayRole);
}

void RoomChoiceDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
