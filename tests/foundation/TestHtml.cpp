/*
 * Runs one table of inputs through both escape and escapeLines, so a row shows where the two must
 * agree and where they part.
 */
#include "foundation/html.h"
#include "support/testmain.h"

#include <QTest>

// The one HTML escaping.
class TestHtml : public QObject
{
    Q_OBJECT

private slots:
    void escape_data();
    void escape();
};

void TestHtml::escape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::addColumn<QString>("lines");
    QTest::newRow("markup") << "<img src=x>" << "&lt;img src=x&gt;" << "&lt;img src=x&gt;";
    // The input already holds an entity, so its ampersand is escaped like any other. Replacing
    // ampersands last would spoil the entities just made.
    QTest::newRow("ampersand first") << "&lt; & \"q\"" << "&amp;lt; &amp; &quot;q&quot;" << "&amp;lt; &amp; &quot;q&quot;";
    QTest::newRow("apostrophe stays") << "O'Neill" << "O'Neill" << "O'Neill";
    // escapeLines takes \r\n as one line end: three breaks, not four.
    QTest::newRow("line ends of every kind") << "a\nb\r\nc\rd" << "a\nb\r\nc\rd" << "a<br>b<br>c<br>d";
}

void TestHtml::escape()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QFETCH(QString, lines);
    QCOMPARE(Html::escape(text), escaped);
    QCOMPARE(Html::escapeLines(text), lines);
}

QUELMONT_TEST_APPLESS_MAIN(TestHtml)
#include "TestHtml.moc"
