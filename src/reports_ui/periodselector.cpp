/*
 * Offers month, quarter and year rows as a combo box; the item data, not the item's position,
 * gives the number that picks rowWord's word.
 */
#include "reports_ui/periodselector.h"

#include <algorithm>

PeriodSelector::PeriodSelector(QWidget *parent)
    : QComboBox(parent)
{
    addItem(tr("Monatlich"), Monthly);
    addItem(tr("Quartalsweise"), Quarterly);
    addItem(tr("Jährlich"), Yearly);
}

int PeriodSelector::grouping() const
{
    return currentData().toInt();
}

QString PeriodSelector::rowWord() const
{
    static const char *const words[] = {QT_TR_NOOP("Monat"), QT_TR_NOOP("Quartal"), QT_TR_NOOP("Jahr")};
    return tr(words[std::clamp(grouping(), 0, 2)]);
}
