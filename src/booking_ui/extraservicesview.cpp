#include "booking_ui/extraservicesview.h"

#include "booking_ui/bookingservicelistmodel.h"
#include "booking_ui/pricetable.h"
#include "model/booking.h"
#include "ui/tablestylehelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace {

// The unit cell as a combo of the price units; a choice is written back
// as soon as it is made, not when the cell is left.
class PriceUnitDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The open combo covers the cell; its text drawn beneath would show
    // through, wrapped, around the combo.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->addItems(Booking::priceUnits());
        TableStyleHelpers::setupCompactCombo(combo, 10);
        connect(combo, &QComboBox::currentTextChanged, this, [this, combo] {
            emit const_cast<PriceUnitDelegate *>(this)->commitData(combo);
        });
        return combo;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        const QSignalBlocker blocker(combo);
        const int found = combo->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        combo->setCurrentIndex(found >= 0 ? found : 0);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
    }
};

} // namespace

ExtraServicesView::ExtraServicesView(BookingServiceListModel *model, QWidget *parent) : QTableView(parent)
{
    setModel(model);
    setItemDelegateForColumn(PriceTable::Unit, new PriceUnitDelegate(this));
    PriceTable::setUp(this);
    // The price table's description stretches; the two columns after it
    // take what their numbers need.
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(BookingServiceListModel::Quantity, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(BookingServiceListModel::Total, QHeaderView::ResizeToContents);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { openUnitCombos(first, last); });
    connect(model, &QAbstractItemModel::modelReset, this,
            [this, model] { openUnitCombos(0, model->rowCount() - 1); });
    openUnitCombos(0, model->rowCount() - 1);
}

void ExtraServicesView::openUnitCombos(int first, int last)
{
    for (int row = first; row <= last; ++row)
        openPersistentEditor(model()->index(row, PriceTable::Unit));
    TableStyleHelpers::fitRowHeights(this);
}
