#pragma once

#include <QList>
#include <QString>

class QComboBox;
class QTableView;
struct VatRate;

// One consistent shape for the editable tables of the booking forms.
// Every function that takes a widget does nothing when it is null.
namespace TableStyleHelpers {

// 19 -> "19,0%"
QString formatVatRate(double rate);
// Refills the combo with the rates (0, 7 and 19 when the list is empty)
// without reporting a selection change.
void fillVatRateCombo(QComboBox *combo, const QList<VatRate> &rates);
// Selects the item of that rate; leaves the selection when there is none.
void selectVatRate(QComboBox *combo, double rate);
// Each row as high as the tallest widget in its cells.
void fitRowHeights(QTableView *table);
// The look of both comes from the application's style sheet, keyed on a
// property of the widget: a sheet of the widget's own would make Qt style
// it and every child anew, which cost an editor page most of its opening.
inline constexpr char CompactComboProperty[] = "compactCombo";
inline constexpr char EditableTableProperty[] = "editableTable";
void setupCompactCombo(QComboBox *combo, int minimumChars);
void setupEditableTable(QTableView *table);

} // namespace TableStyleHelpers
