#include "support/testmain.h"
#include "ui/tabpage.h"

#include <QLabel>
#include <QTest>

class TestTabPage : public QObject
{
    Q_OBJECT

private slots:
    // Added as a tab, the page and what it holds keep their parents:
    // nothing is moved, so nothing is styled again.
    void staysWhereItWasMade()
    {
        QTabWidget tabs;
        tabs.addTab(new QWidget, QStringLiteral("Erste"));
        QWidget *page = TabPage::create(&tabs);
        QWidget *made = page->parentWidget();
        QVERIFY(made);
        auto *label = new QLabel(QStringLiteral("Inhalt"), page);
        QCOMPARE(tabs.insertTab(0, page, QStringLiteral("Zweite")), 0);
        QCOMPARE(page->parentWidget(), made);
        QCOMPARE(label->parentWidget(), page);
        QCOMPARE(tabs.widget(0), page);
        QCOMPARE(tabs.count(), 2);
    }
};

QUELMONT_TEST_MAIN(TestTabPage)
#include "TestTabPage.moc"
