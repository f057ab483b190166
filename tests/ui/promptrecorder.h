#pragma once

#include "ui/promptanswers.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

// Answers the message boxes of the code under test and keeps what they
// said. Questions take the queued answers in turn, then `fallback`. File
// and number questions take `savePath` and `number` (cancelled when empty
// or unset) and are kept apart. It answers the windows it is attached to
// and the dialogs they open; leaving, it stops answering them.
class PromptRecorder
{
public:
    PromptRecorder() = default;
    explicit PromptRecorder(QWidget *window) { attach(window); }
    PromptRecorder(const PromptRecorder &) = delete;
    PromptRecorder &operator=(const PromptRecorder &) = delete;
    ~PromptRecorder()
    {
        for (const QPointer<PromptAnswers> &target : std::as_const(m_attached)) {
            if (!target)
                continue;
            target->message = {};
            target->choice = {};
            target->saveFileName = {};
            target->number = {};
        }
    }

    // The window's answers, for the file and print dialogs a test answers itself.
    PromptAnswers *attach(QWidget *window)
    {
        PromptAnswers *target = PromptAnswers::attach(window);
        m_attached.append(target);
        target->message = [this](const MessagePrompt::Request &request) {
            requests.append(request);
            if (whileOpen)
                whileOpen(request);
            if (request.buttons == QMessageBox::Ok)
                return QMessageBox::Ok;
            return answers.isEmpty() ? fallback : answers.takeFirst();
        };
        target->choice = [this](const MessagePrompt::Request &request) {
            requests.append(request);
            if (whileOpen)
                whileOpen(request);
            return choiceAnswers.isEmpty() ? choiceFallback : choiceAnswers.takeFirst();
        };
        target->saveFileName = [this](const MessagePrompt::FileRequest &request) {
            fileRequests.append(request);
            return savePath;
        };
        target->number = [this](const MessagePrompt::NumberRequest &request, int *result) {
            numberRequests.append(request);
            if (number < 0)
                return false;
            *result = number;
            return true;
        };
        return target;
    }

    QStringList titles() const
    {
        QStringList result;
        for (const auto &request : requests)
            result << request.title;
        return result;
    }
    QString lastText() const { return requests.isEmpty() ? QString() : requests.last().text; }

    QList<MessagePrompt::Request> requests;
    QList<QMessageBox::StandardButton> answers;
    QMessageBox::StandardButton fallback = QMessageBox::No;
    // Boxes with buttons of their own: the index of the button to press.
    QList<int> choiceAnswers;
    int choiceFallback = -1;
    QList<MessagePrompt::FileRequest> fileRequests;
    QString savePath;
    QList<MessagePrompt::NumberRequest> numberRequests;
    int number = -1;
    // Runs while a box is open, before it is answered: what another path
    // (a request served meanwhile) does to the model then.
    std::function<void(const MessagePrompt::Request &)> whileOpen;

private:
    QList<QPointer<PromptAnswers>> m_attached;
};
