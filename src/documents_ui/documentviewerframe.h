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

bool screenIsDark();

// A document's page from a copy of its records: on paper always light, in
// the view in the theme's colours. generate is the one next to Records.
template<typename Records>
QString paperPage(Records records)
{
    records.dark = false;
    return generate(records);
}

template<typename Records>
QString screenPage(Records records)
{
    records.dark = screenIsDark();
    return generate(records);
}

} // namespace DocumentViewerFrame
