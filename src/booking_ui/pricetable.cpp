#include "booking_ui/pricetable.h"

#include "ui/tablestylehelpers.h"

#include <QCoreApplication>
#include <QTableWidget>

namespace PriceTable {

QTableWidget *create(QWidget *parent)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("PriceTable", text); };
    auto *table = new QTableWidget(0, 6, parent);
    table->setHorizontalHeaderLabels({tr("Von"), tr("Bis"), tr("Betrag"), tr("abzgl. Rabatt"), tr("Preiseinheit"),
                                      tr("Beschreibung")});
    TableStyleHelpers::setupEditableTable(table);
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                           | QAbstractItemView::EditKeyPressed);
    return table;
}

} // namespace PriceTable
