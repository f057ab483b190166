// The pointer coming and going repaints only what shows it: a button, a
// field; not a whole splitter or table, whose handles and items follow the
// pointer themselves.

#include "support/testmain.h"

#include "ui/thememanager.h"

#include <QHBoxLayout>
#include <QHoverEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>

#include <functional>

namespace {

// Paints of one widget, itself only.
class PaintCount : public QObject
{
public:
    // Counting starts here, so paints from before the counter was made are left out.
    explicit PaintCount(QWidget *widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    int count() const { return m_count; }

protected:
    // Children receive their own paint events, so a handle or an item view's viewport repainting
    // does not count for the splitter or table around it. Returning false passes the event on, and
    // the widget paints as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    QWidget *m_widget;
    int m_count = 0;
};

} // namespace

using WidgetPick = std::function<QWidget *(QWidget *window)>;
// Allows a function as the type of a test data column.
Q_DECLARE_METATYPE(WidgetPick)

class TestNeedlessRepaints : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        ThemeManager::instance()->applyStyleSheet();
    }

    // The rows hold functions instead of widgets because the window is built anew for each row,
    // after this data was made.
    void comingAndGoing_data()
    {
        QTest::addColumn<WidgetPick>("pick");
        QTest::addColumn<bool>("repainted");
        QTest::newRow("splitter") << WidgetPick([](QWidget *w) { return w->findChild<QSplitter *>(); }) << false;
        QTest::newRow("table") << WidgetPick([](QWidget *w) { return w->findChild<QTableWidget *>(); }) << false;
        // Their own hover look stays.
        QTest::newRow("button") << WidgetPick([](QWidget *w) { return w->findChild<QPushButton *>(); }) << true;
        QTest::newRow("field") << WidgetPick([](QWidget *w) { return w->findChild<QLineEdit *>(); }) << true;
    }

    void comingAndGoing()
    {
        QFETCH(WidgetPick, pick);
        QFETCH(bool, repainted);
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *splitter = new QSplitter(&window);
        auto *table = new QTableWidget(4, 3, splitter);
        splitter->addWidget(table);
        splitter->addWidget(new QLineEdit(splitter));
        layout->addWidget(splitter);
        layout->addWidget(new QPushButton(QStringLiteral("Speichern"), &window));
        window.resize(600, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Lets the paints that follow the first showing run out before counting starts.
        QTest::qWait(50);

        QWidget *widget = pick(&window);
        QVERIFY(widget);
        // Without this attribute Qt sends a widget no hover events of its own, and "not repainted"
        // would prove nothing about the rows that expect it.
        QVERIFY(widget->testAttribute(Qt::WA_Hover));
        const PaintCount paints(widget);
        for (const QEvent::Type type : {QEvent::HoverEnter, QEvent::HoverLeave}) {
            QHoverEvent hover(type, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), QPointF(-1, -1));
            // Sent straight to the widget, so the test does not depend on where the real pointer
            // is.
            QApplication::sendEvent(widget, &hover);
            // update() only schedules a paint; the loop has to run for it to arrive and be
            // counted.
            QTest::qWait(30);
        }
        // Only whether it painted matters: Qt may merge several updates into one paint, so an
        // exact number would not be stable.
        QCOMPARE(paints.count() > 0, repainted);
    }
};

QUELMONT_TEST_MAIN(TestNeedlessRepaints)
#include "TestNeedlessRepaints.moc"
