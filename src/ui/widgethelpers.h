#pragma once

#include <functional>

class QDialog;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QString;
class QWidget;

// Makes the style sheet look at a widget again after one of the properties
// or the object name its rules key on has changed.
void repolish(QWidget *widget);

// Sets the text and shows the label exactly when the text is not empty.
void setTextShown(QLabel *label, const QString &text);
// A label in the style sheet's `variant`, hidden until setTextShown gives
// it a text.
QLabel *textShownLabel(const QString &variant, QWidget *parent);

// A new tab page holding a form with room below it; *tab gets the page.
QFormLayout *formTab(QWidget **tab);

// OK and Cancel below a dialog's fields: OK runs `onAccept` (accepts the
// dialog when there is none), Cancel rejects it.
QDialogButtonBox *okCancelButtons(QDialog *dialog, const std::function<void()> &onAccept = {});
