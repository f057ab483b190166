// Nothing a user should read is cut off, at 100 % and at 125 % interface
// scale: the lines of the booking bars, the month name in the calendar
// header once the 1st is scrolled out of view, long room names, the guest
// dock's status column and the tool bar's labelled fields. Each piece of
// text is measured by its own font's metrics against the clip it was
// painted under. CTest runs the whole test a second time with
// QT_SCALE_FACTOR=1.25.

#include "app/guestdockmodel.h"
#include "app/mainwindow.h"
#include "calendar_ui/calendarview.h"
#include "fixtures/stays.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "model/room.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"
#include "ui/uiscalemanager.h"
#include "textcliprecorder.h"
#include "support/testappdata.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QToolBar>
#include <QTreeView>
#include <QTest>

namespace {

const QString LongRoomName = QStringLiteral("Familienzimmer mit Seeblick und Balkon im Nordflügel");

// Three rooms, one with a long name; a booking of one person and one of a
// label, a name and two persons (three lines); a checked-in stay tonight.
DataStore *model()
{
    auto *store = new DataStore;
    RoomType type;
    type.name = QStringLiteral("Doppelzimmer");
    type.max_capacity = 2;
    store->reference().addRoomType(type);
    QList<int> rooms;
    for (const QString &name : {QStringLiteral("101"), QStringLiteral("102"), LongRoomName}) {
        Room room;
        room.name = name;
        room.room_type_id = type.id;
        rooms << store->reference().addRoom(room);
    }
    const QDate today = QDate::currentDate();
    Guest first = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Schmidt"));
    const int anna = store->guestService().addGuest(first);
    Guest second = Fixtures::namedGuest(QStringLiteral("Thomas"), QStringLiteral("Müller"));
    const int thomas = store->guestService().addGuest(second);
    Booking one = Fixtures::stay(rooms.at(0), today.addDays(1), 3);
    one.guest_id = anna;
    one.adults = 1;
    store->bookingService().addBooking(one);
    BookingLabel label;
    label.name = QStringLiteral("Stammgast");
    label.color = QStringLiteral("#8e24aa");
    const int labelId = store->bookingService().addBookingLabel(label);
    Booking three = Fixtures::stay(rooms.at(1), today.addDays(2), 4);
    three.guest_id = thomas;
    three.adults = 2;
    three.label_id = labelId;
    store->bookingService().addBooking(three);
    Booking tonight = Fixtures::stay(rooms.at(2), today.addDays(-1), 2, BookingStatus::CheckedIn);
    tonight.guest_id = thomas;
    store->bookingService().addBooking(tonight);
    return store;
}

QString describe(const TextClipRecorder::Piece &piece)
{
    const auto rect = [](const QRectF &r) {
        return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    return QStringLiteral("\"%1\" at %2 %3pt, clip %4").arg(piece.text, rect(piece.box)).arg(piece.font.pointSizeF()).arg(rect(piece.clip));
}

// Whole within its clip, half a pixel of rounding allowed.
bool shownWhole(const TextClipRecorder::Piece &piece)
{
    return piece.clip.adjusted(-0.5, -0.5, 0.5, 0.5).contains(piece.box);
}

// A cell the view's right edge cuts through is scrolled partly out of view,
// which is no clipping.
bool atRightEdge(const TextClipRecorder::Piece &piece, const QWidget *viewport)
{
    return piece.clip.right() >= viewport->width() - 0.5;
}

} // namespace

class TestMainWindowClipping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nothingIsCut_data();
    void nothingIsCut();
    void labelsGoWithTheirFields();
};

void TestMainWindowClipping::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
    TestSupport::clearAppData();
    QSettings(QStringLiteral("QuelmontOstrel"), QStringLiteral("WindowState")).clear();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("de"));
    LanguageManager::instance()->initialize(qApp);
}

void TestMainWindowClipping::nothingIsCut_data()
{
    QTest::addColumn<int>("percent");
    QTest::newRow("100 %") << 100;
    QTest::newRow("125 %") << 125;
}

