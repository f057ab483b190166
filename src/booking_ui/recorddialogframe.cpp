/*
 * Supplies the common layout of the small record dialogs and ready-made fields to put in it. A
 * dialog calls build once, adds its rows to the returned form and passes itself as the parent of
 * each field, so Qt deletes them with it.
 */
#include "booking_ui/recorddialogframe.h"

#include "ui/amountspinbox.h"
#include "ui/forminput.h"
#include "ui/widgethelpers.h"

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QTextEdit>
#include <QVBoxLayout>

namespace RecordDialogFrame {

QFormLayout *build(QDialog *dialog, const std::function<void()> &onAccept)
{
    dialog->setMinimumWidth(400);
    auto *layout = new QVBoxLayout(dialog);
    auto *form = new QFormLayout;
    // The outer layout takes ownership of the form here; callers only add rows to it.
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(dialog, onAccept));
    return form;
}

QDateEdit *dateField(const QDate &date, QWidget *parent)
{
    auto *edit = new QDateEdit(date, parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(FormInput::dayFormat());
    return edit;
}

QTextEdit *textField(int maxHeight, QWidget *parent)
{
    auto *edit = new QTextEdit(parent);
    edit->setMaximumHeight(maxHeight);
    return edit;
}

AmountSpinBox *euroField(double minimum, double value, QWidget *parent)
{
    auto *spin = new AmountSpinBox(parent);
    // The range comes before the value because setValue clamps to it: 150000 ends up as 100000.
    spin->setRange(minimum, 100000.0);
    spin->setDecimals(2);
    spin->setSuffix(QStringLiteral(" €"));
    spin->setValue(value);
    return spin;
}

} // namespace RecordDialogFrame
