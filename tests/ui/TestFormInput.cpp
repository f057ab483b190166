// Date fields take a date typed over their whole text as typed, and a wheel
// turned over a field the user did not put the focus in scrolls the form.

#include "support/testmain.h"
#include "ui/forminput.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QtTest/qtestspontaneevent.h>

#include <functional>
#include <memory>

class TestFormInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typedOverTheWholeText_data();
    void typedOverTheWholeText();
    void escapeKeepsTheDate();
    void wheelScrollsTheFormNotTheField_data();
    void wheelScrollsTheFormNotTheField();
    void wheelStillTurnsTheFieldInFocus();
};

namespace {

// A form of two fields: the one under test and one to tab to.
struct Form
{
    // Becomes the parent of both fields, so they are deleted with it and the raw pointers below
    // own nothing.
    QWidget window;
    QDateTimeEdit *edit = nullptr;
    QLineEdit *next = nullptr;

    Form(QDateTimeEdit *field, const QString &format, const QDateTime &value)
        : edit(field)
    {
        auto *layout = new QVBoxLayout(&window);
        edit->setParent(&window);
        edit->setDisplayFormat(format);
        edit->setDateTime(value);
        layout->addWidget(edit);
        next = new QLineEdit(&window);
        layout->addWidget(next);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A widget has the focus only in the active window, and activation arrives through the
        // event loop, hence the wait below.
        window.activateWindow();
        edit->setFocus();
        QVERIFY(QTest::qWaitFor([this] { return edit->hasFocus(); }));
    }

    // QAbstractSpinBox::lineEdit() is protected, so the inner editor is found as a child. It shows
    // what is typed even while that is not yet a date.
    QString text() const { return edit->findChild<QLineEdit *>()->text(); }
};

// As the window system delivers it: to the widget under the pointer, which
// gets the focus if its policy asks for it, and on to its parents.
void turnWheel(QWidget *over, int steps)
{
    const QPoint local = over->rect().center();
    // A spin box has its line edit at the centre; where no child is found, the widget itself is
    // the target. The position is then mapped into the target's own coordinates.
    QWidget *target = over->childAt(local) ? over->childAt(local) : over;
    const QPointF at = target->mapFrom(over, local);
    // One notch of a common wheel is an angle delta of 120. The minus turns it towards the user:
    // that lowers a spin box and scrolls a form down.
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Qt gives focus by wheel policy only for spontaneous events, and sendEvent would clear the
    // mark again. So the event goes straight to notify, which also passes it on to the parents
    // while it is not accepted.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
}

} // namespace

void TestFormInput::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    FormInput::installForApplication();
    // Installed twice, so the typing and wheel tests below also show that a repeated call changes
    // nothing they check.
    FormInput::installForApplication();
    QCOMPARE(FormInput::dayFormat(), QStringLiteral("dd.MM.yyyy"));
}

// An empty finish means the date must be taken with the last key typed; enter and leave name what
// follows the typing. Before and after carry the time too, so a date edit that loses 9:45 fails.
void TestFormInput::typedOverTheWholeText_data()
{
    QTest::addColumn<bool>("timeField");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QDateTime>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("finish");
    QTest::addColumn<QDateTime>("after");

    const QDateTime dec19(QDate(2026, 12, 19), QTime(9, 45));
    const QDateTime nov19(QDate(2026, 11, 19), QTime(9, 45));
    const QString day = FormInput::dayFormat();
    // Qt kept the 19 when the first digit did not fit the whole selection.
    QTest::newRow("first day of a month") << false << day << dec19 << "01.11.2026" << ""
                                          << QDateTime(QDate(2026, 11, 1), dec19.time());
    // Qt clamped the day against November before December was typed.
    QTest::newRow("day the shown month lacks")
        << false << day << nov19 << "31.12.2026" << "" << QDateTime(QDate(2026, 12, 31), nov19.time());
    // 2026 has no 29 February, so the typed day can be taken only once the year reads 2028.
    QTest::newRow("leap day from a common year")
        << false << day << nov19 << "29.02.2028" << "" << QDateTime(QDate(2028, 2, 29), nov19.time());
    QTest::newRow("digits only") << false << day << nov19 << "01112026" << ""
                                 << QDateTime(QDate(2026, 11, 1), nov19.time());
    QTest::newRow("one-digit day and month, taken on leaving")
        << false << day << nov19 << "1.2.2027" << "leave" << QDateTime(QDate(2027, 2, 1), nov19.time());
    QTest::newRow("no such day: the date stays") << false << day << nov19 << "31.11.2026" << "leave" << nov19;
    QTest::newRow("two-digit year: the date stays") << false << day << nov19 << "1.2.27" << "enter" << nov19;
    QTest::newRow("time") << true << QStringLiteral("HH:mm") << nov19 << "14:30" << ""
                          << QDateTime(nov19.date(), QTime(14, 30));
    QTest::newRow("one-digit hour") << true << QStringLiteral("HH:mm") << nov19 << "7:05" << "enter"
                                    << QDateTime(nov19.date(), QTime(7, 5));
}

