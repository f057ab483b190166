#pragma once

// What the dialog and window benches share.

#include <QEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace BenchWidgets {

// The dialog's button with this text, as the user finds it.
inline QPushButton *button(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Counts the paints of a widget, to wait for the one an action asked for.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;
    qint64 pixels = 0; // the area of the rectangles painted

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            const QRect rect = static_cast<QPaintEvent *>(event)->rect();
            pixels += qint64(rect.width()) * rect.height();
        }
        return false;
    }
};

} // namespace BenchWidgets
