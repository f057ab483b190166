// Booking bars on screen (screenshots of the viewport), their colours,
// texts and overbooking order, and the booking cache.

#include "calendar_ui/bookingbarstyle.h"
#include "calendarfixture.h"
#include "model/guestside.h"
#include "model/bookingservice.h"
#include "model/guestservice.h"
#include "support/testmain.h"

#include <QPaintEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

using namespace CalendarFixture;

namespace {

// Any two of these colours differ by at least 180 in two channels, for example Red and Green by
// 200 in red and 180 in green. A bar therefore cannot be mistaken for its neighbour, even where a
// check passes 60 to sameColor.
const QColor Red(220, 20, 20);
const QColor Green(20, 200, 20);
const QColor Blue(20, 20, 220);

// What the viewport shows on screen: the window's backing store, where a
// partial repaint leaves its mark. Grabbing the widget would paint it
// afresh instead.
QImage shownPixels(CalendarView &view)
{
    // Pending paint events have to be delivered first, or the grab would still show the state
    // before the last change.
    QApplication::processEvents();
    QWidget *viewport = view.viewport();
    // grabWindow counts its offset from the window's corner, so the viewport's position is mapped
    // into the window. Headers and frames around the viewport stay out of the picture.
    const QPoint origin = viewport->mapTo(view.window(), QPoint(0, 0));
    return view.screen()
        ->grabWindow(view.window()->winId(), origin.x(), origin.y(), viewport->width(), viewport->height())
        .toImage();
}

// The same after the whole viewport was painted again.
QImage freshPixels(CalendarView &view)
{
    // repaint() paints at once and overwrites whatever a partial repaint left behind. A test that
    // compares the two pictures must take shownPixels first, because afterwards the old state is
    // gone.
    view.viewport()->repaint();
    return shownPixels(view);
}

// The area the viewport's paints covered.
class PaintedArea : public QObject
{
public:
    // Watches the widget from construction on, so paints before that are not counted. Create it
    // once the view has settled, and after the view, so that it is destroyed first.
    explicit PaintedArea(QWidget *widget) { widget->installEventFilter(this); }
    // Running total over all paint events, with repeated areas counted again each time. Nothing in
    // the class resets it, so a test that measures single steps sets it to 0 before each.
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // The rectangles of one region do not overlap, so their areas add up to exactly what
            // the event repaints. The bounding rectangle would count too much when two distant
            // bars are repainted.
            for (const QRect &rect : static_cast<QPaintEvent *>(event)->region())
                pixels += qint64(rect.width()) * rect.height();
        }
        // Returning false passes the event on to the widget. Returning true would swallow the
        // paint and leave the viewport stale.
        return false;
    }
};

} // namespace

// Qt Test calls the private slots by name: initTestCase once, init before each test function and
// before each of its data rows. A slot ending in _data fills the table for the slot of the same
// name, and QFETCH reads the current row by column name, so names and types must match there.
class TestCalendarPainting : public QObject
{
    Q_OBJECT

private slots:
    // Test mode redirects the standard paths to separate locations, so the tests leave the user's
    // own files and settings alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { startClean(); }

    void oneNightCoversExactlyOneColumn();
    void stayCoversItsNightsNotItsDeparture();
    void cancelledStaysAreNotDrawn_data();
    void cancelledStaysAreNotDrawn();
    void backToBackStaysAreBothVisible();
    void higherPriorityLiesOnTop();
    void barScrolledUnderRoomColumnKeepsItsEnd();
    void roomColumnStaysPinned();
    void barColour_data();
    void barColour();
    void barText_data();
    void barText();
    void fontSizeIsBounded_data();
    void fontSizeIsBounded();
    void cacheIsReusedWhileTheViewStaysInside();
    void barTextFollowsChanges_data();
    void barTextFollowsChanges();
    void zoomShowsWhatAFreshViewShows_data();
    void zoomShowsWhatAFreshViewShows();
    void birthdayMarkerOnTodaysColumn();
    void hoverShowsWhatAFreshPaintShows_data();
    void hoverShowsWhatAFreshPaintShows();
    void aNewModelIsPaintedOnce();
};

