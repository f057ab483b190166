/*
 * Widens button box buttons through one event filter on the application, which sees the events of
 * its widgets before they do. The filter only watches and passes each event on.
 */
#include "ui/dialogbuttonwidths.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace {

class ButtonWidthFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The sheet sets its minimum while polishing, before either event
        // reaches the button.
        if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) {
            if (auto *button = qobject_cast<QPushButton *>(watched))
                DialogButtonWidths::keepTextInside(button);
        }
        return false;
    }
};

} // namespace

namespace DialogButtonWidths {

void keepTextInside(QPushButton *button)
{
    if (!button || !qobject_cast<QDialogButtonBox *>(button->parentWidget()))
        return;
    const int needed = button->sizeHint().width();
    // With a minimum of 80 and a need of 130 the minimum becomes 130; if the maximum is 100 it
    // stays 80. A wider minimum is not lowered.
    if (button->minimumWidth() < needed && needed <= button->maximumWidth())
        button->setMinimumWidth(std::max(button->minimumWidth(), needed));
}

void installForApplication()
{
    // The application owns the filter; the QPointer turns null with it, so a later application
    // object gets its own.
    static QPointer<ButtonWidthFilter> filter;
    if (filter || !qApp)
        return;
    filter = new ButtonWidthFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace DialogButtonWidths
