// One widget held from drawing until another has drawn: it draws on a later
// turn than the first, and a first that never draws holds it only so long.

#include "support/testmain.h"

#include "ui/drawafter.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QTest>

namespace {

// Each paint of the watched widgets, in order.
class PaintLog : public QObject
{
public:
    void watch(QWidget *widget, const QString &name)
    {
        widget->setProperty("logName", name);
        widget->installEventFilter(this);
    }
    QStringList entries;
    QList<bool> heldAtFirstPaint; // whether the held one could draw then
    QWidget *held = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        entries << watched->property("logName").toString();
        if (entries.constLast() == QLatin1String("first") && held)
            heldAtFirstPaint << held->updatesEnabled();
        return false;
    }
};

struct Pair
{
    QWidget window;
    QWidget *first = new QWidget(&window);
    QWidget *held = new QWidget(&window);
    Pair()
    {
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(held);
        window.resize(300, 200);
        window.show();
    }
};

} // namespace

class TestDrawAfter : public QObject
{
    Q_OBJECT

private slots:
    void heldDrawsOnATurnAfterTheFirst()
    {
        Pair pair;
        QVERIFY(QTest::qWaitForWindowExposed(&pair.window));
        PaintLog log;
        log.watch(pair.first, QStringLiteral("first"));
        log.watch(pair.held, QStringLiteral("held"));
        log.held = pair.held;

        DrawAfter::hold(pair.held, pair.first, 5000);
        pair.first->update();
        pair.held->update();
        QTRY_VERIFY(log.entries.contains(QStringLiteral("held")));
        // Both asked to draw at once, the held one drew in a pass of its own.
        QCOMPARE(log.entries.first(), QStringLiteral("first"));
        QVERIFY(!log.heldAtFirstPaint.isEmpty());
        QCOMPARE(log.heldAtFirstPaint.first(), false);
        QVERIFY(pair.held->updatesEnabled());
    }

    void heldNoLongerThanTheFirstAllows_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<int>("withinMs");
        QTest::newRow("not shown") << "hidden" << 5000 << 1000;
        QTest::newRow("none") << "none" << 5000 << 1000;
        QTest::newRow("gone before drawing") << "deleted" << 5000 << 1000;
        QTest::newRow("never drawing") << "idle" << 100 << 3000;
    }
    void heldNoLongerThanTheFirstAllows()
    {
        QFETCH(QString, first);
        QFETCH(int, limitMs);
        QFETCH(int, withinMs);
        Pair pair;
        QVERIFY(QTest::qWaitForWindowExposed(&pair.window));
        if (first == QLatin1String("hidden"))
            pair.first->hide();
        QElapsedTimer clock;
        clock.start();
        DrawAfter::hold(pair.held, first == QLatin1String("none") ? nullptr : pair.first, limitMs);
        QVERIFY(!pair.held->updatesEnabled());
        if (first == QLatin1String("deleted"))
            delete pair.first;
        QTRY_VERIFY_WITH_TIMEOUT(pair.held->updatesEnabled(), withinMs);
        if (first == QLatin1String("idle"))
            QVERIFY(clock.elapsed() >= limitMs);
    }

    void holdGoesWithTheHeldWidget()
    {
        Pair pair;
        auto *held = new QWidget(&pair.window);
        DrawAfter::hold(held, pair.first, 50);
        delete held;
        QTest::qWait(100); // the limit passing finds nothing to release
        QVERIFY(pair.first->isVisible());
    }
};

QUELMONT_TEST_MAIN(TestDrawAfter)
#include "TestDrawAfter.moc"
