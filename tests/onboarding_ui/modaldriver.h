#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QAbstractButton>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

// Plays a person at the modal dialogs of a flow: each expected dialog, by
// class name, gets its step in turn. A dialog nobody expected is noted and
// rejected, so a test fails instead of hanging.
class ModalDriver : public QObject
{
public:
    using Step = std::function<void(QWidget *)>;

    ModalDriver()
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start(15);
    }

    void expect(const char *className, Step step) { m_steps.append({QString::fromLatin1(className), step}); }

    // A message box answered with the button; its "title: text" is kept.
    void expectBox(QMessageBox::StandardButton answer)
    {
        expect("QMessageBox", [this, answer](QWidget *widget) {
            auto *box = static_cast<QMessageBox *>(widget);
            boxes << box->windowTitle() + QStringLiteral(": ") + box->text();
            if (QAbstractButton *button = box->button(answer))
                button->click();
            else
                box->reject();
        });
    }

    int pending() const { return int(m_steps.size()); }
    QStringList boxes;
    QStringList unexpected;

private:
    struct Expected {
        QString className;
        Step step;
    };

    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // A dialog met before is skipped: once a nested dialog closes, the
        // one beneath is the active modal again until its step goes on.
        if (!modal || wasHandled(modal))
            return;
        m_handled.append(modal);
        const QString name = QString::fromLatin1(modal->metaObject()->className());
        if (m_steps.isEmpty() || m_steps.first().className != name) {
            unexpected << name + QStringLiteral(": ") + modal->windowTitle();
            QPointer<QWidget> guard(modal);
            QTimer::singleShot(0, modal, [guard] {
                if (auto *dialog = qobject_cast<QDialog *>(guard.data()))
                    dialog->reject();
            });
            return;
        }
        const Step step = m_steps.takeFirst().step;
        QPointer<QWidget> guard(modal);
        // Outside this slot, so a step that opens a modal loop of its own
        // does not hold the poll.
        QTimer::singleShot(0, modal, [guard, step] {
            if (guard)
                step(guard.data());
        });
    }

    bool wasHandled(QWidget *modal) const
    {
        for (const QPointer<QWidget> &seen : m_handled) {
            if (seen == modal)
                return true;
        }
        return false;
    }

    QTimer m_timer;
    QList<Expected> m_steps;
    QList<QPointer<QWidget>> m_handled;
};