void TestCalendarPainting::oneNightCoversExactlyOneColumn()
{
    Model model(2);
    const int label = model.addLabel(Red.name());
    const QDate day(2026, 3, 10);
    // Arrival on the 10th and departure on the 11th make one night. The stay lies in row 1 so that
    // row 0 can show that the bar does not spill into another room.
    model.addStay(1, day, day.addDays(1), BookingStatus::Confirmed, label);
    auto view = shownView(&model.store);
    const QImage shot = screenshot(*view);
    const int col = column(*view, day);

    QVERIFY(sameColor(shot.pixelColor(barPoint(*view, 1, col)), Red));
    QVERIFY(!sameColor(shot.pixelColor(barPoint(*view, 1, col - 1)), Red, 60));
    QVERIFY(!sameColor(shot.pixelColor(barPoint(*view, 1, col + 1)), Red, 60));
    QVERIFY(!sameColor(shot.pixelColor(barPoint(*view, 0, col)), Red, 60));
    // Edges: two pixels in from either side of the column, no further.
    const int y = barPoint(*view, 1, col).y();
    // right is the first pixel of the next column, so this column ends at right - 1. The samples
    // left + 4 and right - 5 thus lie equally far in, four pixels from the first and last pixel,
    // which leaves room for the gap at each side.
    const int left = view->dayColumnX(col);
    const int right = view->dayColumnX(col + 1);
    QVERIFY(sameColor(shot.pixelColor(left + 4, y), Red));
    QVERIFY(sameColor(shot.pixelColor(right - 5, y), Red));
    QVERIFY(!sameColor(shot.pixelColor(left - 1, y), Red, 60));
    QVERIFY(!sameColor(shot.pixelColor(right + 1, y), Red, 60));
}

void TestCalendarPainting::stayCoversItsNightsNotItsDeparture()
{
    Model model(1);
    const int label = model.addLabel(Green.name());
    model.addStay(0, QDate(2026, 3, 3), QDate(2026, 3, 6), BookingStatus::Confirmed, label);
    auto view = shownView(&model.store);
    const QImage shot = screenshot(*view);
    // Arrival on the 3rd and departure on the 6th give the nights of the 3rd, 4th and 5th. The
    // columns of the 2nd and the 6th must stay free, which catches a bar that is one day off at
    // either end.
    for (int day = 3; day <= 5; ++day)
        QVERIFY2(sameColor(shot.pixelColor(barPoint(*view, 0, column(*view, QDate(2026, 3, day)))), Green),
                 qPrintable(QString::number(day)));
    QVERIFY(!sameColor(shot.pixelColor(barPoint(*view, 0, column(*view, QDate(2026, 3, 6)))), Green, 60));
    QVERIFY(!sameColor(shot.pixelColor(barPoint(*view, 0, column(*view, QDate(2026, 3, 2)))), Green, 60));
}

void TestCalendarPainting::cancelledStaysAreNotDrawn_data()
{
    // The status travels as an int, so the enum needs no metatype registration; the test casts it
    // back.
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("cancelled") << int(BookingStatus::Cancelled) << false;
    QTest::newRow("cancelled online") << int(BookingStatus::CancelledOnline) << false;
    QTest::newRow("checked out") << int(BookingStatus::CheckedOut) << true;
    QTest::newRow("no-show") << int(BookingStatus::NoShow) << true;
}

void TestCalendarPainting::cancelledStaysAreNotDrawn()
{
    QFETCH(int, status);
    QFETCH(bool, drawn);
    Model model(1);
    const int label = model.addLabel(Blue.name());
    const QDate day(2026, 3, 12);
    model.addStay(0, day, day.addDays(2), BookingStatus(status), label);
    auto view = shownView(&model.store);
    const QImage shot = screenshot(*view);
    QCOMPARE(view->cachedBookings().size(), 1); // in the cache, whatever its status
    QCOMPARE(sameColor(shot.pixelColor(barPoint(*view, 0, column(*view, day))), Blue), drawn);
    // The hit test has to agree with the picture: a stay that is not drawn must not be found under
    // its cell either, although it is in the cache.
    QCOMPARE(view->bookingIdAt(0, column(*view, day)) > 0, drawn);
}

void TestCalendarPainting::backToBackStaysAreBothVisible()
{
    Model model(1);
    const int red = model.addLabel(Red.name());
    const int green = model.addLabel(Green.name());
    // The change day is the departure of the first stay and the arrival of the second. Its column
    // belongs to the second stay, in the picture as well as in the hit test.
    const QDate change(2026, 3, 15);
    const int first = model.addStay(0, change.addDays(-2), change, BookingStatus::Confirmed, red);
    const int second = model.addStay(0, change, change.addDays(2), BookingStatus::Confirmed, green);
    auto view = shownView(&model.store);
    const QImage shot = screenshot(*view);
    const int col = column(*view, change);
    QVERIFY(sameColor(shot.pixelColor(barPoint(*view, 0, col - 1)), Red));
    QVERIFY(sameColor(shot.pixelColor(barPoint(*view, 0, col)), Green));
    QVERIFY(sameColor(shot.pixelColor(barPoint(*view, 0, col + 1)), Green));
    QCOMPARE(view->bookingIdAt(0, col - 1), first);
    QCOMPARE(view->bookingIdAt(0, col), second);
}

