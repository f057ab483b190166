/*
 * Checks how the WelcomeDialog lets the user choose between demo data and an empty start: its
 * first appearance, the selection by clicks on the cards, the results of its buttons and its
 * colours in both themes. Cards and indicators are looked up by object name, and the selected
 * state is read from their style sheets, as the user would see it. init() sets the light theme
 * before each test and data row, because the theme manager is one object shared by them all.
 */
#include "onboarding_ui/welcomedialog.h"
#include "support/testmain.h"

#include "ui/thememanager.h"
#include "support/testbuttons.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The mode is the last part of the object name. findChild() returns null for an unknown name and
// the callers use the result at once, so only "demo" and "empty" may be passed.
QFrame *card(WelcomeDialog &dialog, const QString &mode)
{
    return dialog.findChild<QFrame *>(QStringLiteral("optionCard_") + mode);
}

QLabel *indicator(WelcomeDialog &dialog, const QString &mode)
{
    return dialog.findChild<QLabel *>(QStringLiteral("indicator_") + mode);
}

// The card's description: the last label inside it.
QLabel *description(WelcomeDialog &dialog, const QString &mode)
{
    // findChildren() lists the labels in the order they were added, so the description has to
    // remain the last label of its card.
    return card(dialog, mode)->findChildren<QLabel *>().last();
}

using TestSupport::buttonWithText;

// Border and indicator must both show the selection; a card that changed only one of them counts
// as not selected. The "border-radius" in the searched text matters: the hover rule of an
// unselected card has the same blue border, but there a closing brace follows.
bool shownSelected(WelcomeDialog &dialog, const QString &mode)
{
    return card(dialog, mode)->styleSheet().contains(QStringLiteral("border: 2px solid #0078D4; border-radius"))
        && indicator(dialog, mode)->styleSheet().contains(QStringLiteral("background: #0078D4"));
}

} // namespace

class TestWelcomeDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void opensWithTwoUnselectedCards();
    void cardClicks_data();
    void cardClicks();
    void buttonsAndEscape_data();
    void buttonsAndEscape();
    void darkThemeColours();
};

void TestWelcomeDialog::init()
{
    ThemeManager::instance()->setTheme(ThemeManager::Light);
}

void TestWelcomeDialog::opensWithTwoUnselectedCards()
{
    WelcomeDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Willkommen bei Quelmont Ostrel"));
    // At least 520 x 420, more where the cards need it.
    QVERIFY(dialog.minimumWidth() >= 520 && dialog.minimumHeight() >= 420);
    // Before any click the dialog reports no demo data, so leaving the cards alone never creates
    // sample records.
    QVERIFY(!dialog.demoDataSelected());
    QVERIFY(dialog.findChild<QFrame *>("welcomeHeader")->styleSheet().contains("stop:0 #0078D4, stop:1 #106EBE"));

    // In the order of the labels, index 1 is the title and index 2 the description.
    const QList<QLabel *> demoTexts = card(dialog, "demo")->findChildren<QLabel *>();
    QCOMPARE(demoTexts.at(1)->text(), QStringLiteral("Mit Demo-Daten starten"));
    QVERIFY(demoTexts.at(2)->text().contains(QStringLiteral("• 5 Zimmer mit verschiedenen Kategorien\n• 8 Beispiel-Gäste")));
    QCOMPARE(card(dialog, "empty")->findChildren<QLabel *>().at(1)->text(), QStringLiteral("Leer starten"));
    QCOMPARE(card(dialog, "demo")->property("mode").toString(), QStringLiteral("demo"));
    QVERIFY(card(dialog, "empty")->styleSheet().startsWith("QFrame { background: #F8F9FA; border: 2px solid #E0E0E0;"));
    for (const char *mode : {"demo", "empty"}) {
        QVERIFY(!shownSelected(dialog, mode));
        QVERIFY(indicator(dialog, mode)->styleSheet().contains("background: white"));
    }
    QVERIFY(buttonWithText(dialog, "Starten")->isDefault());
    QVERIFY(buttonWithText(dialog, QStringLiteral("Überspringen")));

    // The help link is expected to be the last label of the whole dialog; a label added after it
    // would be picked up here instead.
    auto *help = dialog.findChildren<QLabel *>().last();
    QVERIFY(help->text().endsWith(QStringLiteral("/hilfe\">Hilfe &amp; Dokumentation</a>")));
    QVERIFY(help->openExternalLinks());
}

