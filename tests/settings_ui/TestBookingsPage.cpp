/*
 * Tests the bookings page at two levels. BookingsFixture holds a bare page on its own store, for
 * what the controls show and for the labels; SettingsFixture opens the whole window, to see which
 * keys reach the store and the data file. Settings are read when the page loads and come back as
 * edits, while labels go straight to the booking service and are shown through a model that must
 * follow changes made there by others.
 */
#include "controls.h"
#include "settingsfixture.h"
#include "support/testmain.h"

#include "../masterdata_ui/dialogtesting.h"

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "settings_ui/bookingspage.h"
#include "settings_ui/labeldialog.h"

#include <QListView>
#include <QRadioButton>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Settings must be in the store before load(), which fills the controls from them. The store is
// declared first and so outlives the page that points to it.
struct BookingsFixture {
    explicit BookingsFixture(const QVariantMap &stored = {})
    {
        store.setSettings(ModelData::BookingSettings, stored);
        page = std::make_unique<BookingsPage>(&store);
        page->load();
        page->show();
    }
    // Null when there is no such control, which one test uses to prove that a row is missing.
    QWidget *at(const QString &name) const { return page->findChild<QWidget *>(name); }
    // Gives the state of a control in the form the data rows use: checked or not for a radio
    // button, the stored code for the duplicate status, and what shownValue() makes of the others.
    QVariant shown(const QString &name) const
    {
        QWidget *control = at(name);
        if (auto *radio = qobject_cast<QRadioButton *>(control))
            return radio->isChecked();
        // This box is compared by item data, such as "original", because the data is what gets
        // stored and the visible text may differ. The discount boxes are compared by their text
        // instead.
        if (name == QLatin1String("duplicate_status"))
            return qobject_cast<QComboBox *>(control)->currentData();
        return shownValue(control);
    }
    QListView *labels() const { return page->findChild<QListView *>(QStringLiteral("bookingLabels")); }
    void press(const char *button) const
    {
        // Finds the button by object name and sends a real left click, which a disabled button
        // would ignore.
        QTest::mouseClick(page->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
    }

    DataStore store;
    std::unique_ptr<BookingsPage> page;
};

} // namespace

class TestBookingsPage : public QObject
{
    Q_OBJECT

private slots:
    void showsStoredValuesOrWhatTheReadersAssume_data();
    void showsStoredValuesOrWhatTheReadersAssume();
    void statusNamesCannotBeEdited();
    void storesOnlyWhatTheUserChanged();
    void addsAndRemovesLabels();
    void cancelledLabelDialogChangesNothing();
    void labelsFollowChangesMadeElsewhere_data();
    void labelsFollowChangesMadeElsewhere();
};

