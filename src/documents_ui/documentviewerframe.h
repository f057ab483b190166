#pragma once

#include <QColor>
#include <QString>

class QDialog;
class QHBoxLayout;
class QLabel;
class QTextEdit;

// The frame the document viewers share: a status strip over a read-only
// view of the document, and a row for the buttons below it.
namespace DocumentViewerFrame {

struct Widgets {
    QLabel *status = nullptr;
    QTextEdit *view = nullptr;
    QHBoxLayout *buttons = nullptr;
};

Widgets build(QDialog *dialog);
// "<b>Status:</b> <span style='color: #rrggbb;'>text</span>" on the dark
// strip; the text is rich text already.
void showStatus(QLabel *label, const QColor &colour, const QString &text);

} // namespace DocumentViewerFrame