void TestCalendarPainting::higherPriorityLiesOnTop()
{
    Model model(2);
    const QDate day(2026, 3, 8);
    // Configured status colours (no labels) tell the statuses apart.
    QVariantMap settings;
    settings.insert(QStringLiteral("status_colors/tentative"), Red.name());
    settings.insert(QStringLiteral("status_colors/confirmed"), Green.name());
    // Row 0 sets tentative (7) against confirmed (5), so Red must be on top. Row 1 sets new online
    // (9) against confirmed (5), so the Blue of its label must be.
    settings.insert(QStringLiteral("priority_tentative"), 7);
    settings.insert(QStringLiteral("priority_confirmed"), 5);
    settings.insert(QStringLiteral("priority_new_online"), 9);
    model.store.setSettings(ModelData::OccupancySettings, settings);
    // The higher priority is stored first each time, so list order alone
    // would put it below.
    model.addStay(0, day, day.addDays(2), BookingStatus::Tentative);
    model.addStay(0, day, day.addDays(2), BookingStatus::Confirmed);
    model.addStay(1, day, day.addDays(2), BookingStatus::NewOnline, model.addLabel(Blue.name()));
    model.addStay(1, day, day.addDays(2), BookingStatus::Confirmed);

    auto view = shownView(&model.store);
    QImage shot = screenshot(*view);
    QVERIFY(sameColor(shot.pixelColor(barPoint(*view, 0, column(*view, day))), Red));
    QVERIFY(sameColor(shot.pixelColor(barPoint(*view, 1, column(*view, day))), Blue));

    // With 8, confirmed now beats tentative (7) but still loses to new online (9). Row 0 has to
    // turn from Red to Green while row 1 stays Blue, so the order follows the settings and not a
    // fixed rank of statuses.
    settings.insert(QStringLiteral("priority_confirmed"), 8);
    model.store.setSettings(ModelData::OccupancySettings, settings);
    view->refreshBookings();
    shot = screenshot(*view);
    QVERIFY(sameColor(shot.pixelColor(barPoint(*view, 0, column(*view, day))), Green));
    QVERIFY(sameColor(shot.pixelColor(barPoint(*view, 1, column(*view, day))), Blue));
}

void TestCalendarPainting::barScrolledUnderRoomColumnKeepsItsEnd()
{
    Model model(1);
    const int label = model.addLabel(Red.name());
    model.addStay(0, QDate(2026, 3, 2), QDate(2026, 3, 9), BookingStatus::Confirmed, label);
    auto view = shownView(&model.store, 600, 300);
    const int w = view->laidOutDayWidth();
    // The extra 10 pixels stop the scroll inside a day column, so the room column cuts through the
    // bar instead of meeting a column boundary.
    view->horizontalScrollBar()->setValue(3 * w + 10);
    const QImage shot = screenshot(*view);
    // The departure is on the 9th, so the last night, and with it the visible end of the bar, is
    // in the column of the 8th.
    const int lastNight = column(*view, QDate(2026, 3, 8));
    const QPoint end = barPoint(*view, 0, lastNight);
    QVERIFY(sameColor(shot.pixelColor(end), Red));
    QVERIFY(sameColor(shot.pixelColor(view->dayColumnX(lastNight + 1) - 5, end.y()), Red));
    QVERIFY(!sameColor(shot.pixelColor(barPoint(*view, 0, lastNight + 1)), Red, 60));
    // Under the room column the bar is hidden.
    QVERIFY(!sameColor(shot.pixelColor(view->roomColumnPaintWidth() - 10, end.y()), Red, 60));
    QVERIFY(sameColor(shot.pixelColor(view->roomColumnPaintWidth() + 5, end.y()), Red));
}

void TestCalendarPainting::roomColumnStaysPinned()
{
    Model model(2);
    auto view = shownView(&model.store, 600, 300);
    // Four pixels below the top of row 1 and 20 from the left, a point that belongs to the room
    // column at any scroll position. Its colour is compared exactly, without tolerance, before and
    // after scrolling.
    const QPoint inRoomColumn(20, view->rowViewportPosition(1) + 4);
    const QColor before = screenshot(*view).pixelColor(inRoomColumn);
    view->horizontalScrollBar()->setValue(500);
    QApplication::processEvents();
    QCOMPARE(screenshot(*view).pixelColor(inRoomColumn), before);
    QCOMPARE(view->columnAtX(20), 0);
    // Column 0 is the room column, so day columns count from 1. If a day were 40 pixels wide, 500
    // scrolled pixels would hide 500 / 40 = 12 whole days, and the first day column beside the
    // room column would be 13.
    QCOMPARE(view->columnAtX(view->roomColumnPaintWidth()), 500 / view->laidOutDayWidth() + 1);
}

