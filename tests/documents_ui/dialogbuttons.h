#pragma once

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>

// Clicks one of the dialog's standard buttons, as the user would.
inline void press(QDialog &dialog, QDialogButtonBox::StandardButton which)
{
    QPushButton *button = dialog.findChild<QDialogButtonBox *>()->button(which);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The entry with this text in the menu of the dialog's "Aktion ▾" button,
// or null.
inline QAction *entry(QDialog &dialog, const QString &text)
{
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->text() != QStringLiteral("Aktion ▾"))
            continue;
        for (QAction *action : button->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

// The first check box below parent that shows exactly this text, or null.
inline QCheckBox *checkBox(const QWidget &parent, const QString &text)
{
    for (QCheckBox *box : parent.findChildren<QCheckBox *>()) {
        if (box->text() == text)
            return box;
    }
    return nullptr;
}