void TestWelcomeDialog::cardClicks_data()
{
    // Each click: "demo" or "empty", the part of the card ("frame" or
    // "text") and the button.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("selected"); // empty: none
    QTest::addColumn<bool>("demo");

    QTest::newRow("demo card") << QStringList{"demo frame left"} << "demo" << true;
    // The second click has to take the selection away from the first card, as the two choices
    // exclude each other.
    QTest::newRow("demo, then empty") << QStringList{"demo frame left", "empty frame left"} << "empty" << false;
    QTest::newRow("description text") << QStringList{"demo text left"} << "demo" << true;
    // The right button selects a card just as the left one does.
    QTest::newRow("right button") << QStringList{"demo frame right"} << "demo" << true;
    QTest::newRow("empty, then demo by its text") << QStringList{"empty frame left", "demo text left"} << "demo" << true;
}

void TestWelcomeDialog::cardClicks()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, selected);
    QFETCH(bool, demo);

    WelcomeDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (const QString &click : clicks) {
        // Splits an entry such as "demo text left" into card, part and button. All three words
        // must be there, because the parts are read by index.
        const QStringList parts = click.split(' ');
        QWidget *target = parts.at(1) == "frame" ? static_cast<QWidget *>(card(dialog, parts.at(0)))
                                                 : description(dialog, parts.at(0));
        const Qt::MouseButton mouse = parts.at(2) == "left" ? Qt::LeftButton : Qt::RightButton;
        // The point is measured from the corner of the target. For a description the press lands
        // on the label, and the card around it has to react all the same.
        QTest::mouseClick(target, mouse, Qt::NoModifier, QPoint(5, 5));
    }
    QCOMPARE(dialog.demoDataSelected(), demo);
    // Looks at both cards, so a card that wrongly stays marked is found too.
    for (const char *mode : {"demo", "empty"})
        QCOMPARE(shownSelected(dialog, mode), selected == QLatin1String(mode));
}

void TestWelcomeDialog::buttonsAndEscape_data()
{
    QTest::addColumn<bool>("clickDemoFirst");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("demo");

    // Starting without choosing a card is allowed and means an empty start.
    QTest::newRow("Starten without a card") << false << "Starten" << int(QDialog::Accepted) << false;
    QTest::newRow("Starten with demo") << true << "Starten" << int(QDialog::Accepted) << true;
    // Skip clears a choice already made, so even a caller that looked at it would load no demo
    // data.
    QTest::newRow("Überspringen drops the choice") << true << "Überspringen" << int(QDialog::Rejected) << false;
    // Rejected: the caller does not use the choice that stays behind.
    QTest::newRow("Escape") << true << "Escape" << int(QDialog::Rejected) << true;
}

void TestWelcomeDialog::buttonsAndEscape()
{
    QFETCH(bool, clickDemoFirst);
    QFETCH(QString, action);
    QFETCH(int, result);
    QFETCH(bool, demo);

    WelcomeDialog dialog;
    // Queued before exec() blocks, and run by the dialog's own event loop. Each of the three
    // actions closes the dialog, which lets exec() return.
    QTimer::singleShot(0, &dialog, [&] {
        if (clickDemoFirst)
            QTest::mouseClick(card(dialog, "demo"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        if (action == "Escape")
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            buttonWithText(dialog, action)->click();
    });
    QCOMPARE(dialog.exec(), result);
    QCOMPARE(dialog.demoDataSelected(), demo);
}

void TestWelcomeDialog::darkThemeColours()
{
    // Set before the dialog is built, so its first style sheets already use the dark colours. The
    // next init() puts the light theme back.
    ThemeManager::instance()->setTheme(ThemeManager::Dark);
    WelcomeDialog dialog;
    QVERIFY(dialog.findChild<QFrame *>("welcomeHeader")->styleSheet().contains("stop:0 #2B579A, stop:1 #4A90D9"));
    QVERIFY(card(dialog, "demo")->styleSheet().startsWith(
        "QFrame { background: #2D2D2D; border: 2px solid #404040; border-radius: 8px; }"
        "QFrame:hover { background: #3A3A3A; border: 2px solid #0078D4; }"));
    QVERIFY(description(dialog, "demo")->styleSheet().startsWith("color: #AAAAAA;"));
    // The dialog is never shown in this test; the click is delivered to the card directly.
    QTest::mouseClick(card(dialog, "empty"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Selection changes only the border here: the card keeps its dark background and takes the
    // same blue as in the light theme.
    QVERIFY(card(dialog, "empty")->styleSheet().startsWith("QFrame { background: #2D2D2D; border: 2px solid #0078D4;"));
}

QUELMONT_TEST_MAIN(TestWelcomeDialog)
#include "TestWelcomeDialog.moc"
