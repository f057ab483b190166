// The room and guest docks without the main window: each filter field
// reaches its list, a choice in the lists reaches its hook, the lists follow
// the session's model row by row and across its replacement, the occupancy
// text follows its settings, and the guest dock is widened to show its
// status column whole, also after a zoom.

#include "app/appcontext.h"
#include "app/guestdockmodel.h"
#include "app/sidepanels.h"
#include "fixtures/stays.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"
#include "ui/uiscalemanager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QAction>
#include <QTest>
#include <QTreeView>

namespace {

// Rooms 101 (full tonight) and 102 of the type "Doppelzimmer", 103 of it
// inactive; Anna Berg checked in to 101, Carl Dorn with a cancelled stay,
// Eva Fink without any.
struct PanelHouse {
    // Ids as the store assigned them. The tests compare them with what the hooks report and look
    // rooms up by them, so no test relies on a fixed id; 0 stands until fillPanelHouse() has run.
    int room101 = 0;
    int room102 = 0;
    int guestAnna = 0;
};

// Returns the id the reference data gives the new room. fillPanelHouse() drops it for room 103,
// which the tests find by its name alone.
int addPanelRoom(DataStore &store, const QString &name, int typeId, bool active = true)
{
    Room room;
    room.name = name;
    room.room_type_id = typeId;
    room.is_active = active;
    return store.reference().addRoom(room);
}

// Works from the bottom up, because later records carry the ids of earlier ones: the type before
// its rooms, rooms and guests before the bookings that join them.
PanelHouse fillPanelHouse(DataStore &store)
{
    PanelHouse h;
    RoomType type;
    type.name = QStringLiteral("Doppelzimmer");
    type.max_capacity = 2;
    const int typeId = store.reference().addRoomType(type);
    h.room101 = addPanelRoom(store, QStringLiteral("101"), typeId);
    h.room102 = addPanelRoom(store, QStringLiteral("102"), typeId);
    addPanelRoom(store, QStringLiteral("103"), typeId, false);

    Guest anna = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Berg"));
    h.guestAnna = store.guestService().addGuest(anna);
    Guest carl = Fixtures::namedGuest(QStringLiteral("Carl"), QStringLiteral("Dorn"));
    const int carlId = store.guestService().addGuest(carl);
    Guest eva = Fixtures::namedGuest(QStringLiteral("Eva"), QStringLiteral("Fink"));
    store.guestService().addGuest(eva);

    const QDate today = QDate::currentDate();
    // Begins yesterday and is still running today, whatever the date of the test run. Its two
    // adults reach the type's max_capacity of 2, so room 101 is full tonight. The "only available"
    // row and the occupancy of 1/2 both rest on this.
    Booking stay = Fixtures::stay(h.room101, today.addDays(-1), 3, BookingStatus::CheckedIn);
    stay.guest_id = h.guestAnna;
    stay.adults = 2;
    store.bookingService().addBooking(stay);
    // Gives Carl a cancelled stay to be found by, without taking room 102: that room must stay
    // free for the availability filter and for the text "1 frei".
    Booking old = Fixtures::stay(h.room102, today.addDays(-30), 2, BookingStatus::Cancelled);
    old.guest_id = carlId;
    store.bookingService().addBooking(old);
    return h;
}

// One complete set of docks for one test. Members are destroyed in reverse order, so the context,
// declared first, is still there when the window deletes the panels. The hooks capture this, so a
// fixture has to stay where it was built.
struct PanelsFixture {
    AppContext context;
    QMainWindow window;
    SidePanels *panels = nullptr; // owned by the window
    PanelHouse house;
    QList<int> shownRooms;
    QList<int> openedGuests;
    int newGuests = 0;
    QAction newGuest;