void TestCalendarPainting::barColour_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("labelColor"); // "-": no label
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QColor>("expected");

    const QVariantMap none;
    QVariantMap configured;
    // #102030 is (16, 32, 48), far from the built-in colours, so a row's result tells which source
    // won. The offer entry is there to be ignored: offers are expected to keep their built-in
    // colour.
    configured.insert(QStringLiteral("status_colors/confirmed"), QStringLiteral("#102030"));
    configured.insert(QStringLiteral("status_colors/offer"), QStringLiteral("#102030"));
    auto withTransparency = [](int t) {
        QVariantMap map;
        map.insert(QStringLiteral("transparency"), t);
        return map;
    };
    // The setting is a percentage of opacity, despite its name: 50 gives 255 * 50 / 100 = 127.5,
    // cut to 127. Values out of range are clamped, so 150 ends at 255 and -10 at 0.
    QColor half(33, 150, 243, 127);
    QTest::newRow("built-in") << int(BookingStatus::Confirmed) << "-" << none << QColor(33, 150, 243, 220);
    // A label with a valid colour goes before the configured status colour.
    QTest::newRow("label") << int(BookingStatus::Confirmed) << "#ff8800" << configured << QColor(255, 136, 0);
    // A label whose colour is empty or invalid still rules out the configured status colour: the
    // result is the built-in one with its alpha of 220, not #102030.
    QTest::newRow("label without colour") << int(BookingStatus::Confirmed) << "" << configured
                                          << QColor(33, 150, 243, 220);
    QTest::newRow("invalid label colour") << int(BookingStatus::Confirmed) << "kein" << configured
                                          << QColor(33, 150, 243, 220);
    QTest::newRow("configured") << int(BookingStatus::Confirmed) << "-" << configured << QColor(16, 32, 48);
    QTest::newRow("no configured offers") << int(BookingStatus::Offer) << "-" << configured
                                          << QColor(129, 199, 132, 220);
    QTest::newRow("transparency 50") << int(BookingStatus::Confirmed) << "-" << withTransparency(50) << half;
    QTest::newRow("transparency 150") << int(BookingStatus::Confirmed) << "-" << withTransparency(150)
                                      << QColor(33, 150, 243, 255);
    QTest::newRow("transparency -10") << int(BookingStatus::Confirmed) << "-" << withTransparency(-10)
                                      << QColor(33, 150, 243, 0);
}

void TestCalendarPainting::barColour()
{
    // The colour is asked of BookingBarStyle directly, for a booking that is never stored and
    // without a view. The "-" stands for no label at all, while an empty string creates a label
    // without a colour; the two lead to different results.
    QFETCH(int, status);
    QFETCH(QString, labelColor);
    QFETCH(QVariantMap, settings);
    QFETCH(QColor, expected);
    Model model(1);
    Booking booking;
    booking.status = BookingStatus(status);
    if (labelColor != QLatin1String("-"))
        booking.label_id = model.addLabel(labelColor);
    const QColor color = BookingBarStyle::barColor(&model.store, booking, settings);
    // rgba() includes the alpha channel, which the transparency rows depend on; rgb() would let
    // them all pass.
    QCOMPARE(color.rgba(), expected.rgba());
}

void TestCalendarPainting::barText_data()
{
    QTest::addColumn<QString>("labeling");
    QTest::addColumn<int>("guest");      // 0 none, 1 main contact, 2 missing guest
    QTest::addColumn<bool>("furtherGuests");
    QTest::addColumn<int>("children");
    QTest::addColumn<bool>("times");
    QTest::addColumn<bool>("label");
    QTest::addColumn<QString>("expected");

    QTest::newRow("main contact") << "main_contact" << 1 << false << 0 << false << false
                                  << "Berg, Anna\n1 Pers.";
    // Children are appended to the adults as "1+2" and not added up; without children the plus
    // sign is left out.
    QTest::newRow("children") << "main_contact" << 1 << false << 2 << false << false << "Berg, Anna\n1+2 Pers.";
    // A booking without a guest shows the single word and no line for the persons, whereas a guest
    // id that leads nowhere keeps that line, as the next row shows.
    QTest::newRow("no guest") << "main_contact" << 0 << false << 0 << false << false << "Neu";
    QTest::newRow("missing guest") << "main_contact" << 2 << false << 0 << false << false << "Unbekannt\n1 Pers.";
    // With guest_names the further guests replace the main contact, joined by commas. Without any,
    // the text falls back to the main contact, and if that guest is missing too, to "Unbekannt".
    // The number of persons comes from the booking, so two further guests still read "1 Pers.".
    QTest::newRow("guest names, none further") << "guest_names" << 1 << false << 0 << false << false
                                               << "Berg, Anna\n1 Pers.";
    QTest::newRow("guest names") << "guest_names" << 1 << true << 0 << false << false
                                 << "Klein, Carl, Ost, Dora\n1 Pers.";
    QTest::newRow("guest names, nobody") << "guest_names" << 2 << false << 0 << false << false
                                         << "Unbekannt\n1 Pers.";
    QTest::newRow("individual") << "individual" << 1 << false << 0 << false << false
                                << "Liebe Anna\n1 Pers.";
    // Fixes the order of the lines: label, name, persons, times.
    QTest::newRow("times and label") << "main_contact" << 1 << false << 0 << true << true
                                     << "VIP\nBerg, Anna\n1 Pers.\nAn: 14:30 / Ab: 10:00";
}

