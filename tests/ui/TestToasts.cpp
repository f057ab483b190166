/*
 * Exercises toast widgets and their manager with real timers, sent events and mouse clicks,
 * checking time-outs, closing, pausing and stacking. Some tests go through a ToastManager, others
 * create a bare ToastWidget and watch its closed signal. The waits run on the real clock, so the
 * time bounds leave slack for late timers. Closed toasts are removed by deferred deletion, which
 * cleanup() carries out after each test.
 */
#include "support/testmain.h"
#include "ui/notificationcenter.h"
#include "ui/toastmanager.h"
#include "ui/toastwidget.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {

// Sends the enter event synchronously, so its effects are in place on return and the real pointer
// need not move. The event wants local, scene and global positions; only the last has to be mapped
// to the screen.
void hover(QWidget *w)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(w, &enter);
}

void unhover(QWidget *w)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w, &leave);
}

// A plain processEvents() can leave deleteLater() requests pending when no event loop is running,
// so they are sent explicitly first. The null receiver covers every object of this thread.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

class TestToasts : public QObject
{
    Q_OBJECT

private slots:
    // Keep the pointer off the toasts' corner so that only the tests hover them.
    void init() { QCursor::setPos(QGuiApplication::primaryScreen()->availableGeometry().bottomLeft()); }
    void cleanup() { flushDeletes(); }

