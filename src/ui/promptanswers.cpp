/*
 * Keeps a window's answers as a named direct child object, so that finding them is a walk up the
 * parent widgets with one child lookup at each.
 */
#include "ui/promptanswers.h"

#include <QWidget>

namespace {
const char *const answersName = "promptAnswers";
}

PromptAnswers::PromptAnswers(QWidget *window) : QObject(window)
{
    setObjectName(QLatin1String(answersName));
}

PromptAnswers *PromptAnswers::own(const QWidget *widget)
{
    // Direct children only: answers attached to a nested widget would otherwise count as this
    // one's own, and chain() would list them again at each ancestor.
    return widget->findChild<PromptAnswers *>(QLatin1String(answersName), Qt::FindDirectChildrenOnly);
}

PromptAnswers *PromptAnswers::attach(QWidget *window)
{
    if (!window)
        return nullptr;
    if (PromptAnswers *existing = own(window))
        return existing;
    return new PromptAnswers(window);
}

QList<PromptAnswers *> PromptAnswers::chain(const QWidget *widget)
{
    QList<PromptAnswers *> result;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (PromptAnswers *answers = own(w))
            result.append(answers);
    }
    return result;
}

PromptAnswers *PromptAnswers::find(const QWidget *widget)
{
    const QList<PromptAnswers *> answers = chain(widget);
    return answers.isEmpty() ? nullptr : answers.first();
}
