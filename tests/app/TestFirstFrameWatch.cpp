// The waits of a start for its windows' first frames: each counts once,
// the main window's and the sign-in's overlap, and the sign-in's ends at
// the first frame of a window beside the main one, not of the main one.
// From a watched window's showing to the end of its wait its frame is
// being made.

#include "app/firstframewatch.h"
#include "foundation/firstframe.h"
#include "support/testmain.h"

#include <QTest>
#include <QWidget>

#include <memory>

class TestFirstFrameWatch : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void waitsCountOnce();
    void signInEndsAtItsOwnFrame();
    void waitsEndWithoutAFrame();
    void framesAreMadeFromShowingToTheirEnd();
};

namespace {

// Shown and drawn, then the turn after it.
void drawn(QWidget &window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.repaint();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

void TestFirstFrameWatch::cleanup()
{
    while (FirstFrame::pending())
        FirstFrame::drawn();
    while (FirstFrame::beingDrawn())
        FirstFrame::drawingEnded();
}

void TestFirstFrameWatch::waitsCountOnce()
{
    FirstFrame::awaited();
    FirstFrame::awaited();
    FirstFrame::drawn();
    QVERIFY(FirstFrame::pending());
    FirstFrame::drawn();
    QVERIFY(!FirstFrame::pending());
    // One more than awaited leaves the next wait whole.
    FirstFrame::drawn();
    FirstFrame::awaited();
    QVERIFY(FirstFrame::pending());
}

void TestFirstFrameWatch::signInEndsAtItsOwnFrame()
{
    QWidget main;
    main.resize(200, 100);
    FirstFrameWatch::window(&main);
    QVERIFY(FirstFrame::pending());
    {
        const FirstFrameWatch::NextWindow signIn(&main);
        drawn(main);
        // The main window's frame ends its own wait, not the sign-in's.
        QVERIFY(FirstFrame::pending());
        QWidget dialog;
        dialog.resize(120, 80);
        drawn(dialog);
        QVERIFY(!FirstFrame::pending());
    }
    QVERIFY(!FirstFrame::pending());
}

void TestFirstFrameWatch::waitsEndWithoutAFrame()
{
    {
        auto main = std::make_unique<QWidget>();
        FirstFrameWatch::window(main.get());
        const FirstFrameWatch::NextWindow signIn(main.get());
        QVERIFY(FirstFrame::pending());
        main.reset();
        // The sign-in answered without a window of its own.
        QVERIFY(FirstFrame::pending());
    }
    QVERIFY(!FirstFrame::pending());
}

void TestFirstFrameWatch::framesAreMadeFromShowingToTheirEnd()
{
    QWidget main;
    main.resize(200, 100);
    FirstFrameWatch::window(&main);
    QVERIFY(!FirstFrame::beingDrawn());
    {
        const FirstFrameWatch::NextWindow signIn(&main);
        main.show();
        QVERIFY(FirstFrame::beingDrawn());
        drawn(main);
        QVERIFY(!FirstFrame::beingDrawn());
        // The sign-in, shown and gone before it drew: made until its wait ends.
        QWidget dialog;
        dialog.resize(120, 80);
        dialog.show();
        QVERIFY(FirstFrame::beingDrawn());
        dialog.hide();
    }
    QVERIFY(!FirstFrame::beingDrawn());
    QVERIFY(!FirstFrame::pending());
}

QUELMONT_TEST_MAIN(TestFirstFrameWatch)
#include "TestFirstFrameWatch.moc"
