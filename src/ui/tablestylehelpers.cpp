/*
 * Prepares combo boxes and tables for editing. Rate entries show formatted text and carry the
 * number as item data, which is what selecting a rate compares first. Row heights follow the
 * widgets placed in the cells, and the two setup functions finish by setting a property for the
 * style sheet. A null combo or table is ignored.
 */
#include "ui/tablestylehelpers.h"

#include "foundation/numbertext.h"
#include "model/referencerecords.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStyle>
#include <QVariant>
#include <QTableView>

#include <algorithm>
#include <utility>

namespace TableStyleHelpers {

QString formatVatRate(double rate)
{
    return NumberText::percent(rate);
}

void fillVatRateCombo(QComboBox *combo, const QList<VatRate> &rates)
{
    if (!combo)
        return;
    // Refilling would otherwise signal index changes as if the user had chosen. The first entry
    // ends up current, so selectVatRate() has to come after this.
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
        // An invalid variant converts to 0.0, so without the validity test an entry lacking data
        // would match a rate of zero.
        if (data.isValid() && data.toDouble() == rate) {
            index = i;
            break;
        }
    }
    // A rate that differs slightly from the stored number can still be found by its formatted
    // text. If that fails too, the current choice stays.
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
        // Starts from the default height, so a row also shrinks back when its widgets are gone. A
        // base of 38 and a widget hint of 40 give 42.
        int height = base;
        for (int column = 0; column < model->columnCount(); ++column) {
            if (QWidget *cell = table->indexWidget(model->index(row, column)))
                height = std::max(height, cell->sizeHint().height() + 2);
        }
        table->setRowHeight(row, height);
    }
}

namespace {

void mark(QWidget *widget, const char *property)
{
    if (widget->property(property).toBool())
        return;
    widget->setProperty(property, true);
    // Already styled: the sheet's rules for the mark reach it and what it
    // holds only when they are styled again.
    QList<QWidget *> styled = widget->findChildren<QWidget *>();
    // findChildren() goes down through all levels but leaves out the widget itself.
    styled.prepend(widget);
    for (QWidget *each : std::as_const(styled)) {
        // Widgets not yet polished pick up the mark when Qt polishes them before they are first
        // shown.
        if (each->testAttribute(Qt::WA_WState_Polished)) {
            each->style()->unpolish(each);
            each->style()->polish(each);
        }
    }
}

} // namespace

void setupCompactCombo(QComboBox *combo, int minimumChars)
{
    if (!combo)
        return;
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Counts the text shown at this moment: a minimum of 6 and a current text of 10 characters
    // give 10. The maximum width below still limits the result.
    combo->setMinimumContentsLength(std::max(minimumChars, int(combo->currentText().size())));
    combo->setMaximumWidth(140);
    mark(combo, CompactComboProperty);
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
    // With four sections, columns 2 and 3 get their widths and 4 is skipped.
    for (int i = 0; i < 3 && 2 + i < sections; ++i) {
        header->setSectionResizeMode(2 + i, QHeaderView::Fixed);
        header->resizeSection(2 + i, fixedWidths[i]);
    }
    if (sections > 5)
        header->setSectionResizeMode(5, QHeaderView::Stretch);

    if (QHeaderView *rows = table->verticalHeader()) {
        // This is the base height fitRowHeights() reads. Fixed stops the user from dragging rows,
        // while setRowHeight() still works.
        rows->setDefaultSectionSize(38);
        rows->setSectionResizeMode(QHeaderView::Fixed);
    }
    mark(table, EditableTableProperty);
}

} // namespace TableStyleHelpers
