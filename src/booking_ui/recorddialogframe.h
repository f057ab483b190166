#pragma once

#include <functional>

class QDate;
class QDateEdit;
class QDialog;
class QFormLayout;
class QWidget;

// The shape the small record dialogs share: a form above OK and Cancel,
// minimum width 400. OK runs `onAccept`, Cancel rejects.
namespace RecordDialogFrame {
QFormLayout *build(QDialog *dialog, const std::function<void()> &onAccept);
// A whole-day field with a calendar pop-up, shown as dd.MM.yyyy.
QDateEdit *dateField(const QDate &date, QWidget *parent);
}
