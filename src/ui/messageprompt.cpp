/*
 * Shows message boxes, a number input and a save dialog, after giving answerPrompt() the chance to
 * answer instead. The four functions that open a dialog pass it the parent, the matching
 * PromptAnswers member and a place for the answer; when it returns true, that answer is used and
 * no dialog opens. The shorter calls such as question() and warning() only fill a Request and hand
 * it to show(), so they can be answered the same way.
 */
#include "ui/messageprompt.h"

#include "ui/promptanswers.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QPushButton>

namespace MessagePrompt {

namespace {
// Leaves the buttons at the default of Request, a single OK, so the result of show() tells nothing
// and is dropped.
void showOk(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    Request request;
    request.parent = parent;
    request.icon = icon;
    request.title = title;
    request.text = text;
    show(request);
}
} // namespace

QString saveFileName(QWidget *parent, const QString &title, const QString &proposedName,
                     const QString &filter)
{
    const FileRequest request{parent, title, proposedName, filter};
    QString answered;
    // The return value decides, not the text: an empty answer is passed on too and means
    // cancelled.
    if (answerPrompt(parent, &PromptAnswers::saveFileName, &answered, request))
        return answered;
    return QFileDialog::getSaveFileName(parent, title, proposedName, filter);
}

bool askNumber(const NumberRequest &request, int *result)
{
    bool answered = false;
    // Two results travel here: answered says whether the input was accepted, and the number itself
    // goes through result.
    if (answerPrompt(request.parent, &PromptAnswers::number, &answered, request, result))
        return answered;
    bool ok = false;
    const int value = QInputDialog::getInt(request.parent, request.title, request.label, request.value,
                                           request.minimum, request.maximum, request.step, &ok);
    // On cancel the caller's number stays as it was; result may be null when only the yes or no
    // matters.
    if (ok && result)
        *result = value;
    return ok;
}

int choose(const Request &request)
{
    int answered = -1;
    if (answerPrompt(request.parent, &PromptAnswers::choice, &answered, request))
        return answered;
    QMessageBox box(request.icon, request.title, request.text, QMessageBox::NoButton, request.parent);
    box.setInformativeText(request.informativeText);
    // Kept in the order of the choices, because the index in this list is what is returned, while
    // the platform may arrange the buttons on screen by their roles.
    QList<QAbstractButton *> buttons;
    for (int i = 0; i < request.choices.size(); ++i) {
        const auto role = i == request.escapeChoice ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        QPushButton *button = box.addButton(request.choices.at(i), role);
        buttons.append(button);
        if (i == request.defaultChoice)
            box.setDefaultButton(button);
        // With three choices and escapeChoice 2, pressing Escape or closing the window counts as
        // the third button, and 2 is returned.
        if (i == request.escapeChoice)
            box.setEscapeButton(button);
    }
    box.exec();
    // Buttons with texts of their own have no StandardButton value, so the pressed one is looked
    // up in the list; a null clickedButton() is not in it and gives -1.
    return int(buttons.indexOf(box.clickedButton()));
}

QMessageBox::StandardButton show(const Request &request)
{
    QMessageBox::StandardButton answered = QMessageBox::NoButton;
    if (answerPrompt(request.parent, &PromptAnswers::message, &answered, request))
        return answered;
    QMessageBox box(request.icon, request.title, request.text, request.buttons, request.parent);
    // NoButton leaves the choice of the default button to QMessageBox.
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    if (!request.informativeText.isEmpty())
        box.setInformativeText(request.informativeText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButton defaultButton)
{
    Request request;
    request.parent = parent;
    request.icon = QMessageBox::Question;
    request.title = title;
    request.text = text;
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.defaultButton = defaultButton;
    return show(request);
}

void information(QWidget *parent, const QString &title, const QString &text)
{
    showOk(parent, QMessageBox::Information, title, text);
}

void warning(QWidget *parent, const QString &title, const QString &text)
{
    showOk(parent, QMessageBox::Warning, title, text);
}

void critical(QWidget *parent, const QString &title, const QString &text)
{
    showOk(parent, QMessageBox::Critical, title, text);
}

} // namespace MessagePrompt