    PanelsFixture()
    {
        // Counts the command itself and not the button, so a click on the button is noticed only
        // when it runs the command.
        QObject::connect(&newGuest, &QAction::triggered, [this] { ++newGuests; });
        // Set and filled before the panels are built, so they start on a house that already has
        // data. Changes after construction are the matter of listsFollowTheModelRowByRow().
        context.setModel(std::make_shared<DataStore>());
        house = fillPanelHouse(*context.model());
        WindowHooks hooks;
        hooks.window = &window;
        SidePanels::Hooks back;
        back.showRoom = [this](int id) { shownRooms << id; };
        back.openGuest = [this](int id) { openedGuests << id; };
        back.newGuest = &newGuest;
        panels = new SidePanels(context, hooks, back);
        // An empty centre between the docks: it takes up the width they give away and yields the
        // width they are given by resizeDocks() or fitGuestDockWidth().
        window.setCentralWidget(new QWidget(&window));
        window.addDockWidget(Qt::LeftDockWidgetArea, panels->roomDock());
        window.addDockWidget(Qt::RightDockWidgetArea, panels->guestDock());
    }

    void show()
    {
        // 1200 pixels leave the guest dock room to grow to the 600 that
        // guestDockIsWidenedToItsStatusColumn() asks for, with the room dock still beside it.
        window.resize(1200, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Finds the box by its exact German label, so a changed wording has to be changed in the tests
    // too. Returns nullptr when no box bears the text.
    QCheckBox *roomCheck(const QString &text) const
    {
        for (QCheckBox *box : panels->roomDock()->findChildren<QCheckBox *>()) {
            if (box->text() == text)
                return box;
        }
        return nullptr;
    }

    // The rooms the tree shows, by name, and whether each group is open.
    QStringList shownRoomNames() const
    {
        // Walks the view's own model, two levels deep, so the result holds what is left after
        // filtering and in the order shown. Callers compare the whole list, which makes order and
        // duplicates count as well.
        QStringList names;
        const QAbstractItemModel *model = panels->roomTree()->model();
        for (int group = 0; group < model->rowCount(); ++group) {
            const QModelIndex parent = model->index(group, 0);
            // A collapsed group puts an extra "closed: ..." entry before its rooms, so a plain
            // comparison of names also fails when a group was not opened. A group without rows has
            // nothing to hide and is passed over.
            if (model->rowCount(parent) > 0 && !panels->roomTree()->isExpanded(parent))
                names << QStringLiteral("closed: ") + parent.data().toString();
            // The text of a row starts with the room's name and a space; the part before the first
            // space is kept. A room name that holds a space itself would be cut short here.
            for (int row = 0; row < model->rowCount(parent); ++row)
                names << model->index(row, 0, parent).data().toString().section(QLatin1Char(' '), 0, 0);
        }
        return names;
    }

    QStringList shownGuestNames() const
    {
        // The guest list is flat, so its top-level rows are enough. The names come as displayed,
        // last name first, such as "Berg, Anna".
        QStringList names;
        const QAbstractItemModel *model = panels->guestTree()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, GuestDockModel::NameColumn).data().toString();
        return names;
    }

    // The space added to the name keeps a shorter name from matching a longer one: "10" does not
    // find the row of room 101. Without a match the index returned is invalid.
    QModelIndex roomIndex(const QString &name) const
    {
        const QAbstractItemModel *model = panels->roomTree()->model();
        for (int group = 0; group < model->rowCount(); ++group) {
            const QModelIndex parent = model->index(group, 0);
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (index.data().toString().startsWith(name + QLatin1Char(' ')))
                    return index;
            }
        }
        return {};
    }

    // Relies on the occupancy text being the last label among the dock's children. A label created
    // after it in the dock would be returned in its place.
    QLabel *occupancyLabel() const { return panels->roomDock()->findChildren<QLabel *>().last(); }
};

// Whether the guest list shows its status column whole.
bool statusColumnShown(QTreeView *tree)
{
    // Adds the column's left edge and the width its content asks for, not the width it currently
    // has, since a squeezed column would otherwise count as whole. With the edge at 230 and a hint
    // of 80, the viewport needs 310 pixels.
    const int status = GuestDockModel::StatusColumn;
    return tree->header()->sectionViewportPosition(status) + tree->header()->sectionSizeHint(status)
        <= tree->viewport()->width();
}

} // namespace

