#include "ui/tablestylehelpers.h"

#include "foundation/numbertext.h"
#include "model/referencerecords.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableView>

#include <algorithm>

namespace TableStyleHelpers {

QString formatVatRate(double rate)
{
    return NumberText::percent(rate);
}

void fillVatRateCombo(QComboBox *combo, const QList<VatRate> &rates)
{
    if (!combo)
        return;
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const VatRate &vat : rates)
        combo->addItem(formatVatRate(vat.rate), vat.rate);
    if (combo->count() == 0) {
        for (double rate : {0.0, 7.0, 19.0})
            combo->addItem(formatVatRate(rate), rate);
    }
}

void selectVatRate(QComboBox *combo, double rate)
{
    if (!combo)
        return;
    int index = -1;
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant data = combo->itemData(i);
        if (data.isValid() && data.toDouble() == rate) {
            index = i;
            break;
        }
    }
    if (index < 0)
        index = combo->findText(formatVatRate(rate), Qt::MatchExactly);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

void fitRowHeights(QTableView *table)
{
    const QAbstractItemModel *model = table ? table->model() : nullptr;
    if (!model)
        return;
    const int base = table->verticalHeader()->defaultSectionSize();
    for (int row = 0; row < model->rowCount(); ++row) {
        int height = base;
        for (int column = 0; column < model->columnCount(); ++column) {
            if (QWidget *cell = table->indexWidget(model->index(row, column)))
                height = std::max(height, cell->sizeHint().height() + 2);
        }
        table->setRowHeight(row, height);
    }
}

QString itemPaddingStyleSheet()
{
    return QStringLiteral(
        "QTableView::item { padding: 4px 6px; }"
        "QTableView QLineEdit { padding: 2px 4px; min-height: 20px; border-radius: 3px; }"
        "QTableView QComboBox { padding: 2px 6px; min-height: 22px; }");
}

void setupCompactCombo(QComboBox *combo, int minimumChars)
{
    if (!combo)
        return;
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(std::max(minimumChars, int(combo->currentText().size())));
    combo->setMaximumWidth(140);
    combo->setStyleSheet(QStringLiteral("QComboBox { padding: 2px 6px; min-height: 22px; }"));
}

void setupEditableTable(QTableView *table)
{
    if (!table)
        return;
    QHeaderView *header = table->horizontalHeader();
    header->setStretchLastSection(true);
    // Von, Bis | Betrag, abzgl. Rabatt, Preiseinheit | Beschreibung
    // Only sections that exist: the header crashes on a missing one.
    const int sections = header->count();
    for (int column = 0; column < 2 && column < sections; ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    const int fixedWidths[] = {96, 96, 118};
    for (int i = 0; i < 3 && 2 + i < sections; ++i) {
        header->setSectionResizeMode(2 + i, QHeaderView::Fixed);
        header->resizeSection(2 + i, fixedWidths[i]);
    }
    if (sections > 5)
        header->setSectionResizeMode(5, QHeaderView::Stretch);

    if (QHeaderView *rows = table->verticalHeader()) {
        rows->setDefaultSectionSize(38);
        rows->setSectionResizeMode(QHeaderView::Fixed);
    }
    table->setStyleSheet(table->styleSheet() + itemPaddingStyleSheet());
}

} // namespace TableStyleHelpers
