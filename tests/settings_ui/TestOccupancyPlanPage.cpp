/*
 * Checks a settings page: its tabs, what its controls show for a stored group, which keys and
 * values it hands back after a user's action, and how a colour is chosen in a dialog. PlanPage
 * gives a test its own store and a loaded, visible page, so nothing carries over from one data row
 * to the next. Rows flow from a _data slot through QFETCH into the test slot of the same name.
 * Edits are read with takeEdits(); the tests do not look for them in the store.
 */
#include "controls.h"
#include "support/testmain.h"

#include "../masterdata_ui/dialogtesting.h"

#include "model/datastore.h"
#include "settings_ui/colorswatchbutton.h"
#include "settings_ui/occupancyplanpage.h"

#include <QColorDialog>
#include <QRadioButton>
#include <QTabWidget>
#include <QWheelEvent>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The store is declared before the page and so is destroyed after it, which matters because the
// page is built on a pointer to that store.
struct PlanPage {
    explicit PlanPage(const QVariantMap &stored = {})
    {
        // The group must be in the store before load() fills the controls from it. Without an
        // argument the group is empty and the page shows its defaults.
        store.setSettings(ModelData::OccupancySettings, stored);
        page = std::make_unique<OccupancyPlanPage>(&store);
        page->load();
        page->show();
    }
    template<typename T = QWidget>
    T *at(const QString &name) const
    {
        // Searches at any depth by object name and kind. The result is null if no child has the
        // name or the child is not a T.
        return page->findChild<T *>(name);
    }
    // What the control shows; colours and radios by their own kind.
    QVariant shown(const QString &name) const
    {
        QWidget *control = at(name);
        // QColor::name() gives lower-case "#rrggbb", so the expected colours are written in that
        // form.
        if (auto *swatch = qobject_cast<ColorSwatchButton *>(control))
            return swatch->color().name();
        if (auto *radio = qobject_cast<QRadioButton *>(control))
            return radio->isChecked();
        return shownValue(control);
    }

    DataStore store;
    std::unique_ptr<OccupancyPlanPage> page;
};

using Action = std::function<void(PlanPage &)>;

} // namespace

// Lets Qt Test keep an Action in a data column and QFETCH read it back.
Q_DECLARE_METATYPE(Action)

class TestOccupancyPlanPage : public QObject
{
    Q_OBJECT

private slots:
    void hasThreeTabs();
    // Qt Test runs the slot with the _data suffix first, then the slot without it once for each
    // row.
    void showsStoredValuesOrTheReadersDefaults_data();
    void showsStoredValuesOrTheReadersDefaults();
    void eachEditHandsBackItsKeys_data();
    void eachEditHandsBackItsKeys();
    void colourIsPickedInTheDialog();
};

void TestOccupancyPlanPage::hasThreeTabs()
{
    PlanPage p;
    auto *tabs = p.page->findChild<QTabWidget *>();
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Darstellung"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Optionen"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Statistiken"));
    // Colour rows in status order, whatever order a map would keep.
    QStringList order;
    // findChildren walks the object tree, so the order compared is that of the child lists, not of
    // positions on the screen. Sorted keys would begin with checked_in, checked_out and confirmed.
    for (ColorSwatchButton *swatch : p.page->findChildren<ColorSwatchButton *>())
        order << swatch->colorKey();
    QCOMPARE(order, (QStringList{"tentative", "confirmed", "guaranteed", "checked_in", "checked_out"}));
}

