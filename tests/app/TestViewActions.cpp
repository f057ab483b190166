// The view switches without the main window: the dark-mode tick, the zoom
// steps and their limits, on the entries and on the keys, and the panel
// switches.

#include "app/viewactions.h"
#include "support/testmain.h"
#include "ui/thememanager.h"
#include "ui/uiscalemanager.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

class TestViewActions : public QObject
{
    Q_OBJECT

private slots:
    void init() { UiScaleManager::instance()->resetZoom(); }
    void cleanup()
    {
        UiScaleManager::instance()->resetZoom();
        UiScaleManager::instance()->apply();
    }

    void darkModeTickFollowsTheTheme()
    {
        ThemeManager *theme = ThemeManager::instance();
        theme->setTheme(ThemeManager::Light);
        QMainWindow window;
        ViewActions view(window);
        QAction *entry = view.darkModeAction();
        QVERIFY(entry->isCheckable() && !entry->isChecked());
        entry->trigger();
        QVERIFY(theme->isDark() && entry->isChecked());
        // Switched elsewhere (the settings): the tick follows.
        theme->setTheme(ThemeManager::Light);
        QVERIFY(!entry->isChecked());
        QCOMPARE(entry->text(), QStringLiteral("Dunkler Modus"));
    }

    void zoomStopsAtItsLimits_data()
    {
        QTest::addColumn<bool>("in");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("message");
        QTest::newRow("in") << true << 150 << QStringLiteral("Maximale Ansicht (150 %) erreicht");
        QTest::newRow("out") << false << 75 << QStringLiteral("Minimale Ansicht (75 %) erreicht");
    }

    void zoomStopsAtItsLimits()
    {
        QFETCH(bool, in);
        QFETCH(int, limit);
        QFETCH(QString, message);
        QMainWindow window;
        ViewActions view(window);
        QAction *step = in ? view.zoomInAction() : view.zoomOutAction();
        // Only labels: the keys go through the program-wide filter.
        QVERIFY(step->shortcut().isEmpty());
        for (int i = 0; i < 10; ++i)
            step->trigger();
        QCOMPARE(UiScaleManager::instance()->scalePercent(), limit);
        QCOMPARE(window.statusBar()->currentMessage(), message);
        view.zoomResetAction()->trigger();
        QCOMPARE(UiScaleManager::instance()->scalePercent(), 100);
    }

    // The zoom keys work in any window of the program, not only this one.
    void zoomKeysReachEveryWindow()
    {
        QMainWindow window;
        ViewActions view(window);
        QLineEdit elsewhere;
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
        QTest::keyClick(&elsewhere, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(UiScaleManager::instance()->scalePercent(), 110);
        QTest::keyClick(&elsewhere, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(UiScaleManager::instance()->scalePercent(), 100);
        QVERIFY(elsewhere.text().isEmpty());
    }

    // The menu's switch and the command-bar button each keep their own
    // mark; both show and hide the same panel.
    void panelSwitchesKeepTheirOwnMarks()
    {
        QMainWindow window;
        ViewActions view(window);
        QWidget panel(&window);
        QPushButton button(QStringLiteral("Objekte"), &window);
        view.setPanel(ViewActions::Panel::Rooms, &panel);
        view.addPanelButton(ViewActions::Panel::Rooms, &button);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAction *entry = view.panelAction(ViewActions::Panel::Rooms);
        QVERIFY(entry->isChecked() && button.isChecked());

        button.click();
        QVERIFY(!panel.isVisible());
        QVERIFY(entry->isChecked());
        entry->trigger();
        QVERIFY(!panel.isVisible());
        entry->trigger();
        QVERIFY(panel.isVisible());
        QVERIFY(!button.isChecked());

        // A switch whose panel is gone does nothing.
        view.setPanel(ViewActions::Panel::Guests, nullptr);
        view.panelAction(ViewActions::Panel::Guests)->trigger();
        QVERIFY(panel.isVisible());
    }
};

QUELMONT_TEST_MAIN(TestViewActions)
#include "TestViewActions.moc"
