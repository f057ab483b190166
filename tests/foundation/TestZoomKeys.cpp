/*
 * Feeds ZoomKeys::classify() a table of key presses, given as key code, modifiers and typed text,
 * and compares the command that comes back: zoom in, zoom out, reset or none.
 */
#include "foundation/zoomkeys.h"
#include "support/testmain.h"

#include <QTest>

// Which key presses zoom: Ctrl without Alt, by key code or by text.
class TestZoomKeys : public QObject
{
    Q_OBJECT

private slots:
    void classify_data();
    void classify();
};

// Needed so that a Command can be stored in a column of the test table and fetched again.
Q_DECLARE_METATYPE(ZoomKeys::Command)

void TestZoomKeys::classify_data()
{
    using C = ZoomKeys::Command;
    QTest::addColumn<int>("key");
    // Flags travel as a plain int, which is why combined modifiers are cast in the rows and turned
    // back into Qt::KeyboardModifiers in the test.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<C>("command");
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("ctrl plus") << int(Qt::Key_Plus) << ctrl << QString() << C::ZoomIn;
    QTest::newRow("ctrl keypad plus") << int(Qt::Key_Plus) << int(ctrl | Qt::KeypadModifier) << QString() << C::ZoomIn;
    QTest::newRow("ctrl equal") << int(Qt::Key_Equal) << ctrl << QString() << C::ZoomIn;
    QTest::newRow("ctrl number sign") << int(Qt::Key_NumberSign) << ctrl << QString() << C::ZoomIn;
    // The key code says 3 and would not zoom; the text alone makes the match, as in the row with
    // an unknown key and "-".
    QTest::newRow("ctrl text #") << int(Qt::Key_3) << ctrl << QStringLiteral("#") << C::ZoomIn;
    QTest::newRow("ctrl shift plus") << int(Qt::Key_Plus) << int(ctrl | Qt::ShiftModifier) << QString() << C::ZoomIn;
    QTest::newRow("ctrl minus") << int(Qt::Key_Minus) << ctrl << QString() << C::ZoomOut;
    QTest::newRow("ctrl underscore") << int(Qt::Key_Underscore) << ctrl << QString() << C::ZoomOut;
    QTest::newRow("ctrl text -") << int(Qt::Key_unknown) << ctrl << QStringLiteral("-") << C::ZoomOut;
    QTest::newRow("ctrl zero") << int(Qt::Key_0) << ctrl << QString() << C::Reset;
    // Shift takes the reset away from the zero key. The next row has the same key and modifiers
    // but types "=", and that text makes it zoom in.
    QTest::newRow("ctrl shift zero") << int(Qt::Key_0) << int(ctrl | Qt::ShiftModifier) << QString() << C::None;
    QTest::newRow("ctrl shift zero as =") << int(Qt::Key_0) << int(ctrl | Qt::ShiftModifier) << QStringLiteral("=")
                                           << C::ZoomIn;
    // AltGr can arrive as Ctrl and Alt together, so a press that types a character such as "~"
    // must not zoom although Ctrl and the plus key are both there.
    QTest::newRow("altgr plus") << int(Qt::Key_Plus) << int(ctrl | Qt::AltModifier) << QStringLiteral("~") << C::None;
    QTest::newRow("altgr q") << int(Qt::Key_Q) << int(ctrl | Qt::AltModifier) << QStringLiteral("@") << C::None;
    QTest::newRow("plain plus") << int(Qt::Key_Plus) << 0 << QStringLiteral("+") << C::None;
    // Meta does not stand in for Ctrl.
    QTest::newRow("meta plus") << int(Qt::Key_Plus) << int(Qt::MetaModifier) << QString() << C::None;
    QTest::newRow("ctrl b") << int(Qt::Key_B) << ctrl << QString() << C::None;
}

void TestZoomKeys::classify()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(ZoomKeys::Command, command);
    QCOMPARE(ZoomKeys::classify(key, Qt::KeyboardModifiers(modifiers), text), command);
}

QUELMONT_TEST_GUILESS_MAIN(TestZoomKeys)
#include "TestZoomKeys.moc"
