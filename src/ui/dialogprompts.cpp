/*
 * Asks for files, folders and printing, each in the same two steps: answerPrompt may supply the
 * answer, otherwise the Qt dialog is shown and blocks until it is closed. The result of
 * answerPrompt, not the answer itself, decides whether the dialog is skipped, so an empty path or
 * a refused print counts as an answer too.
 */
#include "ui/dialogprompts.h"

#include "ui/promptanswers.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace DialogPrompts {

QString askSaveFile(QWidget *parent, const QString &title, const QString &startPath, const QString &filter)
{
    QString answered;
    if (answerPrompt(parent, &PromptAnswers::saveFile, &answered, parent, title, startPath, filter))
        return answered;
    return QFileDialog::getSaveFileName(parent, title, startPath, filter);
}

QString askOpenFile(QWidget *parent, const QString &title, const QString &startPath, const QString &filter)
{
    QString answered;
    if (answerPrompt(parent, &PromptAnswers::openFile, &answered, parent, title, startPath, filter))
        return answered;
    return QFileDialog::getOpenFileName(parent, title, startPath, filter);
}

// The printer is passed by reference because the dialog stores the user's choices in it, for the
// caller to print with.
bool askPrint(QPrinter &printer, QWidget *parent)
{
    bool answered = false;
    if (answerPrompt(parent, &PromptAnswers::print, &answered, printer, parent))
        return answered;
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QString askExistingFolder(QWidget *parent, const QString &title, const QString &startDir)
{
    QString answered;
    if (answerPrompt(parent, &PromptAnswers::folder, &answered, parent, title, startDir))
        return answered;
    return QFileDialog::getExistingDirectory(parent, title, startDir, QFileDialog::ShowDirsOnly);
}

} // namespace DialogPrompts