void TestCalendarPainting::barText()
{
    QFETCH(QString, labeling);
    QFETCH(int, guest);
    QFETCH(bool, furtherGuests);
    QFETCH(int, children);
    QFETCH(bool, times);
    QFETCH(bool, label);
    QFETCH(QString, expected);

    Model model(1);
    // The salutation is set for every row and must show up in the "individual" one alone.
    if (Guest *main = model.store.guestService().guestById(model.guestId))
        main->individual_salutation = QStringLiteral("Liebe Anna");
    Booking booking;
    booking.room_id = model.roomIds.first();
    booking.guest_id = guest == 0 ? 0 : guest == 1 ? model.guestId : 999;
    booking.children = children;
    booking.start_date = at(QDate(2026, 3, 2));
    booking.end_date = at(QDate(2026, 3, 4));
    if (times) {
        booking.check_in_time = QTime(14, 30);
        booking.check_out_time = QTime(10, 0);
    }
    if (label)
        booking.label_id = model.addLabel(QStringLiteral("#123456"), QStringLiteral("VIP"));
    // The booking is stored before the guest entries are made, because they refer to it by
    // booking.id.
    model.store.bookingService().addBooking(booking);
    if (furtherGuests) {
        for (const auto &name : {qMakePair(QStringLiteral("Carl"), QStringLiteral("Klein")),
                                 qMakePair(QStringLiteral("Dora"), QStringLiteral("Ost"))}) {
            Guest further;
            further.first_name = name.first;
            further.last_name = name.second;
            BookingGuest entry;
            entry.booking_id = booking.id;
            entry.guest_id = model.store.guestService().addGuest(further);
            model.store.guestService().addBookingGuest(entry);
        }
    }
    QVariantMap bookingSettings;
    bookingSettings.insert(QStringLiteral("default_labeling"), labeling);
    QCOMPARE(BookingBarStyle::barText(&model.store, booking, QVariantMap(), bookingSettings), expected);

    // Second pass with the persons and the label switched off. The expected text is derived from
    // the full one: "VIP", "Berg, Anna", "1 Pers." and the times shrink to "Berg, Anna" and the
    // times. The pattern also takes "1+2 Pers.", and "Neu" has nothing to lose.
    bookingSettings.insert(QStringLiteral("show_guest_count"), false);
    QVariantMap occupancy;
    occupancy.insert(QStringLiteral("show_labels"), false);
    QString reduced = expected;
    reduced.remove(QRegularExpression(QStringLiteral("\n[0-9+]+ Pers\\.")));
    if (label)
        reduced.remove(QStringLiteral("VIP\n"));
    QCOMPARE(BookingBarStyle::barText(&model.store, booking, occupancy, bookingSettings), reduced);
    QVERIFY(BookingBarStyle::barText(nullptr, booking, occupancy, bookingSettings).isEmpty());
}

void TestCalendarPainting::fontSizeIsBounded_data()
{
    // A QVariant column lets an invalid value stand for a missing key, which must give the default
    // of 9. Present values are held between 6 and 16, so 3 becomes 6 and 20 becomes 16.
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<int>("expected");
    QTest::newRow("absent") << QVariant() << 9;
    QTest::newRow("3") << QVariant(3) << 6;
    QTest::newRow("12") << QVariant(12) << 12;
    QTest::newRow("20") << QVariant(20) << 16;
}

void TestCalendarPainting::fontSizeIsBounded()
{
    QFETCH(QVariant, setting);
    QFETCH(int, expected);
    QVariantMap settings;
    if (setting.isValid())
        settings.insert(QStringLiteral("booking_font_size"), setting);
    QCOMPARE(BookingBarStyle::fontPointSize(settings), expected);
}

