#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVariant>

// What a page control shows, read as its key's value would be.
inline QVariant shownValue(QWidget *control)
{
    if (auto *box = qobject_cast<QCheckBox *>(control))
        return box->isChecked();
    if (auto *spin = qobject_cast<QSpinBox *>(control))
        return spin->value();
    if (auto *slider = qobject_cast<QSlider *>(control))
        return slider->value();
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    return QVariant();
}

// What a control of an option page shows: as shownValue, and also real
// numbers and plain texts.
inline QVariant shownOptionValue(QWidget *control)
{
    if (auto *real = qobject_cast<QDoubleSpinBox *>(control))
        return real->value();
    if (auto *text = qobject_cast<QPlainTextEdit *>(control))
        return text->toPlainText();
    return shownValue(control);
}

// Typed text as the keyboard delivers it, also letters such as "ß" that
// QTest::keyClicks cannot send.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Changes a control the way a person does: a click, keys, a choice.
inline void userSets(QWidget *control, const QVariant &value)
{
    if (auto *box = qobject_cast<QCheckBox *>(control)) {
        if (box->isChecked() != value.toBool())
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(4, box->height() / 2));
    } else if (auto *spin = qobject_cast<QSpinBox *>(control)) {
        spin->selectAll();
        QTest::keyClicks(spin, value.toString());
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->selectAll();
        typeText(edit, value.toString());
        QTest::keyClick(edit, Qt::Key_Return);
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        combo->setCurrentIndex(combo->findText(value.toString()));
    }
}