    // The types travel as int and are cast back in the test. Only the error row expects a longer
    // time-out.
    void managerTimeoutsByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("timeout");
        QTest::newRow("info") << int(Notification::Info) << 5000;
        QTest::newRow("warning") << int(Notification::Warning) << 5000;
        QTest::newRow("error") << int(Notification::Error) << 8000;
        QTest::newRow("success") << int(Notification::Success) << 5000;
    }

    void managerTimeoutsByType()
    {
        QFETCH(int, type);
        QFETCH(int, timeout);
        ToastManager manager;
        // The manager has to exist before add(), since it learns of notifications only through the
        // shared center. The last argument decides here: 1 must leave the list empty, 2 must
        // produce a toast.
        NotificationCenter::instance()->add(QStringLiteral("leise"), QString(), Notification::Type(type), 1);
        QVERIFY(manager.toasts().isEmpty());
        NotificationCenter::instance()->add(QStringLiteral("Titel"), QStringLiteral("Nachricht"),
                                            Notification::Type(type), 2);
        QCOMPARE(manager.toasts().size(), 1);
        ToastWidget *toast = manager.toasts().first();
        QCOMPARE(toast->timeoutMs(), timeout);
        QCOMPARE(int(toast->type()), type);
        QCOMPARE(toast->titleLabel()->text(), QStringLiteral("Titel"));
        QCOMPARE(toast->messageLabel()->text(), QStringLiteral("Nachricht"));
        QVERIFY(toast->styleSheet().contains(ToastWidget::accentColor(Notification::Type(type))));
        QCOMPARE(toast->width(), ToastWidget::ToastWidth);
        // The list is checked without running the event loop, so the manager has to drop the toast
        // during the click itself.
        toast->closeButton()->click();
        QVERIFY(manager.toasts().isEmpty());
    }

    void minimumDurationAndUnknownType()
    {
        // A toast deletes itself once closed, so it lives on the heap.
        QPointer<ToastWidget> toast = new ToastWidget;
        QSignalSpy closed(toast.data(), &ToastWidget::closed);
        // Asks for 100 ms, which must be raised to 1000, and for a type without accent colour or
        // icon.
        toast->showToast(QStringLiteral("Kurz"), QString(), Notification::Type(9), 100);
        QCOMPARE(toast->timeoutMs(), 1000);
        QCOMPARE(toast->remaining(), 1000);
        QVERIFY(ToastWidget::accentColor(Notification::Type(9)).isEmpty());
        QVERIFY(toast->iconLabel()->pixmap().isNull());
        // After 700 ms the requested 100 ms are long over, so a toast that is still open shows
        // that the timer really runs on the raised value.
        QTest::qWait(700);
        QVERIFY(!toast->isClosing());
        QTRY_VERIFY_WITH_TIMEOUT(toast->isClosing(), 1000);
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 1000);
    }

    void closeButtonClosesAtOnce()
    {
        auto *toast = new ToastWidget;
        // Becomes null when the toast is deleted, so the end of the test can check the deletion
        // without touching a dangling pointer.
        QPointer<ToastWidget> guard(toast);
        QSignalSpy closed(toast, &ToastWidget::closed);
        toast->showToast(QStringLiteral("A"), QStringLiteral("B"), Notification::Info, 5000);
        // Read before the click, so that comparing the signal's argument does not depend on the
        // toast any more.
        const int id = toast->toastId();
        QTest::mouseClick(toast->closeButton(), Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(closed.at(0).at(0).toInt(), id);
        QVERIFY(!toast->isVisible());
        flushDeletes();
        QVERIFY(guard.isNull());
    }

    void clickOnBodySlidesOutOnce()
    {
        auto *toast = new ToastWidget;
        QSignalSpy closed(toast, &ToastWidget::closed);
        toast->showToast(QStringLiteral("A"), QStringLiteral("B"), Notification::Info, 5000);
        QTest::qWait(300); // resting
        const int restX = toast->x();

        QElapsedTimer clock;
        clock.start();
        // Unlike the close button, a click on the body only starts the slide: the toast counts as
        // closing at once, but closed must not have been emitted yet.
        QTest::mouseClick(toast, Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(toast->isClosing());
        QCOMPARE(closed.count(), 0);
        QTest::qWait(120);
        QVERIFY(toast->x() > restX); // on its way out
        QTest::mouseClick(toast, Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 1000);
        // The second click did not start the slide again.
        QVERIFY2(clock.elapsed() < 240 + 200, qPrintable(QString::number(clock.elapsed())));
        // Gives a second closed signal time to arrive. The toast itself is not used from here on,
        // because it may be deleted while events run.
        QTest::qWait(50);
        QCOMPARE(closed.count(), 1);
    }

    void hoverPausesTimeout()
    {
        // A toast deletes itself once closed, so it lives on the heap.
        QPointer<ToastWidget> toast = new ToastWidget;
        QSignalSpy closed(toast.data(), &ToastWidget::closed);
        toast->showToast(QStringLiteral("A"), QString(), Notification::Info, 1000);
        QTest::qWait(600);
        // With 600 of 1000 ms gone, at most 400 can be left. The lower bound of 200 tolerates a
        // wait that overran by almost 200 ms.
        hover(toast.data());
        QVERIFY(toast->isPaused());
        QVERIFY(toast->remaining() <= 400);
        QVERIFY(toast->remaining() > 200);
        const int remaining = toast->remaining();

        QTest::qWait(800); // well past the original time-out
        QVERIFY(!toast->isClosing());
        QCOMPARE(toast->remaining(), remaining);

        QElapsedTimer clock;
        clock.start();
        // Leaving must resume with the rest, not with a fresh 1000 ms. With 390 ms left, for
        // example, closing has to begin 340 to 690 ms from here, which a full restart would miss.
        unhover(toast.data());
        QVERIFY(!toast->isPaused());
        QTRY_VERIFY_WITH_TIMEOUT(toast->isClosing(), 1500);
        const qint64 waited = clock.elapsed();
        QVERIFY2(waited >= remaining - 50 && waited <= remaining + 300, qPrintable(QString::number(waited)));
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 1000);
    }

    void toastsStack()
    {
        ToastManager manager;
        manager.showToast(QStringLiteral("Erster"), QStringLiteral("oben"), Notification::Info, 5000);
        // The message has two lines, so the toasts may differ in height; the offset checked below
        // must come from the older one's height.
        manager.showToast(QStringLiteral("Zweiter"), QStringLiteral("darunter\nmit zwei Zeilen"),
                          Notification::Success, 5000);
        QCOMPARE(manager.toasts().size(), 2);
        ToastWidget *older = manager.toasts().at(0);
        ToastWidget *newer = manager.toasts().at(1);
        QVERIFY(older->toastId() < newer->toastId());
        // Once both slide-ins are done (later on a loaded machine).
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect::right() is left + width - 1. On an area 1920 wide starting at 0 it is 1919, so
        // the toast rests at 1895 minus its width. The retries wait for the slide-in to finish.
        QTRY_COMPARE(older->x(), area.right() - 24 - older->width());
        QTRY_COMPARE(newer->x(), older->x());
        QTRY_COMPARE(older->y(), area.top() + 24);
        QTRY_COMPARE(newer->y(), older->y() + older->height() + 12);

        // Closing the top one moves the other up.
        older->closeButton()->click();
        QCOMPARE(manager.toasts().size(), 1);
        // No retry here: the remaining toast must already be in the top place when click()
        // returns.
        QCOMPARE(newer->y(), area.top() + 24);
        newer->closeButton()->click();
        QVERIFY(manager.toasts().isEmpty());
    }
};

QUELMONT_TEST_MAIN(TestToasts)
#include "TestToasts.moc"
