// Saved calendar views on a calendar without the main window: choosing a
// view shows it, the last state keeps what the calendar shows, the combo
// follows the saved list, the start view, and the combo's widths under zoom.

#include "app/viewprofileactions.h"
#include "calendar_ui/calendarview.h"
#include "calendar_ui/viewprofiledialog.h"
#include "calendar_ui/viewprofilemanager.h"
#include "model/datastore.h"
#include "savedviews.h"
#include "support/testfiles.h"
#include "support/testmain.h"
#include "ui/uiscalemanager.h"

#include <QComboBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A calendar on an empty house, with the saved views written to a file of
// its own before the handler reads them.
struct ViewProfileScene {
    explicit ViewProfileScene(const QList<ViewProfile> &views)
    {
        TestSupport::writeFile(file(), SavedViews::fileContent(views));
        actions = std::make_unique<ViewProfileActions>(calendar, file(), &window);
    }
    QString file() const { return dir.filePath(QStringLiteral("view_profiles.json")); }

    QTemporaryDir dir;
    DataStore model;
    QWidget window;
    CalendarView calendar{&model, &window};
    std::unique_ptr<ViewProfileActions> actions;
};

QList<ViewProfile> threeViews(int defaultId = 4)
{
    return {SavedViews::view(1, "Standard", 0, {}, defaultId == 1),
            SavedViews::view(4, "Woche", 3, QDate(2026, 5, 4), defaultId == 4),
            SavedViews::view(7, "Jahr", -4, QDate(2026, 1, 10), defaultId == 7)};
}

} // namespace

class TestViewProfileActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        QSettings().clear();
        UiScaleManager::instance()->resetZoom();
    }
    void cleanup()
    {
        UiScaleManager::instance()->resetZoom();
        UiScaleManager::instance()->apply();
    }

    // The last state is what the calendar shows, under the view it last
    // applied, whatever the combo points at since.
    void aChosenViewIsShownAndKeptAsLastState()
    {
        ViewProfileScene scene(threeViews());
        QComboBox *combo = scene.actions->profileCombo();
        QCOMPARE(combo->currentIndex(), 0); // shown, not applied
        QCOMPARE(scene.calendar.currentProfileId(), -1);

        combo->setCurrentIndex(1);
        QCOMPARE(scene.calendar.currentProfileId(), 4);
        QCOMPARE(scene.calendar.zoomLevel(), 3);
        QCOMPARE(QSettings().value("calendar/lastProfileId").toInt(), 4);

        scene.calendar.setZoomLevel(-1);
        combo->setCurrentIndex(0); // no day: changes nothing
        QCOMPARE(scene.calendar.currentProfileId(), 4);
        scene.actions->saveCurrentViewProfile();
        const ViewProfile last = scene.actions->profiles().loadLastState();
        QCOMPARE(QSettings().value("viewProfile/lastProfileId").toInt(), 4);
        QCOMPARE(last.id, 4);
        QCOMPARE(last.zoomLevel, -1);

        // Chosen again, the view comes back as it was saved, not as left.
        combo->setCurrentIndex(2);
        QCOMPARE(scene.calendar.zoomLevel(), -4);
        combo->setCurrentIndex(1);
        QCOMPARE(scene.calendar.currentProfileId(), 4);
        QCOMPARE(scene.calendar.zoomLevel(), 3);
    }

    // A view saved in the dialog reaches the combo once one is applied
    // there; refilling applies nothing by itself.
    void theComboFollowsTheSavedList()
    {
        ViewProfileScene scene(threeViews());
        QComboBox *combo = scene.actions->profileCombo();
        QCOMPARE(SavedViews::entryTexts(*combo), QStringList({"Standard", "Woche", "Jahr"}));
        QCOMPARE(combo->itemData(2).toInt(), 7);

        scene.actions->profilesButton()->click();
        auto *dialog = scene.window.findChild<ViewProfileDialog *>();
        QVERIFY(dialog);
        const int added = scene.actions->profiles().addProfile(SavedViews::view(0, "Sommer", 2, QDate(2026, 7, 1)));
        QCOMPARE(SavedViews::entryTexts(*combo), QStringList({"Standard", "Woche", "Jahr"}));

        scene.actions->profiles().deleteProfile(1);
        emit dialog->profileApplied(added);
        QCOMPARE(SavedViews::entryTexts(*combo), QStringList({"Woche", "Jahr", "Sommer"}));
        QCOMPARE(combo->currentData().toInt(), added);
        QCOMPARE(scene.calendar.currentProfileId(), added);
        QCOMPARE(scene.calendar.zoomLevel(), 2);

        // An id the list no longer holds applies and refills nothing.
        scene.actions->profiles().deleteProfile(7);
        emit dialog->profileApplied(7);
        QCOMPARE(SavedViews::entryTexts(*combo), QStringList({"Woche", "Jahr", "Sommer"}));
        QCOMPARE(scene.calendar.currentProfileId(), added);
        delete dialog;
    }

    void theStartViewIsTheLastElseTheDefault_data()
    {
        QTest::addColumn<int>("lastId");
        QTest::addColumn<int>("defaultId");
        QTest::addColumn<int>("applied");
        QTest::newRow("last applied") << 7 << 4 << 7;
        QTest::newRow("last gone: the default") << 99 << 4 << 4;
        QTest::newRow("none: the default") << -1 << 4 << 4;
        QTest::newRow("none: the one marked default") << -1 << 7 << 7;
    }

    void theStartViewIsTheLastElseTheDefault()
    {
        QFETCH(int, lastId);
        QFETCH(int, defaultId);
        QFETCH(int, applied);
        if (lastId != -1)
            QSettings().setValue("calendar/lastProfileId", lastId);
        ViewProfileScene scene(threeViews(defaultId));
        // The combo marks the last view before anything is applied.
        const int marked = scene.actions->profileCombo()->currentData().toInt();
        QCOMPARE(marked, lastId == 7 ? 7 : 1);
        QCOMPARE(scene.calendar.currentProfileId(), -1);

        scene.actions->applyStartViewProfile();
        QCOMPARE(scene.calendar.currentProfileId(), applied);
    }

    void theComboWidthsFollowTheZoom()
    {
        ViewProfileScene scene(threeViews());
        QComboBox *combo = scene.actions->profileCombo();
        QCOMPARE(combo->minimumWidth(), 120);
        QCOMPARE(combo->maximumWidth(), 180);
        UiScaleManager *scale = UiScaleManager::instance();
        QVERIFY(scale->zoomIn());
        scale->apply();
        QVERIFY(scale->scaled(120) > 120);
        QCOMPARE(combo->minimumWidth(), scale->scaled(120));
        QCOMPARE(combo->maximumWidth(), scale->scaled(180));
    }
};

QUELMONT_TEST_MAIN(TestViewProfileActions)
#include "TestViewProfileActions.moc"
