#pragma once

#include "support/testbuttons.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

// Runs `act` on the next modal dialog of type D as soon as it is up (the
// code under test is then inside its exec()). Gives up after two seconds,
// so a dialog that never comes shows as a failed check, not a hang.
template <typename D>
void onNextModal(QObject *context, std::function<void(D *)> act)
{
    auto *poll = new QTimer(context);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, context, [poll, clock, act] {
        auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!dialog && clock->elapsed() < 2000)
            return;
        poll->deleteLater();
        poll->stop();
        if (dialog)
            act(dialog);
    });
    poll->start(5);
}

// The first push button below `parent` with this text; buttonWithTip
// finds icon buttons by their tool tip.
using TestSupport::buttonWithText;

inline QPushButton *buttonWithTip(QWidget *parent, const QString &toolTip)
{
    for (QPushButton *button : parent->findChildren<QPushButton *>()) {
        if (button->toolTip() == toolTip)
            return button;
    }
    return nullptr;
}

// The line edit below `parent` that shows `text` (spin boxes and time
// fields hold line edits of their own, so the first one found is no guide).
inline QLineEdit *editShowing(QWidget *parent, const QString &text)
{
    for (QLineEdit *edit : parent->findChildren<QLineEdit *>()) {
        if (edit->text() == text)
            return edit;
    }
    return nullptr;
}
