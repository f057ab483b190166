#pragma once

#include <functional>

class AmountSpinBox;
class QDate;
class QDateEdit;
class QDialog;
class QFormLayout;
class QTextEdit;
class QWidget;

// The shape the small record dialogs share: a form above OK and Cancel,
// minimum width 400. OK runs `onAccept`, Cancel rejects.
namespace RecordDialogFrame {
QFormLayout *build(QDialog *dialog, const std::function<void()> &onAccept);
// A whole-day field with a calendar pop-up, shown as dd.MM.yyyy.
QDateEdit *dateField(const QDate &date, QWidget *parent);
// A description or notes box, no taller than `maxHeight`.
QTextEdit *textField(int maxHeight, QWidget *parent);
// An amount in euros with two decimals, from `minimum` up to 100 000.
AmountSpinBox *euroField(double minimum, double value, QWidget *parent);
}
