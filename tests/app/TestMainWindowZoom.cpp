/*
 * Drives the program's zoom through key events and through menu entries, and checks the
 * percentage, the status bar message and the widget sizes that result. The scale lives in one
 * shared UiScaleManager that outlasts each window, so it is brought back to 100 % before every
 * test and data row. The key test sends its events to a field outside the main window and counts
 * which presses get through. The menu test compares sizes at 100 %, at 120 % and again after the
 * reset.
 */
#include "app/mainwindow.h"
#include "support/testmain.h"
#include "ui/uiscalemanager.h"

#include "menulookup.h"
#include "support/testappdata.h"

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>

// The zoom keys for the whole program, the View menu's zoom entries and
// the window's sizes following the scale.
class TestMainWindowZoom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void keys_data();
    void keys();
    void menuEntriesAndSizes();
};

namespace {

// Counts the key presses that reach the watched widget.
class PressCounter : public QObject
{
public:
    int presses = 0;
    // Returning false lets the event go on to the field, so counting doesn't alter what is tested.
    // A press consumed before it gets to this filter isn't counted.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};

UiScaleManager *scale()
{
    return UiScaleManager::instance();
}

// Reaches the value through the manager's own steps, applying each one: 130 is reached from 100 by
// zooming in until the scale is no longer below 130. zoomIn() and zoomOut() returning false ends
// the loops at the limits.
void setPercent(int percent)
{
    scale()->resetZoom();
    scale()->apply();
    while (scale()->scalePercent() < percent && scale()->zoomIn())
        scale()->apply();
    while (scale()->scalePercent() > percent && scale()->zoomOut())
        scale()->apply();
}

} // namespace

void TestMainWindowZoom::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    TestSupport::clearAppData();
    QSettings(QStringLiteral("QuelmontOstrel"), QStringLiteral("WindowState")).clear();
}

// Qt Test calls this before each data row too, so a row that ends at 110 % doesn't leak into the
// next.
void TestMainWindowZoom::init()
{
    setPercent(100);
}

void TestMainWindowZoom::keys_data()
{
    // start is the percentage before the press, percent the one expected after it. Key and
    // modifiers travel as plain ints and are turned back into Qt types in keys().
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("message"); // empty: the press passes on
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("in") << 100 << int(Qt::Key_Plus) << ctrl << "+" << 110 << "Ansicht: 110 %";
    QTest::newRow("in by #") << 100 << int(Qt::Key_NumberSign) << ctrl << "#" << 110 << "Ansicht: 110 %";
    QTest::newRow("in at the limit") << 150 << int(Qt::Key_Plus) << ctrl << "+" << 150
                                     << "Maximale Ansicht (150 %) erreicht";
    QTest::newRow("out") << 100 << int(Qt::Key_Minus) << ctrl << "-" << 90 << "Ansicht: 90 %";
    QTest::newRow("out at the limit") << 75 << int(Qt::Key_Minus) << ctrl << "-" << 75
                                      << "Minimale Ansicht (75 %) erreicht";
    // A step adds 10 to the current value, so 75 leads to 85 and not to the round 80.
    QTest::newRow("from 75 up") << 75 << int(Qt::Key_Equal) << ctrl << "=" << 85 << "Ansicht: 85 %";
    QTest::newRow("reset at 100") << 100 << int(Qt::Key_0) << ctrl << "0" << 100 << "Ansicht: 100 %";
    QTest::newRow("reset") << 130 << int(Qt::Key_0) << ctrl << "0" << 100 << "Ansicht: 100 %";
    // Windows reports AltGr as Ctrl+Alt, and on a German keyboard AltGr+Q types @. Taking every
    // press with Ctrl would make that character impossible to type.
    QTest::newRow("altgr @ passes") << 100 << int(Qt::Key_Q) << int(ctrl | Qt::AltModifier) << "@" << 100 << "";
    QTest::newRow("ctrl shift 0 passes") << 100 << int(Qt::Key_0) << int(ctrl | Qt::ShiftModifier) << "0" << 100
                                         << "";
    QTest::newRow("plain + passes") << 100 << int(Qt::Key_Plus) << 0 << "+" << 100 << "";
}

void TestMainWindowZoom::keys()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, percent);
    QFETCH(QString, message);
    setPercent(start);
    MainWindow window;
    // With the bar emptied first, an empty message afterwards proves that the press caused none.
    window.statusBar()->clearMessage();
    // A field of a dialog of its own: the keys work program-wide.
    QDialog dialog;
    auto *edit = new QLineEdit(&dialog);
    PressCounter counter;
    edit->installEventFilter(&counter);
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    // sendEvent() delivers directly and returns when handling is done, so the checks below need no
    // waiting.
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), text);
    QApplication::sendEvent(edit, &release);

    QCOMPARE(scale()->scalePercent(), percent);
    QCOMPARE(window.statusBar()->currentMessage(), message);
    // A zoom key is consumed; every other press reaches the field.
    QCOMPARE(counter.presses, message.isEmpty() ? 1 : 0);
}

void TestMainWindowZoom::menuEntriesAndSizes()
{
    MainWindow window;
    window.resize(1300, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPushButton *back = nullptr;
    for (QPushButton *button : window.findChildren<QPushButton *>())
        if (button->toolTip() == QStringLiteral("Zurück (1 Monat)"))
            back = button;
    QVERIFY(back);
    // The sizes at 100 % are the base for every comparison that follows.
    QCOMPARE(back->size(), QSize(32, 28));
    auto *guests = window.findChild<QDockWidget *>(QStringLiteral("guests_dock"))->findChild<QTreeView *>();

    const QString menu = QStringLiteral("Ansicht");
    // The entry is looked up by its full text, including the tab and the shortcut shown after it.
    // Two triggers take the scale from 100 to 110 and then to 120.
    menuEntry(window, menu, QStringLiteral("Ansicht vergrößern\tStrg++"))->trigger();
    menuEntry(window, menu, QStringLiteral("Ansicht vergrößern\tStrg++"))->trigger();
    QCOMPARE(scale()->scalePercent(), 120);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Ansicht: 120 %"));
    // Scaled from the unscaled base, not from the last zoom's size.
    QCOMPARE(back->size(), QSize(scale()->scaled(32), scale()->scaled(28)));
    QCOMPARE(back->font().pointSize(), scale()->scaled(11));
    QCOMPARE(guests->columnWidth(0), scale()->scaled(140));
    // A normal window keeps its size.
    QCOMPARE(window.size(), QSize(1300, 800));

    menuEntry(window, menu, QStringLiteral("Ansicht verkleinern\tStrg+-"))->trigger();
    QCOMPARE(scale()->scalePercent(), 110);
    menuEntry(window, menu, QStringLiteral("Ansicht zurücksetzen (100 %)\tStrg+0"))->trigger();
    QCOMPARE(scale()->scalePercent(), 100);
    // After steps up and down the sizes must match exactly, so no rounding may pile up along the
    // way.
    QCOMPARE(back->size(), QSize(32, 28));
    QCOMPARE(guests->columnWidth(0), 140);
}

QUELMONT_TEST_MAIN(TestMainWindowZoom)
#include "TestMainWindowZoom.moc"
