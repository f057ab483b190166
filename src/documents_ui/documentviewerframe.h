#pragma once

#include <QColor>
#include <QHBoxLayout>
#include <QPushButton>
#include <QString>

class QDialog;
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

// A button in the row that runs one of the dialog's own actions.
template<typename Dialog>
void addButton(Dialog *dialog, QHBoxLayout *buttons, const QString &text, void (Dialog::*action)())
{
    auto *button = new QPushButton(text);
    QObject::connect(button, &QPushButton::clicked, dialog, action);
    buttons->addWidget(button);
}

// Ends the row: the rest pushed to the left, "Schließen" on the right.
void addCloseButton(QDialog *dialog, QHBoxLayout *buttons);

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
