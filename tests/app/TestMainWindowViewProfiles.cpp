// Saved calendar views and the printed plan from the main window: the
// profile combo of the command bar, the "Profile..." dialog, the view the
// window starts with, the last state, and "Kalender drucken...".

#include "app/mainwindow.h"
#include "app/viewprofileactions.h"
#include "calendar_ui/calendarview.h"
#include "calendar_ui/viewprofile.h"
#include "calendar_ui/viewprofiledialog.h"
#include "support/testmain.h"

#include "../booking_ui/promptrecorder.h"
#include "menulookup.h"
#include "savedviews.h"
#include "support/testbuttons.h"
#include "support/testappdata.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using TestSupport::appDataDir;

using TestSupport::buttonWithText;

// Leave the date as {} for a view that is listed but carries no date; the tests below use this to
// show that choosing such a view applies nothing.
ViewProfile profile(int id, const QString &name, int zoom, const QDate &date, bool isDefault = false)
{
    return SavedViews::view(id, name, zoom, date, isDefault);
}

// The profiles file the window finds when it starts.
void writeProfiles(const QList<ViewProfile> &profiles)
{
    // QFile::open() creates the file but no missing directories, so the path has to exist first.
    QDir().mkpath(appDataDir());
    QFile file(appDataDir() + QStringLiteral("/view_profiles.json"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(SavedViews::fileContent(profiles));
}

QStringList comboTexts(QComboBox *combo)
{
    return SavedViews::entryTexts(*combo);
}

// Recognised by its tooltip among all combos of the window. If that text changes in the window,
// this returns null and the tests here lose their combo.
QComboBox *profileCombo(MainWindow &window)
{
    for (QComboBox *combo : window.findChildren<QComboBox *>()) {
        if (combo->toolTip() == QStringLiteral("Gespeicherte Kalender-Ansicht laden"))
            return combo;
    }
    return nullptr;
}

} // namespace

// Each test prepares the profiles file and the settings first and builds the window afterwards,
// because the window reads them while starting. The start-up view is applied with a delay once
// events are processed, so tests either wait 700 ms or poll before they look at the calendar.
class TestMainWindowViewProfiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode moves the QStandardPaths locations to test directories. The two names decide
        // which store a QSettings without arguments opens, so they must be set before init() uses
        // one.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
        QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
    }

    void init()
    {
        // A profiles file or last view id left by an earlier test would change what the next
        // window starts with. Both the default store and the one named explicitly are emptied.
        TestSupport::clearAppData();
        QSettings().clear();
        QSettings(QStringLiteral("Quelmont"), QStringLiteral("QuelmontQt")).clear();
    }

    void firstStartListsTheBuiltInViews()
    {
        MainWindow window;
        QComboBox *combo = profileCombo(window);
        QVERIFY(combo);
        QCOMPARE(comboTexts(combo), QStringList({"Standard", "Detailansicht", "Übersicht"}));
        // The item data holds the view's id, not its row: row 2 carries id 3.
        QCOMPARE(combo->itemData(2).toInt(), 3);
        QVERIFY(QFile::exists(appDataDir() + QStringLiteral("/view_profiles.json")));
        // The built-ins carry no date: starting with them changes nothing.
        auto *calendar = window.findChild<CalendarView *>();
        // Without this wait the two checks below would pass merely because the delayed start-up
        // view had not had its turn yet.
        QTest::qWait(700);
        QCOMPARE(calendar->currentProfileId(), -1);
        QCOMPARE(calendar->zoomLevel(), 0);
    }

    void choosingAnEntryAppliesIt()
    {
        // The ids differ from the rows on purpose: row 1 has id 4 and row 2 has id 7, so code that
        // confuses row and id fails the checks below.
        writeProfiles({profile(1, "Standard", 0, {}), profile(4, "Woche", 3, QDate(2026, 5, 4)),
                       profile(7, "Jahr", -4, QDate(2026, 1, 10))});
        MainWindow window;
        window.show();
        QTest::qWait(700); // past the start-up view, which applies nothing here
        auto *calendar = window.findChild<CalendarView *>();
        QComboBox *combo = profileCombo(window);
        // Neither the calendar nor the settings name a view: the first is
        // shown, not applied.
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(calendar->currentProfileId(), -1);

        // Changing the index from code is enough to apply the view: id 4 and zoom 3 reach the
        // calendar and the id is stored at once.
        combo->setCurrentIndex(1);
        QCOMPARE(calendar->currentProfileId(), 4);
        QCOMPARE(calendar->zoomLevel(), 3);
        QCOMPARE(QSettings().value("calendar/lastProfileId").toInt(), 4);
        combo->setCurrentIndex(2);
        QCOMPARE(calendar->currentProfileId(), 7);
        QCOMPARE(calendar->zoomLevel(), -4);
        // A view without a date is chosen but changes nothing.
        combo->setCurrentIndex(0);
        // The dateless entry in row 0 has id 1, yet the calendar stays at the 7 chosen just
        // before.
        QCOMPARE(calendar->currentProfileId(), 7);
    }

    void theWindowStartsWithTheLastOrTheDefaultView_data()
    {
        // lastId is the id stored before the start, with -1 for none stored; applied is the id the
        // calendar must end up with.
        QTest::addColumn<int>("lastId");
        QTest::addColumn<int>("applied");
        QTest::newRow("last applied") << 7 << 7;
        // No view in the file has id 99, so the stored id is dropped in favour of the view flagged
        // as default, id 4.
        QTest::newRow("last gone: the default") << 99 << 4;
        QTest::newRow("none: the default") << -1 << 4;
    }

    void theWindowStartsWithTheLastOrTheDefaultView()
    {
        QFETCH(int, lastId);
        QFETCH(int, applied);
        writeProfiles({profile(1, "Standard", 0, {}), profile(4, "Woche", 3, QDate(2026, 5, 4), true),
                       profile(7, "Jahr", -4, QDate(2026, 1, 10))});
        if (lastId != -1)
            QSettings().setValue("calendar/lastProfileId", lastId);
        MainWindow window;
        auto *calendar = window.findChild<CalendarView *>();
        QComboBox *combo = profileCombo(window);
        if (lastId == 7)
            QCOMPARE(combo->currentData().toInt(), 7); // marked before anything is applied
        // Nothing has processed events since the constructor, so the view is still pending. The
        // polling check that follows runs the event loop for up to 3 seconds until it arrives.
        QCOMPARE(calendar->currentProfileId(), -1);
        QTRY_COMPARE_WITH_TIMEOUT(calendar->currentProfileId(), applied, 3000);
    }

    void theProfileDialogAppliesAndRefillsTheCombo()
    {
        writeProfiles({profile(1, "Standard", 0, {}, true), profile(2, "Woche", 2, QDate(2026, 5, 4))});
        MainWindow window;
        window.show();
        QTest::qWait(700);
        auto *calendar = window.findChild<CalendarView *>();
        QComboBox *combo = profileCombo(window);

        QTest::mouseClick(buttonWithText(window, "Profile..."), Qt::LeftButton);
        // The dialog is found as a child of the window. The QPointer turns null when the dialog is
        // deleted, which the checks below rely on.
        QPointer<ViewProfileDialog> dialog = window.findChild<ViewProfileDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());

        // A view made in the dialog reaches the combo only once one is applied.
        QTest::mouseClick(buttonWithText(*dialog, "Neu"), Qt::LeftButton);
        dialog->findChild<QLineEdit *>()->setText(QStringLiteral("Sommer"));
        QTest::mouseClick(buttonWithText(*dialog, "Speichern"), Qt::LeftButton);
        QCOMPARE(comboTexts(combo), QStringList({"Standard", "Woche"}));

        // The new view is listed after the two from the file, so it sits in row 2, and it gets id
        // 3 after the ids 1 and 2.
        dialog->findChild<QListWidget *>()->setCurrentRow(2);
        QTest::mouseClick(buttonWithText(*dialog, "Anwenden"), Qt::LeftButton);
        QCOMPARE(calendar->currentProfileId(), 3);
        QCOMPARE(comboTexts(combo), QStringList({"Standard", "Woche", "Sommer"}));
        QCOMPARE(combo->currentData().toInt(), 3);
        // This wait also matters for the second round: findChild() below could otherwise return
        // the old dialog.
        QTRY_VERIFY(dialog.isNull()); // deleted once closed

        // Closing another one applies nothing.
        QTest::mouseClick(buttonWithText(window, "Profile..."), Qt::LeftButton);
        dialog = window.findChild<ViewProfileDialog *>();
        // Row 1 is "Woche" with id 2, different from the applied id 3, so an unwanted apply on
        // closing would show.
        dialog->findChild<QListWidget *>()->setCurrentRow(1);
        QTest::mouseClick(buttonWithText(*dialog, "Schließen"), Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(calendar->currentProfileId(), 3);
    }

    void theCurrentViewIsKeptAsLastState()
    {
        // Neither a stored id nor a default flag exists here, and still the single view, which has
        // a date, is applied at the start.
        writeProfiles({profile(2, "Woche", 2, QDate(2026, 5, 4))});
        MainWindow window;
        window.show();
        QTest::qWait(700);
        auto *calendar = window.findChild<CalendarView *>();
        QCOMPARE(calendar->currentProfileId(), 2);
        calendar->setZoomLevel(-1);
        // The slot is called by its name as a string, so renaming it still compiles and shows up
        // only here, when invokeMethod() returns false.
        QVERIFY(QMetaObject::invokeMethod(window.findChild<ViewProfileActions *>(), "saveCurrentViewProfile"));
        QSettings settings;
        // This key is separate from "calendar/lastProfileId", which choosing a view in the combo
        // writes.
        QCOMPARE(settings.value("viewProfile/lastProfileId").toInt(), 2);
        const QVariantMap state = settings.value("viewProfile/lastState").toMap();
        QCOMPARE(state.value("id").toInt(), 2);
        // The state keeps the zoom on screen, -1, and not the 2 saved in the view, while the id
        // still names view 2.
        QCOMPARE(state.value("zoomLevel").toInt(), -1);
        QVERIFY(QDate::fromString(state.value("visibleDate").toString(), Qt::ISODate).isValid());
    }

    void printMenuEntryWritesThePlan()
    {
        MainWindow window;
        window.show();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("kalender.pdf"));
        // trigger() runs the connected code directly, so both answers must be attached before it.
        // The lambda holds the path by reference, so the variable has to outlive the call.
        PromptAnswers::attach(&window)->saveFile = [&file](QWidget *, const QString &, const QString &,
                                                           const QString &) {
            return file;
        };
        PromptAnswers::attach(&window)->print = [](QPrinter &, QWidget *) { return true; };
        PromptRecorder prompts(&window);

        QAction *print = menuEntry(window, "Listen", "Kalender drucken...");
        QVERIFY(print);
        print->trigger();

        // Comparing the whole list also proves that no other prompt, such as an error, came up.
        QCOMPARE(prompts.titles(), QStringList("PDF erstellt"));
        QFile pdf(file);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // Every PDF starts with these five bytes, so an empty file or one of another format fails.
        QVERIFY(pdf.read(5) == "%PDF-");
    }
};

QUELMONT_TEST_MAIN(TestMainWindowViewProfiles)
#include "TestMainWindowViewProfiles.moc"