void TestFormInput::typedOverTheWholeText()
{
    QFETCH(bool, timeField);
    QFETCH(QString, format);
    QFETCH(QDateTime, before);
    QFETCH(QString, typed);
    QFETCH(QString, finish);
    QFETCH(QDateTime, after);

    // The cast gives the two branches a common type, as QTimeEdit and QDateEdit pointers do not
    // convert to each other. Form takes over the new field by making it a child of its window.
    Form form(timeField ? static_cast<QDateTimeEdit *>(new QTimeEdit) : new QDateEdit, format, before);
    QTest::keyClick(form.edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form.edit, typed);
    if (finish == QLatin1String("enter")) {
        QTest::keyClick(form.edit, Qt::Key_Return);
    } else if (finish == QLatin1String("leave")) {
        form.next->setFocus();
        QVERIFY(QTest::qWaitFor([&form] { return form.next->hasFocus(); }));
    }
    QCOMPARE(form.edit->dateTime(), after);
    // For a refused input this shows that the field drops the typed text: 31.11.2026 turns back
    // into 19.11.2026.
    QCOMPARE(form.text(), after.toString(format));
    // A second date typed over the first.
    QTest::keyClick(form.edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form.edit, after.toString(format));
    QCOMPARE(form.edit->dateTime(), after);
}

// A half-typed date stays as it is, without padding or correction: 03.0, then 03. after Backspace.
// Escape drops it and brings back 19.11.2026.
void TestFormInput::escapeKeepsTheDate()
{
    const QDateTime before(QDate(2026, 11, 19), QTime());
    Form form(new QDateEdit, FormInput::dayFormat(), before);
    QTest::keyClick(form.edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form.edit, QStringLiteral("03.0"));
    QCOMPARE(form.text(), QStringLiteral("03.0"));
    QTest::keyClick(form.edit, Qt::Key_Backspace);
    QCOMPARE(form.text(), QStringLiteral("03."));
    QTest::keyClick(form.edit, Qt::Key_Escape);
    QCOMPARE(form.edit->dateTime(), before);
    QCOMPARE(form.text(), QStringLiteral("19.11.2026"));
}

using MakeField = std::function<QWidget *()>;
using FieldValue = std::function<QVariant(QWidget *)>;

// The rows hold functions, not widgets: the field is built when its row runs and can then belong
// to that row's form. Values come back as QVariant so that a date, a number and an index compare
// alike.
void TestFormInput::wheelScrollsTheFormNotTheField_data()
{
    QTest::addColumn<MakeField>("make");
    QTest::addColumn<FieldValue>("value");
    QTest::newRow("date field") << MakeField([] {
        auto *edit = new QDateEdit(QDate(2026, 11, 19));
        edit->setDisplayFormat(FormInput::dayFormat());
        return edit;
    }) << FieldValue([](QWidget *w) { return QVariant(static_cast<QDateEdit *>(w)->date()); });
    QTest::newRow("spin box") << MakeField([] {
        auto *spin = new QSpinBox;
        spin->setRange(0, 100);
        spin->setValue(50);
        return spin;
    }) << FieldValue([](QWidget *w) { return QVariant(static_cast<QSpinBox *>(w)->value()); });
    QTest::newRow("choice") << MakeField([] {
        auto *combo = new QComboBox;
        combo->addItems({QStringLiteral("Herr"), QStringLiteral("Frau"), QStringLiteral("Divers")});
        combo->setCurrentIndex(1);
        return combo;
    }) << FieldValue([](QWidget *w) { return QVariant(static_cast<QComboBox *>(w)->currentIndex()); });
}

void TestFormInput::wheelScrollsTheFormNotTheField()
{
    QFETCH(MakeField, make);
    QFETCH(FieldValue, value);

    QScrollArea area;
    area.resize(300, 200);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    auto *focused = new QLineEdit(body);
    layout->addWidget(focused);
    QWidget *field = make();
    layout->addWidget(field);
    layout->addSpacing(1000);
    // The layout is filled first, as a widget handed to a scroll area needs its layout by then.
    // The area owns body from here on.
    area.setWidget(body);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.activateWindow();
    focused->setFocus();
    QVERIFY(QTest::qWaitFor([focused] { return focused->hasFocus(); }));

    const QVariant before = value(field);
    QScrollBar *bar = area.verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    turnWheel(field, 1);
    QCOMPARE(value(field), before);
    // The wheel came as a spontaneous event, which would have focused a field with a wheel focus
    // policy.
    QVERIFY(!field->hasFocus());
    QVERIFY2(bar->value() > 0, "the form did not scroll");
}

void TestFormInput::wheelStillTurnsTheFieldInFocus()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *spin = new QSpinBox(&window);
    spin->setRange(0, 100);
    spin->setValue(50);
    layout->addWidget(spin);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    spin->setFocus();
    QVERIFY(QTest::qWaitFor([spin] { return spin->hasFocus(); }));
    turnWheel(spin, 1);
    // One notch down takes a single step of 1 from 50.
    QCOMPARE(spin->value(), 49);
}

QUELMONT_TEST_MAIN(TestFormInput)
#include "TestFormInput.moc"