void TestMainWindowClipping::nothingIsCut()
{
    QFETCH(int, percent);
    QSettings(QStringLiteral("Quelmont"), QStringLiteral("QuelmontOstrel")).setValue(QStringLiteral("app/uiScalePercent"), percent);
    UiScaleManager::instance()->loadSettings();
    UiScaleManager::instance()->apply();
    QCOMPARE(UiScaleManager::instance()->scalePercent(), percent);

    MainWindow window;
    window.replaceDataStore(std::unique_ptr<DataStore>(model()));
    window.resize(1600, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(QTest::qWaitFor([&window] { return window.startViewSettled(); }));
    auto *calendar = window.findChild<CalendarView *>();
    // Yesterday at the left edge: every stay lies wholly in view.
    const auto scrollToLeftEdge = [calendar](const QDate &day) {
        QScrollBar *bar = calendar->horizontalScrollBar();
        bar->setValue(bar->value() + calendar->dayColumnX(int(calendar->startDate().daysTo(day)) + 1)
                      - calendar->columnWidth(0));
        QApplication::processEvents();
    };
    scrollToLeftEdge(QDate::currentDate().addDays(-1));
    window.grab().save(QDir::current().filePath(
        QStringLiteral("clipping-%1-%2.png").arg(percent).arg(qApp->devicePixelRatio())));

    // Every line of every bar, and every room label, whole.
    const QList<TextClipRecorder::Piece> pieces = TextClipRecorder::record(calendar->viewport());
    QStringList texts;
    for (const TextClipRecorder::Piece &piece : pieces) {
        texts << piece.text;
        QVERIFY2(shownWhole(piece) || atRightEdge(piece, calendar->viewport()), qPrintable(describe(piece)));
    }
    for (const char *line : {"1 Pers.", "2 Pers.", "Stammgast", "Schmidt, Anna", "Müller, Thomas", "101 (0/2)"})
        QVERIFY2(texts.contains(QString::fromUtf8(line)), qPrintable(QString::fromUtf8(line) + QStringLiteral(" in ") + texts.join(QLatin1Char('|'))));
    // The long name ends in an ellipsis before its count; the tip has it all.
    const auto longLabel = std::find_if(texts.cbegin(), texts.cend(),
                                        [](const QString &text) { return text.startsWith(QStringLiteral("Familienzimmer")); });
    QVERIFY(longLabel != texts.cend());
    QVERIFY2(longLabel->endsWith(QStringLiteral("\u2026 (1/2)")), qPrintable(*longLabel));
    const QTableWidgetItem *roomItem = calendar->item(2, 0);
    QCOMPARE(roomItem->toolTip(), LongRoomName + QStringLiteral(" (1/2)"));

    // The month whose 1st lies left of the view is named in full, inside
    // the part of the header in view.
    const QDate firstOfMonth = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addMonths(1);
    scrollToLeftEdge(firstOfMonth.addDays(10));
    QHeaderView *header = calendar->horizontalHeader();
    const QString month = QLocale().standaloneMonthName(firstOfMonth.month()) + QLatin1Char(' ')
        + QString::number(firstOfMonth.year());
    bool named = false;
    for (const TextClipRecorder::Piece &piece : TextClipRecorder::record(header->viewport())) {
        QVERIFY2(shownWhole(piece) || atRightEdge(piece, header->viewport()), qPrintable(describe(piece)));
        if (piece.text == month) {
            named = true;
            QVERIFY2(piece.box.left() >= calendar->columnWidth(0) && piece.box.right() <= header->viewport()->width(),
                     qPrintable(describe(piece)));
        }
    }
    QVERIFY2(named, qPrintable(month));

    // The guest dock's status column lies inside the list and is as wide as
    // its widest cell wants.
    QAbstractItemView *guests = window.findChild<QDockWidget *>(QStringLiteral("guests_dock"))->findChild<QTreeView *>();
    QHeaderView *columns = static_cast<QTreeView *>(guests)->header();
    const int status = GuestDockModel::StatusColumn;
    QVERIFY2(columns->sectionViewportPosition(status) + guests->sizeHintForColumn(status) <= guests->viewport()->width(),
             qPrintable(QStringLiteral("%1 + %2 > %3").arg(columns->sectionViewportPosition(status))
                            .arg(guests->sizeHintForColumn(status)).arg(guests->viewport()->width())));
    QVERIFY(columns->sectionViewportPosition(status) + columns->sectionSizeHint(status) <= guests->viewport()->width());

    // The date fields show their dates whole.
    for (QDateEdit *edit : window.findChildren<QDateEdit *>()) {
        if (edit->isVisible())
            QVERIFY2(edit->width() >= edit->sizeHint().width(), qPrintable(edit->date().toString()));
    }
}

void TestMainWindowClipping::labelsGoWithTheirFields()
{
    // Whatever the width, a field label is shown exactly when its field is.
    for (const int width : {1200, 1400, 1600, 2200}) {
        MainWindow window;
        window.resize(width, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *bar = window.findChild<QToolBar *>(QStringLiteral("commandBar"));
        for (QLabel *label : bar->parentWidget()->findChildren<QLabel *>()) {
            if (!QStringList{"Von:", "bis", "Ansicht:", "Sprache:"}.contains(label->text()))
                continue;
            QWidget *pair = label->parentWidget();
            QWidget *field = pair->findChild<QDateEdit *>();
            if (!field)
                field = pair->findChild<QComboBox *>();
            QVERIFY2(field, qPrintable(label->text()));
            QCOMPARE(label->isVisible(), field->isVisible());
            if (field->isVisible() && pair->parentWidget() == bar)
                QVERIFY2(bar->rect().contains(pair->geometry()), qPrintable(QStringLiteral("%1 at %2").arg(label->text()).arg(width)));
        }
    }
}

QUELMONT_TEST_MAIN(TestMainWindowClipping)
#include "TestMainWindowClipping.moc"
