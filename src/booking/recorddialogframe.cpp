/*
 * Lays out an empty form above OK and Cancel in a dialog and returns the form for the caller to
 * fill.
 */
#include "booking/recorddialogframe.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace RecordDialogFrame {

QFormLayout *build(QDialog *dialog, const std::function<void()> &onAccept)
{
    dialog->setMinimumWidth(400);
    auto *layout = new QVBoxLayout(dialog);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // OK does not close the dialog by itself: onAccept has to call accept, and can leave the
    // dialog open by not doing so.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, onAccept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return form;
}

} // namespace RecordDialogFrame