void TestOccupancyPlanPage::showsStoredValuesOrTheReadersDefaults_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QVariantMap>("shown"); // control name -> what it shows

    QTest::newRow("empty group") << QVariantMap() << QVariantMap{
        {"status_colors/tentative", "#ff9800"}, {"status_colors/confirmed", "#2196f3"},
        {"status_colors/guaranteed", "#1976d2"}, {"status_colors/checked_in", "#9c27b0"},
        {"status_colors/checked_out", "#9e9e9e"}, {"transparency", 75},
        // What the calendar uses while the keys are absent.
        {"booking_font_size", 9}, {"timeline_font_size", 10}, {"priority_tentative", "5"}, {"priority_blocked", "5"},
        {"flat_design", true}, {"show_labels", true}, {"ignore_tentative", false}, {"ignore_offer", false},
        {"ignore_cancelled_online", true}, {"show_occupancy_eval", true}, {"show_available_by_type", true},
        {"main_contact_display_if_guest", true}, {"group_guest_bookings", true}, {"scroll_alignment_center", true},
        {"left_margin_days", 0}, {"allow_exit_close", true}};
    // Radio choices are stored as one word under one key but checked by control name: "always"
    // under main_contact_display must check main_contact_display_always.
    QTest::newRow("stored values") << QVariantMap{
        {"status_colors/tentative", "#ff0000"}, {"transparency", 40}, {"booking_font_size", 14},
        {"timeline_font_size", 18}, {"flat_design", false}, {"main_contact_display", "always"},
        {"scroll_alignment", "left"}, {"left_margin_days", 3}, {"priority_offer", 8}, {"allow_exit_close", false}}
                                   << QVariantMap{
        {"status_colors/tentative", "#ff0000"}, {"transparency", 40}, {"booking_font_size", 14},
        {"timeline_font_size", 18}, {"flat_design", false}, {"main_contact_display_always", true},
        {"scroll_alignment_left", true}, {"left_margin_days", 3}, {"priority_offer", "8"}, {"allow_exit_close", false}};
    // Numbers out of range move to the nearest limit, 150 to 100 and 30 to 20, and the text "viel"
    // shows as 0. An unknown colour, priority or radio word leaves the default instead.
    QTest::newRow("values a control cannot show") << QVariantMap{
        {"status_colors/confirmed", "Blau"}, {"transparency", 150}, {"booking_font_size", 30},
        {"timeline_font_size", "viel"}, {"priority_tentative", 12}, {"main_contact_display", "immer"}}
                                                  << QVariantMap{
        {"status_colors/confirmed", "#2196f3"}, {"transparency", 100}, {"booking_font_size", 20},
        {"timeline_font_size", 0}, {"priority_tentative", "5"}, {"main_contact_display_if_guest", true}};
}

void TestOccupancyPlanPage::showsStoredValuesOrTheReadersDefaults()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QVariantMap, shown);
    PlanPage p(stored);
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        // Comes first because shown() needs an existing control; the message names the missing
        // key.
        QVERIFY2(p.at(it.key()), qPrintable(it.key()));
        // Compared as text, so a combo box's "5", a slider's 75 and a check box's true need no
        // common type.
        QCOMPARE(p.shown(it.key()).toString(), it.value().toString());
    }
    // The margin counts only with "Links".
    QCOMPARE(p.at("left_margin_days")->isEnabled(), p.at<QRadioButton>("scroll_alignment_left")->isChecked());
    // Loading is not an edit, even where a stored 150 is shown as 100.
    QVERIFY(!p.page->hasEdits());
}