void TestCalendarPainting::cacheIsReusedWhileTheViewStaysInside()
{
    Model model(1);
    model.addStay(0, QDate(2026, 3, 5), QDate(2026, 3, 7));
    // Lies 125 days in, so that there is a stay to show after the scroll by 120 days further down.
    model.addStay(0, rangeStart().addDays(125), rangeStart().addDays(127));
    auto view = shownView(&model.store, 600, 300);
    view->setDateRange(rangeStart(), 12);
    screenshot(*view);
    const QDate from = view->cacheFrom();
    QVERIFY(from.isValid());
    // The cache reaches 90 days back from the first day shown. This start date serves as its
    // fingerprint: as long as it does not move, the cache was not loaded for another range.
    QCOMPARE(from, rangeStart().addDays(-90));

    // A few days further: the same cache.
    view->horizontalScrollBar()->setValue(5 * view->laidOutDayWidth());
    screenshot(*view);
    QCOMPARE(view->cacheFrom(), from);

    // More than 90 days further: reloaded.
    view->horizontalScrollBar()->setValue(120 * view->laidOutDayWidth());
    screenshot(*view);
    QVERIFY(view->cacheFrom() > from);

    // A zoom step shows the same bookings: the cache stays while the view
    // lies inside it.
    const QDate kept = view->cacheFrom();
    view->setZoomLevel(-1);
    screenshot(*view);
    QCOMPARE(view->cacheFrom(), kept);
}

void TestCalendarPainting::zoomShowsWhatAFreshViewShows_data()
{
    QTest::addColumn<QList<int>>("levels");
    QTest::newRow("in") << QList<int>{0, 4};
    QTest::newRow("out") << QList<int>{4, -3};
    // Returning to levels already visited checks that a layout kept from an earlier visit is not
    // reused at the wrong width.
    QTest::newRow("back and forth") << QList<int>{0, 3, 0, 3, -4, 1, 0};
}

void TestCalendarPainting::zoomShowsWhatAFreshViewShows()
{
    // Laid out bar texts are kept over a zoom step: at every level the
    // lines must be shortened as in a view that starts at that level.
    // Stays of one to eight nights put some bar's lines near their
    // shortening point at every level.
    QFETCH(QList<int>, levels);
    Model model(8);
    Guest guest = *model.store.guestService().guestById(model.guestId);
    // Long names and a label give the bars several lines that have to be shortened, so a stale
    // layout becomes visible in the picture.
    guest.first_name = QStringLiteral("Annemarie");
    guest.last_name = QStringLiteral("Bergmann-Wiesental");
    QVERIFY(model.store.guestService().updateGuest(guest));
    const int label = model.addLabel(Blue.name(), QStringLiteral("Stammgast"));
    // One stay per row, from one night in row 0 to eight nights in row 7, all arriving on the same
    // day.
    for (int nights = 1; nights <= 8; ++nights)
        model.addStay(nights - 1, QDate(2026, 3, 2), QDate(2026, 3, 2).addDays(nights), BookingStatus::Confirmed,
                      label);
    auto view = shownView(&model.store, 1000, 420);
    for (const int level : std::as_const(levels)) {
        view->setZoomLevel(level);
        view->horizontalScrollBar()->setValue(0);
        const QImage zoomed = screenshot(*view);

        auto fresh = std::make_unique<CalendarView>(&model.store);
        // The level is set before the view is first shown, so it has no layout from another level
        // to carry over. Size, date range and scroll position must match the zoomed view, or the
        // pictures would differ for reasons other than the texts.
        fresh->setZoomLevel(level);
        fresh->resize(view->size());
        fresh->show();
        fresh->setDateRange(rangeStart(), 1);
        fresh->horizontalScrollBar()->setValue(0);
        QApplication::processEvents();
        QVERIFY2(zoomed == screenshot(*fresh), qPrintable(QStringLiteral("level %1").arg(level)));
    }
}

void TestCalendarPainting::barTextFollowsChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("persons") << "persons";
    QTest::newRow("guest renamed") << "guest";
    QTest::newRow("labels hidden") << "settings";
}