// Each row names what is stored, the control to look at and what it should show. Choices made with
// radio buttons have one control per value, named after the key and the value, as in
// split_extra_items_special.
void TestBookingsPage::showsStoredValuesOrWhatTheReadersAssume_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("shown");

    const QVariantMap none;
    // Absent keys: what the booking window and the plan do without them.
    QTest::newRow("labelling") << none << "default_labeling_main_contact" << QVariant(true);
    QTest::newRow("guest count") << none << "show_guest_count" << QVariant(true);
    QTest::newRow("auto-save off") << none << "auto_save_on_close" << QVariant(false);
    QTest::newRow("overbooking blocked") << none << "overbooking_blocked" << QVariant(true);
    QTest::newRow("checked out may move") << none << "action_checked_out_move" << QVariant(true);
    QTest::newRow("checked out may delete") << none << "action_checked_out_delete" << QVariant(true);
    QTest::newRow("duplicate") << none << "duplicate_status" << QVariant(QStringLiteral("original"));
    QTest::newRow("split extra") << none << "split_extra_items_standard" << QVariant(true);
    QTest::newRow("split empty") << none << "split_empty_packages_keep" << QVariant(true);
    QTest::newRow("group add") << none << "discount_group_add_tentative" << QVariant(QStringLiteral("Keine Änderung"));
    QTest::newRow("contact discount") << none << "discount_contact_tentative" << QVariant(false);

    // Builds a settings map with a single key, so that a row depends on no other stored value.
    auto with = [](const char *key, const QVariant &value) { return QVariantMap{{QLatin1String(key), value}}; };
    QTest::newRow("individual") << with("default_labeling", "individual") << "default_labeling_individual"
                                << QVariant(true);
    // The comparison is case-sensitive, and the fallback differs from the default: a missing key
    // selects main_contact, but an unrecognised text such as "Main_Contact" selects individual.
    QTest::newRow("other case is individual") << with("default_labeling", "Main_Contact")
                                              << "default_labeling_individual" << QVariant(true);
    QTest::newRow("guest names") << with("default_labeling", "guest_names") << "default_labeling_guest_names"
                                 << QVariant(true);
    QTest::newRow("stored permission") << with("action_confirmed_extend", false) << "action_confirmed_extend"
                                       << QVariant(false);
    QTest::newRow("blocked overbooking") << with("overbooking_blocked", false) << "overbooking_blocked"
                                         << QVariant(false);
    QTest::newRow("duplicate status") << with("duplicate_status", "confirmed") << "duplicate_status"
                                      << QVariant(QStringLiteral("confirmed"));
    // "Confirmed" does not match "confirmed", so the box falls back to "original", the same as for
    // a missing key.
    QTest::newRow("duplicate other case") << with("duplicate_status", "Confirmed") << "duplicate_status"
                                          << QVariant(QStringLiteral("original"));
    // A status that the box does not offer also falls back to "original" and must not leave the
    // box without a selection.
    QTest::newRow("duplicate unknown") << with("duplicate_status", "cancelled") << "duplicate_status"
                                       << QVariant(QStringLiteral("original"));
    QTest::newRow("special") << with("split_extra_items", "special") << "split_extra_items_special" << QVariant(true);
    QTest::newRow("other text is standard") << with("split_extra_items", "Special") << "split_extra_items_standard"
                                            << QVariant(true);
    QTest::newRow("both") << with("split_empty_packages", "both") << "split_empty_packages_both" << QVariant(true);
    QTest::newRow("unknown keeps") << with("split_empty_packages", "all") << "split_empty_packages_keep"
                                   << QVariant(true);
    QTest::newRow("group package") << with("discount_group_remove_offer", "Gruppenpaket")
                                   << "discount_group_remove_offer" << QVariant(QStringLiteral("Gruppenpaket"));
    // A text the box doesn't know is shown as "Keine Änderung", the same entry as for a missing
    // key.
    QTest::newRow("unknown source") << with("discount_group_remove_offer", "Alles") << "discount_group_remove_offer"
                                    << QVariant(QStringLiteral("Keine Änderung"));
    QTest::newRow("arrival price") << with("arrival_price_for_stay", true) << "arrival_price_for_stay"
                                   << QVariant(true);
}

void TestBookingsPage::showsStoredValuesOrWhatTheReadersAssume()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QString, control);
    QFETCH(QVariant, shown);
    BookingsFixture p(stored);
    QVERIFY2(p.at(control), qPrintable(control));
    QCOMPARE(p.shown(control), shown);
    // A fallback is for display: replacing an unknown text on screen must not become an edit that
    // overwrites it in the store.
    QVERIFY(!p.page->hasEdits());
}

void TestBookingsPage::statusNamesCannotBeEdited()
{
    BookingsFixture p;
    const QList<QTableWidget *> tables = p.page->findChildren<QTableWidget *>();
    // The row counts below rely on these four being the page's only tables.
    QCOMPARE(tables.size(), 4);
    QList<int> rows;
    for (QTableWidget *table : tables) {
        rows << table->rowCount();
        // Column 0 holds the status names. The flag is checked for each row, since it is set per
        // item.
        for (int row = 0; row < table->rowCount(); ++row)
            QVERIFY(!(table->item(row, 0)->flags() & Qt::ItemIsEditable));
    }
    // Sorted because the tables are told apart by nothing but their row count, and the check
    // should not depend on the order in which they are found.
    std::sort(rows.begin(), rows.end());
    // The contact-discount table has no rows for checked-out, online and blocked.
    QCOMPARE(rows, (QList<int>{5, 9, 9, 9}));
    QVERIFY(!p.at(QStringLiteral("discount_contact_checked_out")));
}

