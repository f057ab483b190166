/*
 * Drives a real main window through a table in which each row names a bar action, the bookings
 * selected, the user's answer and the expected outcome. Four fixed bookings are put into the
 * window's own model, the row's letters are turned into ids and selected in the calendar, and the
 * action with the row's text is triggered. Message prompts take an answer set beforehand, while a
 * timer operates the modal status dialog from inside its event loop. Pending saves are waited for
 * before the signal spies start and again after the action, so the fixture's own changes stay out
 * of the counts.
 */
#include "app/mainwindow.h"
#include "calendar_ui/calendarview.h"
#include "fixtures/stays.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "persistence/asyncdatasaver.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"
#include "users/auditlogger.h"

#include "../booking_ui/promptrecorder.h"
#include "support/testappdata.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolBar>

// The five actions of the multi-selection bar, pressed on the bar: which
// bookings change, what the user is asked and told, the one change, the
// one save and the one audit entry with the real count.
class TestMainWindowBulk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void actions_data();
    void actions();
};

namespace {

// The fixture's bookings by letter: a and b form a group (b is never
// selected), c is checked in, d cancelled.
struct Stays {
    QMap<QChar, int> ids;
};

// The bookings go in first because grouping needs their ids: the group is made from a, then b
// joins it. The payment on a serves the delete row, which checks that it disappears with its
// booking.
Stays addStays(DataStore &model)
{
    Stays stays;
    const QString letters = QStringLiteral("abcd");
    const BookingStatus statuses[] = {BookingStatus::Confirmed, BookingStatus::Confirmed, BookingStatus::CheckedIn,
                                      BookingStatus::Cancelled};
    for (int i = 0; i < 4; ++i) {
        // All four are in room 0, so stays of length 2 start three days apart and do not overlap:
        // a today, then b, c and d after 3, 6 and 9 days.
        Booking booking = Fixtures::stay(0, QDate::currentDate().addDays(3 * i), 2, statuses[i]);
        stays.ids.insert(letters.at(i), model.bookingService().addBooking(booking));
    }
    const int group = model.bookingService().createGroupBooking(stays.ids.value('a'));
    model.bookingService().addBookingToGroup(stays.ids.value('b'), group);
    Payment payment;
    payment.booking_id = stays.ids.value('a');
    payment.amount_cents = 5000;
    model.records().addPayment(payment);
    return stays;
}

// Matches the exact visible text, so the table's action names must equal the bar's labels in the
// loaded language. Returns nullptr when no label matches.
QAction *barAction(MainWindow &window, const QString &text)
{
    for (QAction *action : window.findChild<QToolBar *>(QStringLiteral("multiSelectBar"))->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

void TestMainWindowBulk::initTestCase()
{
    // Has to come first: standard paths looked up from here on lead to Qt's test locations instead
    // of the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    TestSupport::clearAppData();
    QSettings(QStringLiteral("QuelmontOstrel"), QStringLiteral("WindowState")).clear();
    // The audit texts count in the catalogue's plural forms.
    LanguageManager::instance()->initialize(qApp);
}

void TestMainWindowBulk::init()
{
    // No data file from the row before: a new window saves only over a
    // file it has taken over.
    TestSupport::clearAppData();
}

// The statuses column holds the numeric BookingStatus values in the order a b c d. The fixture
// starts as 1136: a and b confirmed (1), c checked in (3), d cancelled (6). A row that changes
// nothing therefore expects 1136 again.
void TestMainWindowBulk::actions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("yes");          // the answer to the question
    QTest::addColumn<QString>("goneWhileAsked"); // deleted while the question is open
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("audit");     // empty: no entry
    QTest::addColumn<QString>("statuses");  // a b c d afterwards; "-" gone
    QTest::addColumn<bool>("cleared");

    // Of a, c and d only a can be checked in, since c already is and d is cancelled: 1 of 3, and
    // 1136 becomes 3136.
    QTest::newRow("check in") << "Einchecken" << "acd" << false << "" << QStringList{"Einchecken"}
                              << "1 von 3 Buchungen eingecheckt." << "eingecheckt 1 Buchung" << "3136" << false;
    // An action that finds nothing to do still reports and writes an audit entry, with the count
    // 0, but must cause neither a model change nor a save.
    QTest::newRow("check out, none checked in") << "Auschecken" << "ad" << false << "" << QStringList{"Auschecken"}
                                                << "0 von 2 Buchungen ausgecheckt." << "ausgecheckt 0 Buchungen"
                                                << "1136" << false;
    QTest::newRow("check out") << "Auschecken" << "cd" << false << "" << QStringList{"Auschecken"}
                               << "1 von 2 Buchungen ausgecheckt." << "ausgecheckt 1 Buchung" << "1146" << false;
    QTest::newRow("cancel, no") << "Stornieren" << "ac" << false << "" << QStringList{"Mehrfach-Stornierung"} << ""
                                << "" << "1136" << false;
    // The total stays at the three that were selected, although c is gone by the time the answer
    // is given and d was cancelled before. Only a is counted, which gives 61-6.
    QTest::newRow("cancel, one gone meanwhile")
        << "Stornieren" << "acd" << true << "c" << QStringList{"Mehrfach-Stornierung", "Storniert"}
        << "1 von 3 Buchungen storniert." << "storniert 1 Buchung" << "61-6" << true;
    QTest::newRow("delete, no") << "Löschen" << "ac" << false << "" << QStringList{"Mehrfach-Löschung"} << "" << ""
                                << "1136" << false;
    QTest::newRow("delete") << "Löschen" << "ac" << true << "" << QStringList{"Mehrfach-Löschung", "Gelöscht"}
                            << "2 von 2 Buchungen gelöscht." << "gelöscht 2 Buchungen" << "-1-6" << true;
    // Setting a status by hand skips nothing: even the cancelled d becomes an offer (8). The
    // unselected b keeps its 1 although it shares a group with a.
    QTest::newRow("status to offer") << "Status ändern" << "acd" << true << "" << QStringList{"Status geändert"}
                                     << "3 von 3 Buchungen aktualisiert." << "Status geändert 3 Buchungen (Angebot)"
                                     << "8188" << false;
    QTest::newRow("status, dialog cancelled") << "Status ändern" << "ac" << false << "" << QStringList() << "" << ""
                                              << "1136" << false;
}

void TestMainWindowBulk::actions()
{
    QFETCH(QString, action);
    QFETCH(QString, selected);
    QFETCH(bool, yes);
    QFETCH(QString, goneWhileAsked);
    QFETCH(QStringList, titles);
    QFETCH(QString, result);
    QFETCH(QString, audit);
    QFETCH(QString, statuses);
    QFETCH(bool, cleared);

    PromptRecorder prompts;
    MainWindow window;
    // The recorder is declared before the window, so it is destroyed after it and outlives
    // whatever the window still asks.
    prompts.attach(&window);
    DataStore &model = *window.dataStore();
    const Stays stays = addStays(model);
    auto *calendar = window.findChild<CalendarView *>();
    for (const QChar letter : selected)
        calendar->addToMultiSelection(model.bookingService().bookingById(stays.ids.value(letter)));
    // The window is not shown in this test, so isVisible() would be false; isVisibleTo() tells
    // whether the bar would appear along with it.
    QVERIFY(window.findChild<QToolBar *>(QStringLiteral("multiSelectBar"))->isVisibleTo(&window));
    window.waitForPendingSaves();

    prompts.answers = {yes ? QMessageBox::Yes : QMessageBox::No};
    // A prompt with just an OK button is the closing notice; other buttons mean the question, and
    // that is the moment at which the booking has to vanish.
    prompts.whileOpen = [&](const MessagePrompt::Request &request) {
        if (request.buttons != QMessageBox::Ok && !goneWhileAsked.isEmpty())
            model.bookingService().deleteBooking(stays.ids.value(goneWhileAsked.at(0)));
    };
    // The status dialog: "Angebot" and OK, or Cancel.
    QTimer driver;
    // trigger() does not return while the dialog is open, so the dialog is found and answered by
    // polling from its own event loop.
    connect(&driver, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->windowTitle() != QStringLiteral("Status ändern"))
            return;
        auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("bulkStatusCombo"));
        QCOMPARE(combo->count(), 11);
        QCOMPARE(combo->currentData().toInt(), 0);
        combo->setCurrentIndex(combo->findData(int(BookingStatus::Offer)));
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        buttons->button(yes ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    driver.start(20);

    auto *saver = window.houseFile().findChild<AsyncDataSaver *>();
    QSignalSpy saves(saver, &AsyncDataSaver::saveFinished);
    QSignalSpy changes(&model, &DataStore::changed);
    // The audit log is shared by the whole process and keeps entries from earlier rows, so the
    // difference is compared, not the total.
    const int auditBefore = int(AuditLogger::instance().allEntries().size());
    barAction(window, action)->trigger();
    driver.stop();
    window.waitForPendingSaves();

    QCOMPARE(prompts.titles(), titles);
    if (!result.isEmpty())
        QCOMPARE(prompts.lastText(), result);
    const QList<AuditLogEntry> entries = AuditLogger::instance().allEntries();
    QCOMPARE(int(entries.size()), auditBefore + (audit.isEmpty() ? 0 : 1));
    if (!audit.isEmpty())
        QCOMPARE(entries.last().description, audit);
    QString after;
    for (const QChar letter : QStringLiteral("abcd")) {
        const Booking *booking = model.bookingService().bookingById(stays.ids.value(letter));
        after += booking ? QString::number(int(booking->status)) : QStringLiteral("-");
    }
    QCOMPARE(after, statuses);
    // A change is one model change and one save; nothing changed, nothing saved.
    const bool changed = result.size() > 0 && !result.startsWith(QLatin1Char('0'));
    // A result starting with 0, as in "0 von 2", counts as unchanged, and so does an empty one
    // after a refusal.
    QCOMPARE(int(saves.size()), changed ? 1 : 0);
    // The deletion made while the question was open is a model change of its own, so that row
    // expects two changes but one save.
    QCOMPARE(int(changes.size()), (changed ? 1 : 0) + (goneWhileAsked.isEmpty() ? 0 : 1));
    QCOMPARE(calendar->selectedBookingIds().isEmpty(), cleared);
    if (action == QStringLiteral("Löschen") && yes)
        QVERIFY(model.records().paymentsForBooking(stays.ids.value('a')).isEmpty());
}

QUELMONT_TEST_MAIN(TestMainWindowBulk)
#include "TestMainWindowBulk.moc"