void TestOccupancyPlanPage::eachEditHandsBackItsKeys_data()
{
    QTest::addColumn<Action>("edit");
    QTest::addColumn<QVariantMap>("edits");

    // The actions take this helper by copy because they run after the _data slot has returned.
    auto key = [](QWidget *slider, int k) { QTest::keyClick(slider, Qt::Key(k)); };
    QTest::newRow("transparency by keyboard")
        << Action([key](PlanPage &p) { key(p.at("transparency"), Qt::Key_Right); })
        << QVariantMap{{"transparency", 76}};
    // One wheel notch is an angle delta of 120 and moves the slider three steps, from the default
    // 75 to 78.
    QTest::newRow("transparency by wheel") << Action([](PlanPage &p) {
        QWidget *slider = p.at("transparency");
        QWheelEvent wheel(QPointF(5, 5), slider->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
    }) << QVariantMap{{"transparency", 78}};
    // The slider already stands at 75, so its value does not change, yet the click must still hand
    // back the key.
    QTest::newRow("transparency standard where it stands")
        << Action([](PlanPage &p) { p.at<QPushButton>("transparencyStandard")->click(); })
        << QVariantMap{{"transparency", 75}};
    QTest::newRow("booking font") << Action([](PlanPage &p) { userSets(p.at("booking_font_size"), 12); })
                                  << QVariantMap{{"booking_font_size", 12}};
    QTest::newRow("timeline by keyboard")
        << Action([key](PlanPage &p) { key(p.at("timeline_font_size"), Qt::Key_Left); })
        << QVariantMap{{"timeline_font_size", 9}};
    QTest::newRow("flat design") << Action([](PlanPage &p) { userSets(p.at("flat_design"), false); })
                                 << QVariantMap{{"flat_design", false}};
    QTest::newRow("labels") << Action([](PlanPage &p) { userSets(p.at("show_labels"), false); })
                            << QVariantMap{{"show_labels", false}};
    QTest::newRow("ignore offer") << Action([](PlanPage &p) { userSets(p.at("ignore_offer"), true); })
                                  << QVariantMap{{"ignore_offer", true}};
    QTest::newRow("evaluation") << Action([](PlanPage &p) { userSets(p.at("show_available_by_type"), false); })
                                << QVariantMap{{"show_available_by_type", false}};
    QTest::newRow("main contact always")
        << Action([](PlanPage &p) { p.at<QRadioButton>("main_contact_display_always")->click(); })
        << QVariantMap{{"main_contact_display", "always"}};
    QTest::newRow("grouped guests") << Action([](PlanPage &p) { userSets(p.at("group_guest_bookings"), false); })
                                    << QVariantMap{{"group_guest_bookings", false}};
    QTest::newRow("left with margin") << Action([](PlanPage &p) {
        p.at<QRadioButton>("scroll_alignment_left")->click();
        // A failed QVERIFY leaves only this lambda, but Qt Test still records the failure.
        QVERIFY(p.at("left_margin_days")->isEnabled());
        userSets(p.at("left_margin_days"), 3);
    }) << QVariantMap{{"scroll_alignment", "left"}, {"left_margin_days", 3}};
    QTest::newRow("exit") << Action([](PlanPage &p) { userSets(p.at("allow_exit_close"), false); })
                          << QVariantMap{{"allow_exit_close", false}};
    // The combo box is set by its text "2", while the edit comes back as the number 2.
    QTest::newRow("one priority") << Action([](PlanPage &p) { userSets(p.at("priority_checked_in"), "2"); })
                                  << QVariantMap{{"priority_checked_in", 2}};
    QTest::newRow("standard priorities")
        << Action([](PlanPage &p) {
               // The button must win over an earlier edit: 10 is replaced by 4. It hands back all
               // nine priorities, not just the one that was touched.
               userSets(p.at("priority_tentative"), "10");
               p.at<QPushButton>("prioritiesStandard")->click();
           })
        << QVariantMap{{"priority_tentative", 4},  {"priority_offer", 5},      {"priority_confirmed", 6},
                       {"priority_guaranteed", 7}, {"priority_checked_in", 9}, {"priority_checked_out", 3},
                       {"priority_new_online", 9}, {"priority_cancelled_online", 3}, {"priority_blocked", 1}};
}

void TestOccupancyPlanPage::eachEditHandsBackItsKeys()
{
    QFETCH(Action, edit);
    QFETCH(QVariantMap, edits);
    PlanPage p;
    edit(p);
    // The whole map is compared, so a key the action should not have touched fails the row as
    // well.
    QCOMPARE(p.page->takeEdits(), edits);
}

void TestOccupancyPlanPage::colourIsPickedInTheDialog()
{
    PlanPage p;
    auto *swatch = p.at<ColorSwatchButton>("status_colors/checked_in");
    // The empty entry stands for cancelling. It goes first, so that the check for no edits runs
    // before a colour has been accepted.
    for (const QString &picked : {QString(), QStringLiteral("#00ff00")}) {
        // The handler has to be in place before the click that opens the dialog.
        onNextModal<QColorDialog>(this, [picked](QColorDialog *dialog) {
            if (picked.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->setCurrentColor(QColor(picked));
            dialog->accept();
        });
        swatch->click();
        if (picked.isEmpty())
            QVERIFY(!p.page->hasEdits());
    }
    QCOMPARE(p.page->takeEdits(), (QVariantMap{{QStringLiteral("status_colors/checked_in"), QStringLiteral("#00ff00")}}));
}

// The moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file.
QUELMONT_TEST_MAIN(TestOccupancyPlanPage)
#include "TestOccupancyPlanPage.moc"
