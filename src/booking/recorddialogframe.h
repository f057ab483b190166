#pragma once

#include <functional>

class QDialog;
class QFormLayout;

// The shape the small record dialogs share: a form above OK and Cancel,
// minimum width 400. OK runs `onAccept`, Cancel rejects.
namespace RecordDialogFrame {
QFormLayout *build(QDialog *dialog, const std::function<void()> &onAccept);
}
