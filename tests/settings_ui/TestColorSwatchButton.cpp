/*
 * Checks that a swatch button shows its colour without transparency and reports a colour picked in
 * its dialog, but not one set from code. The dialog test registers its answer first and then
 * clicks, because the click comes back only when the dialog is closed. A signal spy counts what
 * the button emits, and the style sheet and color() show what it holds.
 */
#include "../masterdata_ui/dialogtesting.h"
#include "support/testmain.h"

#include "settings_ui/colorswatchbutton.h"

#include <QColorDialog>
#include <QSignalSpy>
#include <QTest>

class TestColorSwatchButton : public QObject
{
    Q_OBJECT

private slots:
    void showsItsColourOpaque();
    void pickingInTheDialog_data();
    void pickingInTheDialog();
};

void TestColorSwatchButton::showsItsColourOpaque()
{
    // The alpha of 100 must not reach the style sheet: 255, 152, 0 becomes #ff9800, with 152 being
    // hex 98.
    ColorSwatchButton button(QStringLiteral("tentative"), QColor(255, 152, 0, 100), QStringLiteral("Vorgemerkt"));
    QCOMPARE(button.size(), QSize(60, 30));
    // Equal minimum and maximum sizes keep a layout from stretching the button.
    QCOMPARE(button.minimumSize(), button.maximumSize());
    QVERIFY2(button.styleSheet().contains(QStringLiteral("background-color: #ff9800;")), qPrintable(button.styleSheet()));
    QVERIFY(button.styleSheet().contains(QStringLiteral("border-radius: 4px")));
    QVERIFY(button.styleSheet().contains(QStringLiteral("border: 1px solid rgba(0,0,0,0.2)")));

    QSignalSpy changed(&button, &ColorSwatchButton::colorChanged);
    button.setColor(QColor(QStringLiteral("#123456")));
    QCOMPARE(button.color(), QColor(QStringLiteral("#123456")));
    QVERIFY(button.styleSheet().contains(QStringLiteral("#123456")));
    // Setting a colour from code stays silent, so filling the button with a stored value does not
    // look like a choice by the user.
    QCOMPARE(changed.count(), 0);
}

void TestColorSwatchButton::pickingInTheDialog_data()
{
    QTest::addColumn<QString>("picked"); // empty: the dialog is cancelled
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("emitted");
    QTest::newRow("new colour") << QStringLiteral("#00ff00") << QStringLiteral("#00ff00") << 1;
    // Accepting the dialog counts as a choice even if the colour did not change, so one signal is
    // still expected.
    QTest::newRow("the same colour still counts") << QStringLiteral("#ff9800") << QStringLiteral("#ff9800") << 1;
    QTest::newRow("cancelled") << QString() << QStringLiteral("#ff9800") << 0;
}

void TestColorSwatchButton::pickingInTheDialog()
{
    QFETCH(QString, picked);
    QFETCH(QString, shown);
    QFETCH(int, emitted);

    ColorSwatchButton button(QStringLiteral("tentative"), QColor(QStringLiteral("#ff9800")), QStringLiteral("Vorgemerkt"));
    button.show();
    QSignalSpy changed(&button, &ColorSwatchButton::colorChanged);
    QString title;
    // Captures by reference are fine here because the dialog is answered during the click below,
    // while title and picked still exist.
    onNextModal<QColorDialog>(this, [&](QColorDialog *dialog) {
        title = dialog->windowTitle();
        QVERIFY(!dialog->testOption(QColorDialog::ShowAlphaChannel));
        if (picked.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setCurrentColor(QColor(picked));
        dialog->accept();
    });
    QTest::mouseClick(&button, Qt::LeftButton);

    QCOMPARE(title, QStringLiteral("Farbe für Vorgemerkt"));
    QCOMPARE(button.color().name(), shown);
    QCOMPARE(changed.count(), emitted);
    // A cancelled dialog emits nothing, and first() may not be called on an empty spy.
    if (emitted) {
        QCOMPARE(changed.first().at(0).toString(), QStringLiteral("tentative"));
        QCOMPARE(changed.first().at(1).value<QColor>().name(), shown);
    }
}

QUELMONT_TEST_MAIN(TestColorSwatchButton)
#include "TestColorSwatchButton.moc"
