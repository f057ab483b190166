// The help tour over a plain window: its steps and buttons, where the
// card goes, and the setting that remembers a finished tour.

#include "app/helpoverlay.h"
#include "support/testmain.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>

// Each test builds its own HelpOverlay on the window that init() has just made, so steps and the
// finished state never carry over between tests.
class TestHelpOverlay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void stepsAndButtons();
    void endingTheTourIsRemembered_data();
    void endingTheTourIsRemembered();
    void singleStepAndNoStep();
    void cardPosition_data();
    void cardPosition();
    void cardFollowsItsTarget();

private:
    // Matches the whole label and gives null when no button carries it. singleStepAndNoStep()
    // relies on that null to show that "Weiter →" is gone on a last step.
    QPushButton *button(HelpOverlay &overlay, const QString &text)
    {
        for (QPushButton *b : overlay.findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    // The label holds rich text, so the returned string includes the <b> tags and the step
    // counter.
    QString title(HelpOverlay &overlay)
    {
        return overlay.findChild<QLabel *>(QStringLiteral("helpOverlayTitle"))->text();
    }

    std::unique_ptr<QWidget> m_window;
    // Not owned: the targets are children of m_window and die with it.
    QList<QWidget *> m_targets;
};

void TestHelpOverlay::initTestCase()
{
    // A default-constructed QSettings finds its store by these two names, so names used just for
    // this test keep the remembered flag apart from other settings.
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
    QCoreApplication::setApplicationName(QStringLiteral("QuelmontHelpOverlayTest"));
}

void TestHelpOverlay::init()
{
    // Tests that end the tour leave this key set, and it outlives the process. Without the removal
    // shouldShow() would already be false at the start of stepsAndButtons().
    QSettings().remove(QStringLiteral("helpOverlayShown"));
    // Replacing the window deletes the previous one together with its targets, so the pointers in
    // m_targets dangle until the clear() below.
    m_window = std::make_unique<QWidget>();
    m_window->resize(900, 600);
    m_targets.clear();
    for (int i = 0; i < 3; ++i) {
        auto *target = new QWidget(m_window.get());
        // Gives left edges of 100, 300 and 500; the last target ends at 620, well inside the 900
        // wide window.
        target->setGeometry(100 + 200 * i, 100, 120, 40);
        m_targets << target;
    }
    // A child widget counts as visible only while its window is shown, so the isVisible() checks
    // on overlay and buttons depend on this.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestHelpOverlay::stepsAndButtons()
{
    QVERIFY(HelpOverlay::shouldShow());
    HelpOverlay overlay(m_window.get());
    overlay.addStep(nullptr, QStringLiteral("leer"), QString()); // left out
    for (int i = 0; i < 3; ++i)
        overlay.addStep(m_targets.at(i), QStringLiteral("Schritt %1").arg(i + 1), QStringLiteral("Text\nzwei"));
    QCOMPARE(overlay.stepCount(), 3);
    QVERIFY(!overlay.isVisible());
    overlay.start();
    QVERIFY(overlay.isVisible());
    QCOMPARE(title(overlay), QStringLiteral("<b>Schritt 1</b> (1/3)"));
    // On the first step the back button exists but is hidden, so the lookup still finds it.
    QVERIFY(!button(overlay, QStringLiteral("← Zurück"))->isVisible());
    QCOMPARE(overlay.findChild<QLabel *>(QStringLiteral("helpOverlayDesc"))->text(), QStringLiteral("Text\nzwei"));

    button(overlay, QStringLiteral("Weiter →"))->click();
    QCOMPARE(title(overlay), QStringLiteral("<b>Schritt 2</b> (2/3)"));
    QVERIFY(button(overlay, QStringLiteral("← Zurück"))->isVisible());
    button(overlay, QStringLiteral("← Zurück"))->click();
    QCOMPARE(overlay.currentStep(), 0);
    overlay.previousStep(); // on the first step nothing happens
    QCOMPARE(overlay.currentStep(), 0);
    // Two clicks lead from index 0 to index 2. currentStep() counts from zero, the title from one,
    // hence "(3/3)".
    button(overlay, QStringLiteral("Weiter →"))->click();
    button(overlay, QStringLiteral("Weiter →"))->click();
    QCOMPARE(title(overlay), QStringLiteral("<b>Schritt 3</b> (3/3)"));
    // Reaching the last step does not yet count as finishing; the flag changes only with the click
    // on "Fertig ✓".
    QVERIFY(HelpOverlay::shouldShow());
    button(overlay, QStringLiteral("Fertig ✓"))->click();
    QVERIFY(!overlay.isVisible());
    QVERIFY(!HelpOverlay::shouldShow());
}

void TestHelpOverlay::endingTheTourIsRemembered_data()
{
    QTest::addColumn<QString>("pressed");
    QTest::newRow("skip") << "Überspringen";
    QTest::newRow("close") << "×";
}

void TestHelpOverlay::endingTheTourIsRemembered()
{
    QFETCH(QString, pressed);
    HelpOverlay overlay(m_window.get());
    overlay.addStep(m_targets.at(0), QStringLiteral("A"), QStringLiteral("a"));
    // With a second step still ahead, the button pressed below ends the tour early rather than on
    // its last step.
    overlay.addStep(m_targets.at(1), QStringLiteral("B"), QStringLiteral("b"));
    overlay.start();
    // Escape does not end it; only the buttons do.
    QTest::keyClick(&overlay, Qt::Key_Escape);
    QVERIFY(overlay.isVisible());
    button(overlay, pressed)->click();
    QVERIFY(!overlay.isVisible());
    QCOMPARE(QSettings().value(QStringLiteral("helpOverlayShown")).toBool(), true);
}

void TestHelpOverlay::singleStepAndNoStep()
{
    HelpOverlay empty(m_window.get());
    empty.start();
    QVERIFY(!empty.isVisible());

    HelpOverlay overlay(m_window.get());
    overlay.addStep(m_targets.at(0), QStringLiteral("Nur"), QString());
    overlay.start();
    QCOMPARE(title(overlay), QStringLiteral("<b>Nur</b> (1/1)"));
    QVERIFY(button(overlay, QStringLiteral("Fertig ✓")));
    QVERIFY(!button(overlay, QStringLiteral("Weiter →")));
    // The overlay is a child, so its geometry is in window coordinates and must start at 0,0 like
    // rect().
    QCOMPARE(overlay.geometry(), m_window->rect());
    // Painted inside the window, so no compositor is needed for its shade;
    // it keeps covering the window when that grows.
    QVERIFY(!overlay.isWindow());
    m_window->resize(1000, 650);
    QCOMPARE(overlay.geometry(), m_window->rect());
    QCOMPARE(overlay.card()->width(), 360);
    QVERIFY(overlay.card()->height() >= 120);
}

void TestHelpOverlay::cardPosition_data()
{
    QTest::addColumn<QRect>("target");
    QTest::addColumn<QSize>("overlay");
    QTest::addColumn<int>("hint");
    QTest::addColumn<QPoint>("position");
    // The card is 360 wide. The target's centre is x = (300 + 499) / 2 = 399, so left is 399 - 180
    // = 219; its last row is 139, and a gap of 16 gives 155.
    QTest::newRow("below, centred") << QRect(300, 100, 200, 40) << QSize(1000, 700) << 130 << QPoint(219, 155);
    // Below, the card would span 655 to 785 and leave the 700 high overlay, so it goes above: 600
    // - 16 - 130 = 454.
    QTest::newRow("near the bottom: above") << QRect(300, 600, 200, 40) << QSize(1000, 700) << 130
                                            << QPoint(219, 454);
    QTest::newRow("fits neither: top") << QRect(300, 50, 200, 600) << QSize(1000, 700) << 130 << QPoint(219, 16);
    // Centring would give 939 - 180 = 759; the right margin limits it to 1000 - 360 - 16 = 624.
    QTest::newRow("right edge") << QRect(900, 100, 80, 40) << QSize(1000, 700) << 130 << QPoint(624, 155);
    // The right limit is 380 - 360 - 16 = 4, less than the left margin of 16, and the left margin
    // wins.
    QTest::newRow("narrow window") << QRect(10, 100, 80, 40) << QSize(380, 700) << 130 << QPoint(16, 155);
}

void TestHelpOverlay::cardPosition()
{
    QFETCH(QRect, target);
    QFETCH(QSize, overlay);
    QFETCH(int, hint);
    QTEST(HelpOverlay::cardPosition(target, overlay, hint), "position");
    // Not a plain minimum: a hint of 100 is raised to 140, yet 125 stays as it is.
    QCOMPARE(HelpOverlay::cardHeight(100), 140);
    QCOMPARE(HelpOverlay::cardHeight(125), 125);
}

void TestHelpOverlay::cardFollowsItsTarget()
{
    HelpOverlay overlay(m_window.get());
    overlay.addStep(m_targets.at(0), QStringLiteral("A"), QStringLiteral("a"));
    overlay.start();
    const QPoint before = overlay.card()->pos();
    m_targets.at(0)->move(500, 300);
    // Compared straight after move(), with no event loop in between, so the overlay has to react
    // while the target moves. The overlay fills the window, so the target's geometry can be used
    // unconverted.
    QCOMPARE(overlay.card()->pos(), HelpOverlay::cardPosition(QRect(500, 300, 120, 40), overlay.size(),
                                                               overlay.card()->sizeHint().height()));
    // Rules out a formula that gives the same place for both targets, which the comparison above
    // would not notice.
    QVERIFY(overlay.card()->pos() != before);
}

QUELMONT_TEST_MAIN(TestHelpOverlay)
#include "TestHelpOverlay.moc"