// Opens the page in the full window, changes four settings and expects exactly those four keys in
// the store.
void TestBookingsPage::storesOnlyWhatTheUserChanged()
{
    SettingsFixture f;
    f.open();
    SettingsPage *page = f.choose("Buchungen");
    QVERIFY(page);
    // Gives delayed work time to run, so that a write caused by merely opening the page would show
    // up in the next check.
    QTest::qWait(60);
    QVERIFY(f.store.settings(ModelData::BookingSettings).isEmpty());

    auto *move = page->findChild<QCheckBox *>(QStringLiteral("action_checked_out_move"));
    auto *tabs = page->findChild<QTabWidget *>();
    tabs->setCurrentIndex(2);
    userSets(move, false);
    // The end of the radio button's name is the value to be stored: split_empty_packages_move puts
    // "move" under split_empty_packages.
    page->findChild<QRadioButton *>(QStringLiteral("split_empty_packages_move"))->click();
    page->findChild<QRadioButton *>(QStringLiteral("default_labeling_guest_names"))->click();
    auto *status = page->findChild<QComboBox *>(QStringLiteral("duplicate_status"));
    // Looks the entry up by its data, so the test holds whatever its position or visible text.
    status->setCurrentIndex(status->findData(QStringLiteral("guaranteed")));
    // The changes reach the store without a click on apply, and not necessarily at once. The check
    // is repeated for up to two seconds until all four keys are there.
    QTRY_COMPARE_WITH_TIMEOUT(f.store.settings(ModelData::BookingSettings).size(), 4, 2000);

    const QVariantMap stored = f.store.settings(ModelData::BookingSettings);
    QCOMPARE(stored.value(QStringLiteral("action_checked_out_move")), QVariant(false));
    QCOMPARE(stored.value(QStringLiteral("split_empty_packages")), QVariant(QStringLiteral("move")));
    QCOMPARE(stored.value(QStringLiteral("default_labeling")), QVariant(QStringLiteral("guest_names")));
    QCOMPARE(stored.value(QStringLiteral("duplicate_status")), QVariant(QStringLiteral("guaranteed")));
    // Checked-out bookings may still be deleted: that key was never touched.
    QVERIFY(!stored.contains(QStringLiteral("action_checked_out_delete")));
    // The change must also have arrived in the data file, not just in the store's memory.
    QVERIFY(f.fileBytes().contains("\"action_checked_out_move\""));
}

// Labels are written to the booking service as soon as the dialog is accepted or "-" is pressed,
// so the results can be read from the service without takeEdits().
void TestBookingsPage::addsAndRemovesLabels()
{
    BookingsFixture p;
    QSignalSpy edited(p.page.get(), &SettingsPage::edited);
    // Both inputs end up as "VIP": spaces at the ends are cut off, and a name that is already
    // taken is accepted. The two labels then differ by their id alone.
    for (const QString &typed : {QStringLiteral("  VIP  "), QStringLiteral("VIP")}) {
        // Has to be set up before the press, because the dialog must be answered while it is open
        // and the press doesn't return until then.
        onNextModal<LabelDialog>(p.page.get(), [typed](LabelDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Neues Etikett"));
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("labelName"));
            typeText(name, typed);
            dialog->accept();
        });
        p.press("addLabel");
    }
    const QList<BookingLabel> labels = p.store.bookingService().bookingLabels();
    QCOMPARE(labels.size(), 2);
    QCOMPARE(labels.at(0).name, QStringLiteral("VIP"));
    QCOMPARE(labels.at(1).name, QStringLiteral("VIP"));
    QVERIFY(labels.at(0).id != labels.at(1).id);
    QCOMPARE(labels.at(0).color, QStringLiteral("#ff9800"));
    // One signal for each label added.
    QCOMPARE(edited.count(), 2);
    QCOMPARE(p.labels()->model()->rowCount(), 2);
    const QModelIndex last = p.labels()->model()->index(1, 0);
    // The model gives out the label's id in the user role, which is how a row is traced back to
    // its label.
    QCOMPARE(last.data(Qt::UserRole).toInt(), labels.at(1).id);
    // The label's colour #ff9800 is used for the text: ff is 255, 98 is 152 and 00 is 0.
    QCOMPARE(last.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 152, 0));

    // "-" without a current item does nothing; with one it removes that label.
    p.labels()->setCurrentIndex(QModelIndex());
    p.press("removeLabel");
    QCOMPARE(p.store.bookingService().bookingLabels().size(), 2);
    // Removes the first of two labels with the same name. The id check below proves that the
    // chosen one went and not its namesake.
    p.labels()->setCurrentIndex(p.labels()->model()->index(0, 0));
    p.press("removeLabel");
    QCOMPARE(p.store.bookingService().bookingLabels().size(), 1);
    QCOMPARE(p.store.bookingService().bookingLabels().first().id, labels.at(1).id);
    QCOMPARE(p.labels()->model()->rowCount(), 1);
    // Two labels added and one removed. The "-" without a current item must not have raised the
    // signal.
    QCOMPARE(edited.count(), 3);
}

