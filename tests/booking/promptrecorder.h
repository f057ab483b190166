#pragma once

#include "ui/messageprompt.h"

#include <QList>
#include <QStringList>

#include <functional>

// Answers the message boxes of the code under test and keeps what they
// said. Questions take the queued answers in turn, then `fallback`.
class PromptRecorder
{
public:
    PromptRecorder()
    {
        MessagePrompt::setHandler([this](const MessagePrompt::Request &request) {
            requests.append(request);
            if (whileOpen)
                whileOpen(request);
            if (request.buttons == QMessageBox::Ok)
                return QMessageBox::Ok;
            return answers.isEmpty() ? fallback : answers.takeFirst();
        });
        MessagePrompt::setChoiceHandler([this](const MessagePrompt::Request &request) {
            requests.append(request);
            return choiceAnswers.isEmpty() ? choiceFallback : choiceAnswers.takeFirst();
        });
    }
    ~PromptRecorder()
    {
        MessagePrompt::setHandler({});
        MessagePrompt::setChoiceHandler({});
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
    // Runs while a box is open, before it is answered: what another path
    // (a request served meanwhile) does to the model then.
    std::function<void(const MessagePrompt::Request &)> whileOpen;
};
