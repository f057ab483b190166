#include "support/testmain.h"
#include "ui/lazypage.h"

#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A tab widget of a plain first page and two pages made on demand, which
// count how often they are made.
struct Pages {
    QTabWidget tabs;
    LazyPage *second = nullptr;
    LazyPage *third = nullptr;
    int built[2] = {0, 0};

    Pages()
    {
        tabs.resize(400, 300);
        tabs.addTab(new QLabel(QStringLiteral("Erste")), QStringLiteral("Erste"));
        second = add(0);
        third = add(1);
    }

    LazyPage *add(int which)
    {
        LazyPage *page = LazyPage::create(&tabs, [this, which](QWidget *parent) {
            ++built[which];
            auto *content = new QWidget(parent);
            auto *layout = new QVBoxLayout(content);
            layout->addWidget(new QLabel(QStringLiteral("Inhalt %1").arg(which), content));
            return content;
        });
        tabs.addTab(page, QStringLiteral("Seite %1").arg(which));
        return page;
    }
};

} // namespace

class TestLazyPage : public QObject
{
    Q_OBJECT

private slots:
    void madeOnceWhenTurnedTo_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("window hidden") << false;
        QTest::newRow("window shown") << true;
    }

    void madeOnceWhenTurnedTo()
    {
        QFETCH(bool, shown);
        Pages pages;
        if (shown) {
            pages.tabs.show();
            QVERIFY(QTest::qWaitForWindowExposed(&pages.tabs));
        }
        QCOMPARE(pages.built[0], 0);
        QCOMPARE(pages.built[1], 0);
        QVERIFY(!pages.second->isBuilt());
        QVERIFY(pages.second->findChildren<QLabel *>().isEmpty());

        pages.tabs.setCurrentWidget(pages.second);
        QCOMPARE(pages.built[0], 1);
        QCOMPARE(pages.built[1], 0); // the page not turned to stays unmade
        QVERIFY(pages.second->isBuilt());
        QWidget *content = pages.second->content();
        QCOMPARE(content->findChild<QLabel *>()->text(), QStringLiteral("Inhalt 0"));
        if (shown) {
            // Shown and laid out at once, not only once the loop turns.
            QVERIFY(content->isVisible());
            QCOMPARE(content->geometry(), pages.second->rect());
        }

        pages.tabs.setCurrentIndex(0);
        pages.tabs.setCurrentWidget(pages.second);
        QCOMPARE(pages.built[0], 1);
        QCOMPARE(pages.second->content(), content);
    }

    void contentAsked()
    {
        // What reads a page before it is shown gets its widgets all the same.
        Pages pages;
        QVERIFY(pages.third->content());
        QCOMPARE(pages.built[1], 1);
        QCOMPARE(pages.tabs.currentIndex(), 0);
        pages.tabs.setCurrentWidget(pages.third);
        QCOMPARE(pages.built[1], 1);
    }
};

QUELMONT_TEST_MAIN(TestLazyPage)
#include "TestLazyPage.moc"
