#pragma once

// What the dialog benches share.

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

} // namespace BenchWidgets
