#pragma once

#include "ui/dialogprompts.h"
#include "ui/messageprompt.h"

#include <QList>
#include <QObject>

#include <utility>

class QWidget;

// Answers given to the prompts of one window instead of a person: a test
// attaches them to the window it builds. A prompt looks for them from its
// parent widget upwards (a dialog's parent is the window that opened it)
// and takes the nearest answers that answer its kind of question; with
// none it shows the real box or dialog. The answers are a child of their
// window and end with it, so they never reach another window.
class PromptAnswers : public QObject
{
    Q_OBJECT
public:
    // The answers on `window` itself, made empty on first use.
    static PromptAnswers *attach(QWidget *window);
    // The nearest answers on `widget` or one of its parent widgets.
    static PromptAnswers *find(const QWidget *widget);
    // Every answers object from `widget` upwards, nearest first.
    static QList<PromptAnswers *> chain(const QWidget *widget);

    // MessagePrompt
    MessagePrompt::Handler message;
    MessagePrompt::ChoiceHandler choice;
    MessagePrompt::FileHandler saveFileName;
    MessagePrompt::NumberHandler number;
    // DialogPrompts
    DialogPrompts::FileAsker saveFile;
    DialogPrompts::FileAsker openFile;
    DialogPrompts::PrintAsker print;
    DialogPrompts::FolderAsker folder;

private:
    explicit PromptAnswers(QWidget *window);
    static PromptAnswers *own(const QWidget *widget);
};

// Calls the nearest answer `member` for a prompt from `parent`; false when
// no window up the chain answers that kind, and the real dialog is due.
template <typename Handler, typename Result, typename... Args>
bool answerPrompt(const QWidget *parent, Handler PromptAnswers::*member, Result *result, Args &&...args)
{
    for (PromptAnswers *answers : PromptAnswers::chain(parent)) {
        if (answers->*member) {
            // A copy: the answer may close the window that holds it.
            const Handler answer = answers->*member;
            *result = answer(std::forward<Args>(args)...);
            return true;
        }
    }
    return false;
}