// Each test builds a PanelsFixture of its own. What they share is the one UiScaleManager of the
// process, which is why cleanup() puts it back.
class TestSidePanels : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Runs after a failed test too. zoomScalesThePanels() may leave through a failed check
        // before its own reset, and the next test would then measure zoomed panels.
        UiScaleManager::instance()->resetZoom();
        UiScaleManager::instance()->apply();
    }

    void roomFieldsFilterTheTree_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("onlyAvailable");
        QTest::addColumn<bool>("showInactive");
        QTest::addColumn<QStringList>("rooms");
        QTest::newRow("none") << QString() << false << false << QStringList{"101", "102"};
        QTest::newRow("room type, any case") << QStringLiteral("DOPPEL") << false << false
                                             << QStringList{"101", "102"};
        QTest::newRow("room name") << QStringLiteral("102") << false << false << QStringList{"102"};
        // Room 101 drops out because it is full tonight and 103 because it is inactive, though
        // nobody stays there. That leaves 102.
        QTest::newRow("only available") << QString() << true << false << QStringList{"102"};
        QTest::newRow("inactive too") << QString() << false << true << QStringList{"101", "102", "103"};
        QTest::newRow("inactive by name") << QStringLiteral("103") << false << true << QStringList{"103"};
    }

    void roomFieldsFilterTheTree()
    {
        QFETCH(QString, search);
        QFETCH(bool, onlyAvailable);
        QFETCH(bool, showInactive);
        QFETCH(QStringList, rooms);
        PanelsFixture f;
        // setText() emits textChanged as typing does, so the field's own connection is tested. The
        // comparison follows without an event loop in between: the filter has to act at once.
        f.panels->roomDock()->findChild<QLineEdit *>()->setText(search);
        f.roomCheck(QStringLiteral("Nur verfügbare Zimmer"))->setChecked(onlyAvailable);
        f.roomCheck(QStringLiteral("Inaktive Zimmer anzeigen"))->setChecked(showInactive);
        QCOMPARE(f.shownRoomNames(), rooms);
    }

    void guestFieldsFilterTheList_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("guests");
        QTest::newRow("all") << QString() << QStringLiteral("Alle Gäste")
                             << QStringList{"Berg, Anna", "Dorn, Carl", "Fink, Eva"};
        QTest::newRow("checked in") << QString() << QStringLiteral("Eingecheckt") << QStringList{"Berg, Anna"};
        QTest::newRow("cancelled") << QString() << QStringLiteral("Storniert") << QStringList{"Dorn, Carl"};
        QTest::newRow("last name, any case") << QStringLiteral("FIN") << QStringLiteral("Alle Gäste")
                                             << QStringList{"Fink, Eva"};
        QTest::newRow("first name") << QStringLiteral("carl") << QStringLiteral("Alle Gäste")
                                    << QStringList{"Dorn, Carl"};
        // The two conditions must both hold: "berg" matches Anna, who is checked in, and
        // "Storniert" matches Carl, whose name does not fit. A filter that joined them with "or"
        // would show both.
        QTest::newRow("both") << QStringLiteral("berg") << QStringLiteral("Storniert") << QStringList{};
    }

    void guestFieldsFilterTheList()
    {
        QFETCH(QString, search);
        QFETCH(QString, status);
        QFETCH(QStringList, guests);
        PanelsFixture f;
        // The status first: the search must survive the status change.
        f.panels->guestDock()->findChild<QComboBox *>()->setCurrentText(status);
        f.panels->guestDock()->findChild<QLineEdit *>()->setText(search);
        QCOMPARE(f.shownGuestNames(), guests);
    }

    void choicesReachTheirHooks()
    {
        PanelsFixture f;
        f.show();
        QTreeView *rooms = f.panels->roomTree();
        // A group names no room.
        QTest::mouseClick(rooms->viewport(), Qt::LeftButton, {},
                          rooms->visualRect(rooms->model()->index(0, 0)).center());
        QVERIFY(f.shownRooms.isEmpty());
        QTest::mouseClick(rooms->viewport(), Qt::LeftButton, {}, rooms->visualRect(f.roomIndex("102")).center());
        QCOMPARE(f.shownRooms, QList<int>{f.house.room102});

        QTreeView *guests = f.panels->guestTree();
        // Row 0 is Anna because the list is in the order Berg, Dorn, Fink.
        const QPoint anna = guests->visualRect(guests->model()->index(0, GuestDockModel::NameColumn)).center();
        QTest::mouseClick(guests->viewport(), Qt::LeftButton, {}, anna);
        // A single click must not open a guest, unlike in the room tree, where it is enough.
        // Comparing with a list of one entry below also shows that the double click opens the
        // guest once, not twice.
        QVERIFY(f.openedGuests.isEmpty());
        QTest::mouseDClick(guests->viewport(), Qt::LeftButton, {}, anna);
        QCOMPARE(f.openedGuests, QList<int>{f.house.guestAnna});

        QPushButton *newGuest = nullptr;
        for (QPushButton *button : f.panels->guestDock()->findChildren<QPushButton *>()) {
            // The tooltip picks the button out, as the dock may hold other push buttons.
            if (button->toolTip() == QLatin1String("Neuer Gast"))
                newGuest = button;
        }
        QVERIFY(newGuest);
        newGuest->click();
        QCOMPARE(f.newGuests, 1);
        // Drawn as its command: disabled while the command is.
        f.newGuest.setEnabled(false);
        QVERIFY(!newGuest->isEnabled());
        newGuest->click();
        QCOMPARE(f.newGuests, 1);
    }

    void listsFollowTheModelRowByRow()
    {
        PanelsFixture f;
        f.panels->guestDock()->findChild<QLineEdit *>()->setText(QStringLiteral("fin"));
        // Watches the model the view shows. A reset would cost the user the selection and the
        // scroll position, so adding a guest must arrive as a new row and leave this count at 0.
        QSignalSpy guestResets(f.panels->guestTree()->model(), &QAbstractItemModel::modelReset);

        Guest ole = Fixtures::namedGuest(QStringLiteral("Ole"), QStringLiteral("Finsen"));
        f.context.model()->guestService().addGuest(ole);
        // The new row comes through the search that is set.
        QCOMPARE(f.shownGuestNames(), (QStringList{"Fink, Eva", "Finsen, Ole"}));
        // A copy is changed and handed to updateRoom(), so the store learns of the new name
        // through its own update, the step the room tree has to follow.
        Room moved = *f.context.model()->reference().roomById(f.house.room102);
        moved.name = QStringLiteral("104");
        f.context.model()->reference().updateRoom(moved);
        QCOMPARE(f.shownRoomNames(), (QStringList{"101", "104"}));
        QCOMPARE(guestResets.count(), 0);

        // A group that comes with a new room is open as the others are.
        RoomType suite;
        suite.name = QStringLiteral("Suite");
        suite.max_capacity = 4;
        addPanelRoom(*f.context.model(), QStringLiteral("201"), f.context.model()->reference().addRoomType(suite));
        QCOMPARE(f.shownRoomNames(), (QStringList{"101", "104", "201"}));

        // A replaced model is followed; the old one no longer reaches the lists.
        const std::shared_ptr<DataStore> old = f.context.model();
        auto replacement = std::make_shared<DataStore>();
        // Type id 0 belongs to no type in this store. The room must appear all the same, below a
        // group, since shownRoomNames() collects names from inside groups.
        addPanelRoom(*replacement, QStringLiteral("301"), 0);
        Guest new_ = Fixtures::namedGuest(QStringLiteral("Finn"), QStringLiteral("Weber"));
        replacement->guestService().addGuest(new_);
        f.context.setModel(replacement);
        QCOMPARE(f.shownRoomNames(), QStringList{"301"});
        QCOMPARE(f.shownGuestNames(), QStringList{"Weber, Finn"});
        // "Finja" would pass the search "fin" that is still set, as "Finn" does. Her absence from
        // the list therefore shows that the old model is disconnected, not that the filter held
        // her back.
        Guest late = Fixtures::namedGuest(QStringLiteral("Finja"), QStringLiteral("Alt"));
        old->guestService().addGuest(late);
        QCOMPARE(f.shownGuestNames(), QStringList{"Weber, Finn"});
    }

    void occupancyTextFollowsItsSettings_data()
    {
        QTest::addColumn<bool>("evaluation");
        QTest::addColumn<bool>("byType");
        QTest::addColumn<QString>("text");
        // One of two rooms is taken, hence 1/2 and 50 %; the inactive 103 counts neither in the
        // total nor as free. The two parts stand on separate lines, and with one of them switched
        // off no empty line remains.
        QTest::newRow("both") << true << true
                              << QStringLiteral("Auslastung: 1/2 (50 %)\nDoppelzimmer: 1 frei");
        QTest::newRow("evaluation") << true << false << QStringLiteral("Auslastung: 1/2 (50 %)");
        QTest::newRow("by type") << false << true << QStringLiteral("Doppelzimmer: 1 frei");
        QTest::newRow("none") << false << false << QString();
    }

    void occupancyTextFollowsItsSettings()
    {
        QFETCH(bool, evaluation);
        QFETCH(bool, byType);
        QFETCH(QString, text);
        PanelsFixture f;
        f.show();
        f.panels->updateOccupancyInfo();
        // With the settings of a new store the text is shown, so a hidden label further down is
        // the effect of the settings made here. isVisible() needs the window on screen, hence
        // show() above.
        QVERIFY(f.occupancyLabel()->isVisible());
        f.context.model()->setSettings(ModelData::OccupancySettings,
                                       {{QStringLiteral("show_occupancy_eval"), evaluation},
                                        {QStringLiteral("show_available_by_type"), byType}});
        f.panels->updateOccupancyInfo();
        QCOMPARE(f.occupancyLabel()->isVisible(), !text.isEmpty());
        if (!text.isEmpty())
            QCOMPARE(f.occupancyLabel()->text(), text);
    }

    void guestDockIsWidenedToItsStatusColumn()
    {
        PanelsFixture f;
        f.show();
        QDockWidget *dock = f.panels->guestDock();
        QTreeView *tree = f.panels->guestTree();
        // Squeezes the dock until the status column is cut off. That is checked first, since
        // otherwise the widening below would have nothing to prove.
        f.window.resizeDocks({dock}, {120}, Qt::Horizontal);
        QTRY_VERIFY2(!statusColumnShown(tree), qPrintable(QStringLiteral("%1 %2").arg(dock->width()).arg(tree->viewport()->width())));
        f.panels->fitGuestDockWidth();
        QTRY_VERIFY(statusColumnShown(tree));

        // Wider than needed: left as it is.
        f.window.resizeDocks({dock}, {600}, Qt::Horizontal);
        QTRY_COMPARE(dock->width(), 600);
        f.panels->fitGuestDockWidth();
        // Lets a pending layout take effect before the width is read. A retrying comparison would
        // not do here: it would pass at its first look, before any unwanted change.
        QApplication::processEvents();
        QCOMPARE(dock->width(), 600);
    }

    // The panels follow the interface scale on their own: wider columns,
    // a larger button, and the dock widened for them.
    void zoomScalesThePanels()
    {
        PanelsFixture f;
        f.show();
        QTreeView *tree = f.panels->guestTree();
        auto *newGuest = f.panels->guestDock()->findChild<QPushButton *>();
        const QSize button = newGuest->size();
        QCOMPARE(tree->columnWidth(GuestDockModel::NameColumn), 140);
        // Just wide enough at 100 %.
        f.window.resizeDocks({f.panels->guestDock()}, {120}, Qt::Horizontal);
        f.panels->fitGuestDockWidth();
        QTRY_VERIFY(statusColumnShown(tree));

        UiScaleManager *scale = UiScaleManager::instance();
        QVERIFY(scale->zoomIn() && scale->zoomIn());
        // zoomIn() moves the scale and apply() carries it to the interface, so the widths are
        // compared after this call.
        scale->apply();
        QCOMPARE(tree->columnWidth(GuestDockModel::NameColumn), scale->scaled(140));
        QCOMPARE(tree->columnWidth(GuestDockModel::RoomsColumn), scale->scaled(90));
        QCOMPARE(newGuest->size(), QSize(scale->scaled(button.width()), scale->scaled(button.height())));
        QCOMPARE(f.panels->roomDock()->findChild<QLineEdit *>()->minimumHeight(), scale->scaled(28));
        // fitGuestDockWidth() is not called after the zoom: the panels have to widen the dock
        // themselves.
        QTRY_VERIFY(statusColumnShown(tree));

        scale->resetZoom();
        scale->apply();
        // Back to the exact starting values. Sizes scaled from the current ones instead of the
        // unscaled ones would drift through rounding.
        QCOMPARE(tree->columnWidth(GuestDockModel::NameColumn), 140);
        QCOMPARE(newGuest->size(), button);
    }
};

QUELMONT_TEST_MAIN(TestSidePanels)
#include "TestSidePanels.moc"
