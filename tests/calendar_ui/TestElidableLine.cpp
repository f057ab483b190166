#include "calendar_ui/elidableline.h"
#include "support/testmain.h"

#include <QFontMetrics>
#include <QTest>

// A bar's line is shortened from one measuring, at every width, exactly as
// QFontMetrics shortens it: the two never show different texts.
class TestElidableLine : public QObject
{
    Q_OBJECT

private slots:
    void asFontMetricsAtEveryWidth_data();
    void asFontMetricsAtEveryWidth();
};

void TestElidableLine::asFontMetricsAtEveryWidth_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("bold");
    QTest::newRow("name") << QStringLiteral("Schneider, Susanne") << 9 << false;
    QTest::newRow("umlauts, bold") << QStringLiteral("Böhme-Größer, Jürgen") << 10 << true;
    QTest::newRow("persons and times")
        << QStringLiteral("2+1 Pers. · An: 13:13 / Ab: 08:44") << 7 << false;
    QTest::newRow("combining marks") << QStringLiteral("Zoe\u0308 Mu\u0308ller-Ba\u0301ez") << 9 << false;
    QTest::newRow("outside the plane") << QStringLiteral("Gruppe \U0001F600 Sommerfest 2026") << 9 << false;
    QTest::newRow("right to left") << QStringLiteral("Cohen, \u05D3\u05D5\u05D3 (Gruppe)") << 9 << false;
    QTest::newRow("one letter") << QStringLiteral("X") << 9 << false;
    QTest::newRow("blanks inside") << QStringLiteral("Zimmer  101   Nord") << 8 << false;
    QTest::newRow("empty") << QString() << 9 << false;
}

void TestElidableLine::asFontMetricsAtEveryWidth()
{
    QFETCH(QString, line);
    QFETCH(int, pointSize);
    QFETCH(bool, bold);
    QFont font;
    font.setPointSize(pointSize);
    font.setBold(bold);
    const QFontMetrics metrics(font);
    const ElidableLine measured(line, font);
    const int full = metrics.horizontalAdvance(line);
    for (int width = -2; width <= full + 4; ++width)
        QCOMPARE(measured.elided(width), metrics.elidedText(line, Qt::ElideRight, width));
}

QUELMONT_TEST_MAIN(TestElidableLine)
#include "TestElidableLine.moc"