// The name is typed before the dialog is rejected, so a page that took over the input regardless
// of the outcome would be caught.
void TestBookingsPage::cancelledLabelDialogChangesNothing()
{
    BookingsFixture p;
    QSignalSpy edited(p.page.get(), &SettingsPage::edited);
    onNextModal<LabelDialog>(p.page.get(), [](LabelDialog *dialog) {
        typeText(dialog->findChild<QLineEdit *>(QStringLiteral("labelName")), QStringLiteral("Stamm"));
        dialog->reject();
    });
    p.press("addLabel");
    QVERIFY(p.store.bookingService().bookingLabels().isEmpty());
    QCOMPARE(edited.count(), 0);
}

// With "add", a third label is appended behind the current one; otherwise the label in front of it
// is removed, which moves the current label up a row.
void TestBookingsPage::labelsFollowChangesMadeElsewhere_data()
{
    QTest::addColumn<bool>("add");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("label added") << true << QStringList{"Stamm", "VIP", "Presse"};
    QTest::newRow("other label removed") << false << QStringList{"VIP"};
}

// Changes the labels through the service while the page is open and checks that the list follows
// without losing the user's selection.
void TestBookingsPage::labelsFollowChangesMadeElsewhere()
{
    QFETCH(bool, add);
    QFETCH(QStringList, shown);
    BookingsFixture p;
    BookingLabel regular{0, QStringLiteral("Stamm"), QStringLiteral("#00ff00")};
    BookingLabel vip{0, QStringLiteral("VIP"), QStringLiteral("#ff9800")};
    p.store.bookingService().addBookingLabel(regular);
    // The label is passed in with id 0 and the service returns the id it assigned, which is kept
    // to recognise the label later.
    const int vipId = p.store.bookingService().addBookingLabel(vip);
    QAbstractItemModel *labels = p.labels()->model();
    p.labels()->setCurrentIndex(labels->index(1, 0));
    // Watches from here on, after the two labels are in, so that just the change under test is
    // counted.
    QSignalSpy resets(labels, &QAbstractItemModel::modelReset);

    if (add) {
        BookingLabel press{0, QStringLiteral("Presse"), QStringLiteral("#0000ff")};
        p.store.bookingService().addBookingLabel(press);
    } else {
        // Deletes "Stamm" in row 0 by the id the model reports, so "VIP" moves from row 1 to row
        // 0.
        p.store.bookingService().deleteBookingLabel(labels->index(0, 0).data(Qt::UserRole).toInt());
    }

    QStringList texts;
    for (int row = 0; row < labels->rowCount(); ++row)
        texts << labels->index(row, 0).data().toString();
    QCOMPARE(texts, shown);
    // A model reset would make the view drop its current item and selection, so the model has to
    // report single rows added or removed.
    QCOMPARE(resets.count(), 0);
    // Compared by id and not by row, because the row is 1 after adding but 0 after removing.
    QCOMPARE(p.labels()->currentIndex().data(Qt::UserRole).toInt(), vipId);
    QVERIFY(p.labels()->selectionModel()->isSelected(p.labels()->currentIndex()));
}

QUELMONT_TEST_MAIN(TestBookingsPage)
#include "TestBookingsPage.moc"
