// On the small screens a guest house has (1280x720, 1366x768, and the
// former scaled to 125 %; CTest runs the class on each), the booking
// overview below the calendar shows its
// bookings and the border between them moves, and the big windows open
// inside the screen with their buttons in view.

#include "app/mainwindow.h"
#include "app/startup.h"
#include "booking_ui/bookingdetailwindow.h"
#include "booking_ui/bookingdialog.h"
#include "documents_ui/invoicedialog.h"
#include "fixtures/stays.h"
#include "masterdata_ui/guestmanagementwindow.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "support/testwidgets.h"
#include "support/testappdata.h"
#include "support/testmain.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QHeaderView>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

// initTestCase() prepares the application once, then init() builds a fresh house before each test
// and each data row. A test may therefore use up the store without harm to the next.
class TestSmallScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void overviewShowsBookingsBelowTheCalendar();
    void windowsFitWithTheirButtons_data();
    void windowsFitWithTheirButtons();

private:
    // Filled by init(). The overview test moves it into the main window and leaves it empty; the
    // window test lends it out as a plain pointer, so it has to outlive the window opened there.
    std::unique_ptr<DataStore> m_store;
    // The stay that begins today, the first one init() adds; the windows under test are opened for
    // it.
    int m_bookingId = 0;
};

namespace {

using TestSupport::visiblePart;

// Returns an empty string when the widget is in view as a whole, otherwise the reason for the
// failure message. A button of 100x30 with its lower 10 pixels cut off gives "100x20 of 100x30 in
// view". Null is accepted, so the result of findChild() can be passed on unchecked.
QString inView(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("missing");
    if (!widget->isVisible())
        return QStringLiteral("hidden");
    const QRect part = visiblePart(widget);
    if (part.size() != widget->size())
        return QStringLiteral("%1x%2 of %3x%4 in view")
            .arg(part.width()).arg(part.height()).arg(widget->width()).arg(widget->height());
    return QString();
}

} // namespace

void TestSmallScreens::initTestCase()
{
    // Test mode and the two names come before clearAppData() and QSettings(), because both the
    // standard paths and a default-constructed QSettings depend on them. In another order the
    // wrong places would be cleared and written.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
    TestSupport::clearAppData();
    // State kept under this name by an earlier run must not shape the windows that are measured
    // here.
    QSettings(QStringLiteral("QuelmontOstrel"), QStringLiteral("WindowState")).clear();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The tabs are looked up by their German titles further down, so language and locale are fixed
    // before the application is configured.
    QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("de"));
    // With the whole screen scaled, the pixels of the device.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size() * qApp->devicePixelRatio();
    QVERIFY2(screen == QSize(1280, 720) || screen == QSize(1366, 768),
             qPrintable(QStringLiteral("screen %1x%2").arg(screen.width()).arg(screen.height())));
    // Style, font, scale and the screen fit, as at the program's start.
    Startup::configureApplication(*qApp);
}

void TestSmallScreens::init()
{
    // Two buildings' rooms and eleven stays around today, as in a first week.
    m_store = std::make_unique<DataStore>();
    RoomType type;
    type.name = QStringLiteral("Doppelzimmer");
    type.max_capacity = 2;
    m_store->reference().addRoomType(type);
    QList<int> rooms;
    for (int i = 0; i < 6; ++i) {
        Room room;
        room.name = QStringLiteral("Zimmer %1").arg(101 + i);
        room.room_type_id = type.id;
        rooms << m_store->reference().addRoom(room);
    }
    Guest guest = Fixtures::namedGuest(QStringLiteral("Stefan"), QStringLiteral("Müller"));
    const int guestId = m_store->guestService().addGuest(guest);
    for (int i = 0; i < 11; ++i) {
        // Stays start two days apart and go round the six rooms, so no room is booked twice at
        // once: stay 0 and stay 6 share the first room, twelve days apart, and the last one, stay
        // 10, begins in twenty days.
        Booking stay = Fixtures::stay(rooms.at(i % rooms.size()), QDate::currentDate().addDays(2 * i), 2);
        stay.guest_id = guestId;
        stay.adults = 2;
        const int id = m_store->bookingService().addBooking(stay);
        if (i == 0)
            m_bookingId = id;
    }
}

