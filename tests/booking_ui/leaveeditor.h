#pragma once

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>
#include <QTest>

// Leaves a booking editor as a user does: "escape" (the key, where the
// focus is), "cancel" (its "Abbrechen" button) or "close" (the title bar).
inline void leaveEditor(QDialog &editor, const QString &how)
{
    if (how == QLatin1String("escape")) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && editor.isAncestorOf(focus) ? focus : &editor, Qt::Key_Escape);
    } else if (how == QLatin1String("cancel")) {
        auto *box = editor.findChild<QDialogButtonBox *>(QString(), Qt::FindDirectChildrenOnly);
        QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    } else {
        editor.close();
    }
}
