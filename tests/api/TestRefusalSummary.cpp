#include "api/refusalsummary.h"
#include "support/testmain.h"

#include <QTest>

class TestRefusalSummary : public QObject
{
    Q_OBJECT

private slots:
    void oneLinePerPeerPerInterval()
    {
        RefusalSummary summary;
        int leftOut = -1;
        QVERIFY(summary.admit("127.0.0.1", 10000, &leftOut));
        QCOMPARE(leftOut, 0);
        for (qint64 t = 10001; t < 11000; t += 100)
            QVERIFY(!summary.admit("127.0.0.1", t, &leftOut));
        // Another peer is not held back by the first one's flood.
        QVERIFY(summary.admit("10.0.0.7", 10500, &leftOut));
        QCOMPARE(leftOut, 0);
        QVERIFY(summary.admit("127.0.0.1", 11000, &leftOut));
        QCOMPARE(leftOut, 10);
        QVERIFY(summary.admit("127.0.0.1", 12000, &leftOut));
        QCOMPARE(leftOut, 0);
    }

    void manyPeersStayBounded()
    {
        RefusalSummary summary;
        for (int i = 0; i < RefusalSummary::maxPeers * 2; ++i)
            QVERIFY(summary.admit(QString::number(i), 5000, nullptr));
        // Still counts for a peer it keeps.
        QVERIFY(summary.admit("x", 5000, nullptr));
        QVERIFY(!summary.admit("x", 5001, nullptr));
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestRefusalSummary)
#include "TestRefusalSummary.moc"