void TestSmallScreens::overviewShowsBookingsBelowTheCalendar()
{
    MainWindow window;
    window.replaceDataStore(std::move(m_store));
    window.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The sizes are read once the start view has come to rest; before that they may still change.
    QVERIFY(QTest::qWaitFor([&window] { return window.startViewSettled(); }));

    auto *split = window.findChild<QSplitter *>(QStringLiteral("calendarSplitter"));
    QVERIFY(split);
    QCOMPARE(split->count(), 2);
    // Compared by class name, which needs no header of the calendar. The cast to QTableView below
    // builds on this check.
    QCOMPARE(QString::fromLatin1(split->widget(0)->metaObject()->className()), QStringLiteral("CalendarView"));
    QTableView *table = split->widget(1)->findChild<QTableView *>();
    QVERIFY(table);
    QCOMPARE(table->model()->rowCount(), 11);

    // Three rows at least in view at the start, the calendar no less than
    // two fifths of the page; on the page of the screen scaled to 125 %,
    // too low for both, two rows below the calendar's header and a room.
    const auto rowsInView = [table] {
        // Counts whole rows, as the integer division drops a partly visible one: 100 pixels at 30
        // a row are 3. The row count caps the result, because empty space below the last booking
        // shows nothing.
        return std::min(table->model()->rowCount(),
                        table->viewport()->height() / table->verticalHeader()->defaultSectionSize());
    };
    const bool scaled = qApp->devicePixelRatio() > 1;
    QVERIFY2(rowsInView() >= (scaled ? 2 : 3), qPrintable(QString::number(rowsInView())));
    const QString sizes = QStringLiteral("%1 / %2").arg(split->sizes().at(0)).arg(split->sizes().at(1));
    if (scaled) {
        auto *calendar = static_cast<QTableView *>(split->widget(0));
        QVERIFY2(calendar->viewport()->height() >= calendar->verticalHeader()->defaultSectionSize(), qPrintable(sizes));
    } else {
        // Two fifths without a division: sizes of 240 and 360 give 240 * 5 = 1200 against 600 * 2
        // = 1200 and just pass.
        QVERIFY2(split->sizes().at(0) * 5 >= (split->sizes().at(0) + split->sizes().at(1)) * 2, qPrintable(sizes));
    }

    // The user drags the border up: the list grows (on the scaled page as
    // far as the calendar's own minimum lets it), and stays so when the
    // window changes its size.
    const int before = rowsInView();
    // Handle 1 lies between the two widgets; QSplitter keeps handle 0 hidden.
    QSplitterHandle *handle = split->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    // 120 pixels up, measured from the grip in the handle's own coordinates. The space won has to
    // show as three more rows, or one on the scaled page.
    QTest::mouseMove(handle, grip - QPoint(0, 120));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip - QPoint(0, 120));
    QTest::qWait(0);
    QVERIFY2(rowsInView() >= before + (scaled ? 1 : 3), qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(rowsInView())));
    const int dragged = split->sizes().at(1);
    // Leaving the maximized state and returning to it ends at the same window size, so the list
    // must have exactly the height the user gave it.
    window.showNormal();
    window.showMaximized();
    QTest::qWait(0);
    QCOMPARE(split->sizes().at(1), dragged);
}

using Open = std::function<QWidget *(DataStore *, int bookingId)>;
// QTest keeps table columns as QVariant, so the function type must be known to the meta-type
// system before addColumn() and QFETCH use it.
Q_DECLARE_METATYPE(Open)

void TestSmallScreens::windowsFitWithTheirButtons_data()
{
    // An empty tab title means that no tab is switched, and an empty button list leaves the check
    // to the window's button boxes alone.
    QTest::addColumn<Open>("open");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("booking details, documents") << Open([](DataStore *store, int id) -> QWidget * {
        return new BookingDetailWindow(store, *store->bookingService().bookingById(id));
    }) << QStringLiteral("Schriftverkehr")
       << QStringList{QStringLiteral("createOfferButton"), QStringLiteral("createConfirmationButton"),
                      QStringLiteral("createInvoiceButton"), QStringLiteral("createLetterButton")};
    QTest::newRow("booking details, overview") << Open([](DataStore *store, int id) -> QWidget * {
        return new BookingDetailWindow(store, *store->bookingService().bookingById(id));
    }) << QStringLiteral("Übersicht") << QStringList{QStringLiteral("copyButton"), QStringLiteral("icalExportButton")};
    QTest::newRow("booking editor") << Open([](DataStore *store, int id) -> QWidget * {
        return new BookingDialog(store, store->bookingService().bookingById(id));
    }) << QString() << QStringList();
    QTest::newRow("invoice editor") << Open([](DataStore *store, int id) -> QWidget * {
        return new InvoiceDialog(store, *store->bookingService().bookingById(id));
    }) << QString() << QStringList();
    QTest::newRow("guest form") << Open([](DataStore *store, int) -> QWidget * {
        auto *window = new GuestManagementWindow(store);
        // Selects the one guest init() adds, so the form is measured with a guest in it.
        window->selectGuestById(store->guestList().first().id);
        return window;
    }) << QString() << QStringList();
}

void TestSmallScreens::windowsFitWithTheirButtons()
{
    QFETCH(Open, open);
    QFETCH(QString, tab);
    QFETCH(QStringList, buttons);

    // Owns the window whichever way the test ends, also through a failed check, and deletes it
    // while the store it was given still exists.
    std::unique_ptr<QWidget> window(open(m_store.get(), m_bookingId));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTest::qWait(0);
    // The area without task bars and the like, compared with the window including its frame: a
    // title bar outside the screen could not be grabbed.
    const QRect available = window->screen()->availableGeometry();
    QVERIFY2(available.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("%1x%2 on %3x%4").arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height()).arg(available.width()).arg(available.height())));
    if (!tab.isEmpty()) {
        auto *tabs = window->findChild<QTabWidget *>();
        QVERIFY(tabs);
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == tab)
                tabs->setCurrentIndex(i);
        }
        // The loop leaves the current tab alone when no title fits, so this is where a missing tab
        // shows.
        QCOMPARE(tabs->tabText(tabs->currentIndex()), tab);
        QTest::qWait(0);
    }
    for (const QString &name : buttons) {
        auto *button = window->findChild<QPushButton *>(name);
        const QString fault = inView(button);
        QVERIFY2(fault.isEmpty(), qPrintable(name + QStringLiteral(": ") + fault));
    }
    // Save and Cancel, or whatever the window's own row holds.
    for (QDialogButtonBox *box : window->findChildren<QDialogButtonBox *>()) {
        // A box on a page that is not shown has no buttons in view and is passed over.
        if (!box->isVisible())
            continue;
        for (QAbstractButton *button : box->buttons()) {
            const QString fault = inView(button);
            QVERIFY2(fault.isEmpty(), qPrintable(button->text() + QStringLiteral(": ") + fault));
        }
    }
}

QUELMONT_TEST_MAIN(TestSmallScreens)
#include "TestSmallScreens.moc"
