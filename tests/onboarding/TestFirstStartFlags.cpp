/*
 * Checks the first-start flags against the QSettings store they are kept in. Each case writes or
 * reads keys directly through its own QSettings object and compares that with what FirstStartFlags
 * reports, so the key names and the organization and application names are pinned too. init()
 * empties the store before each case, because a key left by one would change the next.
 */
#include "onboarding/firststartflags.h"
#include "support/testmain.h"

#include <QSettings>
#include <QTest>

class TestFirstStartFlags : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void firstStartFollowsThePresenceOfTheKey();
    void quickStartAndPendingDemoData();
};

void TestFirstStartFlags::init()
{
    // Must name the same store as FirstStartFlags does; otherwise old keys would survive and
    // isFirstStart() would be false from the beginning.
    QSettings settings(QStringLiteral("Quelmont"), QStringLiteral("QuelmontOstrel"));
    settings.clear();
}

void TestFirstStartFlags::firstStartFollowsThePresenceOfTheKey()
{
    QVERIFY(FirstStartFlags::isFirstStart());
    FirstStartFlags::markFirstStartDone();
    QVERIFY(!FirstStartFlags::isFirstStart());
    {
        QSettings settings(QStringLiteral("Quelmont"), QStringLiteral("QuelmontOstrel"));
        QCOMPARE(settings.value(QStringLiteral("firstStartDone")), QVariant(true));
        // Only the key's presence counts: false is not a first start either.
        settings.setValue(QStringLiteral("firstStartDone"), false);
    }
    QVERIFY(!FirstStartFlags::isFirstStart());
}

void TestFirstStartFlags::quickStartAndPendingDemoData()
{
    QVERIFY(!FirstStartFlags::isQuickStartDone());
    {
        QSettings settings(QStringLiteral("Quelmont"), QStringLiteral("QuelmontOstrel"));
        settings.setValue(QStringLiteral("pendingDemoData"), true);
    }
    FirstStartFlags::markQuickStartDone();
    FirstStartFlags::removePendingDemoData();
    QSettings settings(QStringLiteral("Quelmont"), QStringLiteral("QuelmontOstrel"));
    QCOMPARE(settings.value(QStringLiteral("quickStartDone")), QVariant(true));
    QVERIFY(!settings.contains(QStringLiteral("pendingDemoData")));
    QVERIFY(FirstStartFlags::isQuickStartDone());
}

QUELMONT_TEST_GUILESS_MAIN(TestFirstStartFlags)
#include "TestFirstStartFlags.moc"