void TestCalendarPainting::barTextFollowsChanges()
{
    // Bar texts are kept over a refill of the cache; after a change the
    // view must paint what a view opened afresh paints.
    QFETCH(QString, change);
    Model model(2);
    const int label = model.addLabel(Blue.name(), QStringLiteral("VIP"));
    const int id = model.addStay(0, QDate(2026, 3, 5), QDate(2026, 3, 9), BookingStatus::Confirmed, label);
    model.addStay(1, QDate(2026, 3, 6), QDate(2026, 3, 10));
    auto view = shownView(&model.store);
    const QImage before = screenshot(*view);

    // The persons and guest branches change the store through its services and call nothing on the
    // view, so the view has to notice by itself. The settings branch asks for the refresh
    // explicitly.
    if (change == QLatin1String("persons")) {
        Booking booking = *model.store.bookingService().bookingById(id);
        booking.adults = 3;
        QVERIFY(model.store.bookingService().updateBooking(booking));
    } else if (change == QLatin1String("guest")) {
        Guest guest = *model.store.guestService().guestById(model.guestId);
        guest.last_name = QStringLiteral("Wintergrün");
        QVERIFY(model.store.guestService().updateGuest(guest));
    } else {
        QVariantMap occupancy = model.store.settings(ModelData::OccupancySettings);
        occupancy.insert(QStringLiteral("show_labels"), false);
        model.store.setSettings(ModelData::OccupancySettings, occupancy);
        view->refreshBookings();
    }
    const QImage after = screenshot(*view);
    // Without this check the comparison below could pass although the change had no visible effect
    // at all.
    QVERIFY(after != before);
    auto fresh = shownView(&model.store);
    QCOMPARE(after, screenshot(*fresh));
}

void TestCalendarPainting::birthdayMarkerOnTodaysColumn()
{
    // Pixels of the marker's colour in the top strip of a column.
    auto markerPixels = [](const QImage &shot, int x, int width) {
        // Counts matching pixels in the top 18 pixel rows from x over the given width, so one
        // helper serves a single column as well as the whole viewport.
        int count = 0;
        for (int px = x; px < x + width; ++px) {
            for (int py = 0; py < 18; ++py) {
                if (sameColor(shot.pixelColor(px, py), QColor(233, 30, 140), 60))
                    ++count;
            }
        }
        return count;
    };
    Model model(2);
    // The marker depends on the real current date, so the view is moved to begin three days before
    // it instead of using the fixture's fixed range.
    const QDate today = QDate::currentDate();
    auto view = shownView(&model.store, 800, 300);
    view->setDateRange(today.addDays(-3), 1);
    view->horizontalScrollBar()->setValue(0);
    const int col = column(*view, today);
    QCOMPARE(markerPixels(screenshot(*view), view->dayColumnX(col), view->laidOutDayWidth()), 0);

    Guest birthdayChild;
    birthdayChild.first_name = QStringLiteral("Ella");
    // 1990 had no 29 February, and an invalid date must not be stored. On a 29 February the day
    // becomes 28, the comparison below then finds 28 against 29, and the test is skipped; on any
    // other day the birthday matches today.
    birthdayChild.birthday = QDate(1990, today.month(), today.day() > 28 && today.month() == 2 ? 28 : today.day());
    if (birthdayChild.birthday.month() != today.month() || birthdayChild.birthday.day() != today.day())
        QSKIP("today has no birthday date in 1990");
    model.store.guestService().addGuest(birthdayChild);
    view->refreshBookings();
    QImage shot = screenshot(*view);
    QVERIFY(markerPixels(shot, view->dayColumnX(col), view->laidOutDayWidth()) > 0);
    // The column two days later must stay free of the marker, which shows that it belongs to today
    // and not to the whole header.
    QCOMPARE(markerPixels(shot, view->dayColumnX(col + 2), view->laidOutDayWidth()), 0);

    // Today scrolled out of view: no marker anywhere.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    shot = screenshot(*view);
    QCOMPARE(markerPixels(shot, 0, shot.width()), 0);
}

void TestCalendarPainting::aNewModelIsPaintedOnce()
{
    // More rooms than the view's height holds: the vertical scroll bar
    // comes with the model, and the view must not be drawn a second time,
    // one scroll bar narrower, after its first paint.
    Model model(30);
    model.addStay(0, rangeStart().addDays(2), rangeStart().addDays(5));
    // The view starts without rooms, so its viewport has the full width and the scroll bar can
    // arrive only with the new model.
    Model empty(0);
    auto view = shownView(&empty.store, 800, 300);
    QVERIFY(!view->verticalScrollBar()->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));

    // Counting starts after the window is exposed, so the paints of its first appearance are left
    // out.
    PaintedArea painted(view->viewport());
    view->setDataStore(&model.store);
    // Runs the event loop long enough for a late second paint to arrive and be counted.
    QTest::qWait(50);
    QVERIFY(view->verticalScrollBar()->isVisible());
    // The size is read after the scroll bar has appeared, since that narrows the viewport. For 780
    // by 280 pixels the total must be exactly 218400; a second full paint would double it, and a
    // first paint at the old width would exceed it.
    const QSize shown = view->viewport()->size();
    QCOMPARE(painted.pixels, qint64(shown.width()) * shown.height());
}

QUELMONT_TEST_MAIN(TestCalendarPainting)
#include "TestCalendarPainting.moc"

void TestCalendarPainting::hoverShowsWhatAFreshPaintShows_data()
{
    QTest::addColumn<bool>("flat");
    // Higher means more opaque: 100 hides what lies beneath, while 55 lets it show through.
    // See-through bars are the harder case, since painting one again without clearing its
    // background would darken it.
    QTest::addColumn<int>("transparency");
    QTest::addColumn<int>("scroll"); // pixels scrolled right
    QTest::newRow("flat, opaque") << true << 100 << 0;
    QTest::newRow("flat, see-through") << true << 55 << 0;
    QTest::newRow("gradient, see-through") << false << 55 << 0;
    QTest::newRow("under the room column") << true << 55 << 60;
}

void TestCalendarPainting::hoverShowsWhatAFreshPaintShows()
{
    QFETCH(bool, flat);
    QFETCH(int, transparency);
    QFETCH(int, scroll);
    Model model(3);
    // Two stays on top of each other in part, one below them in the next
    // row, one reaching under the room column once scrolled.
    model.addStay(0, QDate(2026, 3, 1), QDate(2026, 3, 6), BookingStatus::Tentative);
    // Shares the nights of the 4th and 5th with the tentative stay above, which covers the 1st to
    // the 5th.
    model.addStay(0, QDate(2026, 3, 4), QDate(2026, 3, 9), BookingStatus::Confirmed);
    model.addStay(1, QDate(2026, 3, 5), QDate(2026, 3, 8));
    model.addStay(2, QDate(2026, 3, 2), QDate(2026, 3, 4));
    auto view = shownView(&model.store);
    // Starts from the stored settings so that the other keys survive; setSettings is handed the
    // whole map.
    QVariantMap settings = model.store.settings(ModelData::OccupancySettings);
    settings.insert(QStringLiteral("transparency"), transparency);
    settings.insert(QStringLiteral("flat_design"), flat);
    model.store.setSettings(ModelData::OccupancySettings, settings);
    view->refreshBookings();
    view->horizontalScrollBar()->setValue(scroll);
    // A scroll repaints the whole view a moment later; that repaint is not
    // a hover's.
    QTest::qWait(100);
    const auto at = [&view](int row, int day) { return cellCentre(*view, row, column(*view, QDate(2026, 3, day))); };
    // Parks the mouse on an empty cell, so the first step of the path is a real change from no
    // hover, reported as -1.
    QTest::mouseMove(view->viewport(), at(1, 25));
    QCOMPARE(view->hoveredBookingId(), -1);

    // In and out of the overlap, to the next rows, off the bars, back.
    const QList<QPoint> path{at(0, 2), at(0, 5), at(0, 8), at(1, 6), at(2, 3), at(2, 20), at(0, 3)};
    const QList<bool> hovers{true, true, true, true, true, false, true};
    const qint64 viewportPixels = qint64(view->viewport()->width()) * view->viewport()->height();
    PaintedArea painted(view->viewport());
    for (int i = 0; i < path.size(); ++i) {
        // Also discards the full repaint that freshPixels caused at the end of the previous step.
        painted.pixels = 0;
        QTest::mouseMove(view->viewport(), path.at(i));
        QCOMPARE(view->hoveredBookingId() > 0, hovers.at(i));
        // shownPixels processes the pending events, so the hover's paint has been delivered and
        // counted before the check below reads the total. freshPixels must wait until after that
        // check, because it repaints the whole viewport and would break the limit.
        const QImage shown = shownPixels(*view);
        // The lower bound holds for the empty cell as well: leaving a bar has to repaint it
        // without its highlight. In a viewport of 800 by 400 pixels the upper bound would be
        // 80000.
        QVERIFY2(painted.pixels > 0 && painted.pixels < viewportPixels / 4, qPrintable(QStringLiteral("a hover repaints its bars alone: step %1, %2 of %3 pixels").arg(i).arg(painted.pixels).arg(viewportPixels)));
        QCOMPARE(shown, freshPixels(*view));
    }
    // The path ends on a bar, so there is a hover to clear. sendEvent delivers at once and does
    // not take ownership, which is why the event may live on the stack.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.get(), &leave);
    QCOMPARE(view->hoveredBookingId(), -1);
    QCOMPARE(shownPixels(*view), freshPixels(*view));
}
