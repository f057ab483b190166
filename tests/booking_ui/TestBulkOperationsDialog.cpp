/*
 * Checks the bulk operations dialog: what its table shows, how ticking and filtering interact, and
 * what happens between a click on execute and the final report. A test builds bookings, hands them
 * to the dialog and clicks its buttons, while a prompt recorder answers the message boxes. After a
 * Yes the dialog emits a request signal with the ticked ids. Lambdas connected to that signal
 * change the store or report back, and the dialog then emits operationFinished with its verdict
 * and text. Store and recorder are shared members, rebuilt by init() before each test function and
 * data row.
 */
#include "booking_ui/bulkoperationsdialog.h"
#include "fixtures/stays.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"
#include "ui/thememanager.h"

#include "promptrecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>

#include <memory>

// The tests reach the widgets through the dialog's own members, so renaming one of those members
// breaks this class at compile time.
class TestBulkOperationsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode sends the writable QStandardPaths locations to a separate test area. It has to
        // be on before init() creates the first DataStore.
        QStandardPaths::setTestModeEnabled(true);
        // The German catalogue as the program loads it: it holds the plural forms.
        QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("de"));
        // The language is written to the settings before this call, because the tests compare
        // whole German sentences, singular and plural.
        LanguageManager::instance()->initialize(qApp);
    }
    // Qt Test runs init() and cleanup() around each test function and each data row, so no booking
    // is carried over from one row to the next.
    void init();
    void cleanup();

    void tableShowsTheBookings();
    void statusNamesAndColours_data();
    void statusNamesAndColours();
    void emptyListWarnsOnExecute();
    void selectionFilterAndCount();
    void answeringNoEmitsNothing();
    void runsRequestAndReportTheRealOutcome_data();
    void runsRequestAndReportTheRealOutcome();
    void bookingGoneBeforeTheRunIsNamed();
    void receiverReportWins();

private:
    Booking storedBooking(int status, const QDate &arrival);
    // Attaches the recorder before the dialog is handed out, so that a message box opened by a
    // later click is noted and answered instead of waiting for a user. The caller owns the dialog,
    // which is gone before cleanup() drops the recorder and the store it was given.
    std::unique_ptr<BulkOperationsDialog> dialogOf(const QList<Booking> &bookings)
    {
        auto dialog = std::make_unique<BulkOperationsDialog>(store.get(), bookings);
        prompts->attach(dialog.get());
        return dialog;
    }
    // Column 0 holds the check state. Changing the item makes QTableWidget emit itemChanged, as a
    // tick by mouse would, so the count label has to follow.
    static void tick(BulkOperationsDialog &dialog, int row)
    {
        dialog.m_table->item(row, 0)->setCheckState(Qt::Checked);
    }
    // The index picks the operation: 0 changes the status, 1 deletes, 2 prints and 3 mails, as the
    // expected texts of the data rows below show.
    void chooseAction(BulkOperationsDialog &dialog, int action) { dialog.m_actionCombo->setCurrentIndex(action); }

    std::unique_ptr<DataStore> store;
    std::unique_ptr<PromptRecorder> prompts;
    // Ids of the one room and one guest that init() stores. Adding 50 to them gives ids that
    // belong to no record.
    int roomId = 0;
    int guestId = 0;
};

void TestBulkOperationsDialog::init()
{
    store = std::make_unique<DataStore>();
    prompts = std::make_unique<PromptRecorder>();
    Room room;
    room.name = QStringLiteral("Zimmer 1");
    roomId = store->reference().addRoom(room);
    Guest guest = Fixtures::namedGuest(QStringLiteral("erika"), QStringLiteral("muster"));
    guestId = store->guestService().addGuest(guest);
}

void TestBulkOperationsDialog::cleanup()
{
    // Torn down in the reverse order of init(): first the recorder, then the store.
    prompts.reset();
    store.reset();
}

// Stores a two-night stay for the shared room and guest. The returned booking carries the id given
// by addBooking(), which the tests need to find or delete the record later. The status comes in as
// a plain number, so that values can be written as in the data rows.
Booking TestBulkOperationsDialog::storedBooking(int status, const QDate &arrival)
{
    Booking booking = Fixtures::stay(roomId, arrival, 2, static_cast<BookingStatus>(status));
    booking.guest_id = guestId;
    store->bookingService().addBooking(booking);
    return booking;
}

void TestBulkOperationsDialog::tableShowsTheBookings()
{
    const Booking known = storedBooking(1, QDate(2027, 5, 1));
    // This booking is not stored, and its room and guest ids match no record, so row 1 has to fall
    // back to "Unbekannt" and a dash.
    Booking stranger = Fixtures::stay(roomId + 50, QDate(2027, 6, 1), 1);
    stranger.id = 999;
    stranger.guest_id = guestId + 50;

    auto dialog = dialogOf({known, stranger});
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Massenoperationen – Buchungen"));
    QCOMPARE(dialog->minimumSize(), QSize(720, 560));
    QTableWidget *table = dialog->m_table;
    QCOMPARE(table->rowCount(), 2);
    // The booking id sits in the user data of the check item, apart from the text shown in column
    // 1.
    QCOMPARE(table->item(0, 0)->data(Qt::UserRole).toInt(), known.id);
    QCOMPARE(table->item(0, 0)->checkState(), Qt::Unchecked);
    QVERIFY(table->item(0, 0)->flags() & Qt::ItemIsUserCheckable);
    QCOMPARE(table->item(0, 1)->text(), QString::number(known.id));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("muster, erika"));
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("Zimmer 1"));
    // Two nights from 1 May end on 3 May: the second date is the departure, not the last night.
    QCOMPARE(table->item(0, 4)->text(), QStringLiteral("01.05.2027 – 03.05.2027"));
    QCOMPARE(table->item(0, 5)->text(), QStringLiteral("Bestätigt"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("Unbekannt"));
    QCOMPARE(table->item(1, 3)->text(), QStringLiteral("—"));
    QCOMPARE(dialog->m_countLabel->text(), QStringLiteral("0 von 2 Buchungen ausgewählt"));
    // isHidden() is asked because the dialog itself is not shown here; isVisible() would be false
    // for its children in any case.
    QVERIFY(dialog->m_progressBar->isHidden());
    const QString sheet = dialog->styleSheet();
    // A percent sign left in the sheet would be a placeholder that no arg() call has filled.
    QVERIFY(!sheet.contains(QLatin1Char('%')));
    QVERIFY(sheet.contains(QStringLiteral("font: 13px \"%1\"").arg(ThemeTypography::fontFamily)));
    QVERIFY(sheet.contains(QStringLiteral("border-radius: 8px")));
    QVERIFY(sheet.contains(QStringLiteral("alternate-background-color: #2B2B2B"))); // readable odd rows
    QVERIFY(!dialog->m_statusCombo->isHidden());
    // Only a status change needs a target status, so choosing delete has to hide that combo box.
    chooseAction(*dialog, 1);
    QVERIFY(dialog->m_statusCombo->isHidden());

    // Without a model the dialog still works.
    BulkOperationsDialog bare(nullptr, {known});
    // The booking's guest and room do exist, but without a store they cannot be looked up, so the
    // same fallbacks appear as for unknown ids.
    QCOMPARE(bare.m_table->item(0, 2)->text(), QStringLiteral("Unbekannt"));
    QCOMPARE(bare.m_table->item(0, 3)->text(), QStringLiteral("—"));
}

// The last column tells whether the status is offered as a target in the combo box. Statuses 9 and
// 10 have a name in the table but cannot be chosen, and 42 stands for any number the dialog has no
// name for.
void TestBulkOperationsDialog::statusNamesAndColours_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("choosable");
    QTest::newRow("tentative") << 0 << QStringLiteral("Tentativ") << QStringLiteral("#999999") << true;
    QTest::newRow("confirmed") << 1 << QStringLiteral("Bestätigt") << QStringLiteral("#10a64a") << true;
    QTest::newRow("checked in") << 3 << QStringLiteral("Eingecheckt") << QStringLiteral("#0078d4") << true;
    QTest::newRow("cancelled") << 6 << QStringLiteral("Storniert") << QStringLiteral("#d13438") << true;
    QTest::newRow("offer") << 8 << QStringLiteral("Angebot") << QStringLiteral("#f5a623") << true;
    QTest::newRow("new online") << 9 << QStringLiteral("Neu (Online)") << QStringLiteral("#cccccc") << false;
    QTest::newRow("cancelled online") << 10 << QStringLiteral("Online storniert") << QStringLiteral("#d13438") << false;
    QTest::newRow("other") << 42 << QStringLiteral("Unbekannt") << QStringLiteral("#cccccc") << false;
}

void TestBulkOperationsDialog::statusNamesAndColours()
{
    QFETCH(int, status);
    QFETCH(QString, name);
    QFETCH(QString, colour);
    QFETCH(bool, choosable);
    Booking booking = Fixtures::stay(roomId, QDate(2027, 5, 1), 1);
    // The booking is not stored, so the status shown in the table must come from the list passed
    // to the dialog.
    booking.status = static_cast<BookingStatus>(status);
    auto dialog = dialogOf({booking});
    QCOMPARE(dialog->m_table->item(0, 5)->text(), name);
    // QColor::name() gives lower-case #rrggbb, which is why the expected colours are written in
    // lower case.
    QCOMPARE(dialog->m_table->item(0, 5)->foreground().color().name(), colour);
    // findData() returns -1 for a status that is not in the combo box.
    QCOMPARE(dialog->m_statusCombo->findData(status) >= 0, choosable);
}

void TestBulkOperationsDialog::emptyListWarnsOnExecute()
{
    auto dialog = dialogOf({});
    QCOMPARE(dialog->m_table->rowCount(), 0);
    QCOMPARE(dialog->m_countLabel->text(), QStringLiteral("0 von 0 Buchungen ausgewählt"));
    dialog->m_executeButton->click();
    // The whole list of titles is compared, so a confirmation prompt following the warning would
    // fail the test as well.
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Keine Auswahl")});
    QCOMPARE(prompts->lastText(), QStringLiteral("Bitte wählen Sie mindestens eine Buchung aus."));
}

void TestBulkOperationsDialog::selectionFilterAndCount()
{
    const Booking first = storedBooking(1, QDate(2027, 5, 1));
    Booking other = storedBooking(6, QDate(2027, 7, 1));
    // Changed in the local copy only. The dialog shows what it is given, so row 1 has no guest
    // name and the filter for "erika" cannot match it.
    other.guest_id = 0;
    auto dialog = dialogOf({first, other});

    // A ticked row hidden by the filter stays ticked and counted.
    tick(*dialog, 1);
    QCOMPARE(dialog->m_countLabel->text(), QStringLiteral("1 von 2 Buchungen ausgewählt"));
    // Upper case on purpose: the cell reads "muster, erika", so the filter has to ignore case.
    dialog->m_filterEdit->setText(QStringLiteral("ERIKA"));
    QVERIFY(!dialog->m_table->isRowHidden(0));
    QVERIFY(dialog->m_table->isRowHidden(1));
    QCOMPARE(dialog->selectedBookingIds(), QList<int>{other.id});

    // Select all reaches the hidden row too; deselect clears both.
    dialog->m_selectAllButton->click();
    // The ids come in row order, whatever order the rows were ticked in: row 1 was ticked first
    // here.
    QCOMPARE(dialog->selectedBookingIds(), (QList<int>{first.id, other.id}));
    QVERIFY(dialog->m_headerCheck->isChecked());
    QCOMPARE(dialog->m_countLabel->text(), QStringLiteral("2 von 2 Buchungen ausgewählt"));
    dialog->m_deselectAllButton->click();
    QVERIFY(dialog->selectedBookingIds().isEmpty());
    QVERIFY(!dialog->m_headerCheck->isChecked());

    // The header box was unticked by the deselect button, so one click turns it on and must tick
    // both rows.
    dialog->m_headerCheck->click();
    QCOMPARE(dialog->selectedBookingIds().size(), 2);
    QCOMPARE(dialog->m_countLabel->text(), QStringLiteral("2 von 2 Buchungen ausgewählt"));

    // Matches the status column: row 1 reads "Storniert", row 0 "Bestätigt". The filter therefore
    // searches more than the guest's name.
    dialog->m_filterEdit->setText(QStringLiteral("storniert"));
    QVERIFY(dialog->m_table->isRowHidden(0));
    QVERIFY(!dialog->m_table->isRowHidden(1));
    dialog->m_filterEdit->setText(QStringLiteral("nichts passt"));
    QVERIFY(dialog->m_table->isRowHidden(0) && dialog->m_table->isRowHidden(1));
    dialog->m_filterEdit->clear();
    QVERIFY(!dialog->m_table->isRowHidden(0) && !dialog->m_table->isRowHidden(1));
}

void TestBulkOperationsDialog::answeringNoEmitsNothing()
{
    const Booking booking = storedBooking(1, QDate(2027, 5, 1));
    auto dialog = dialogOf({booking});
    QSignalSpy finished(dialog.get(), &BulkOperationsDialog::operationFinished);
    QSignalSpy status(dialog.get(), &BulkOperationsDialog::bulkStatusChangeRequested);
    tick(*dialog, 0);
    // The answer has to be queued before the click, because the prompt opens and closes inside
    // click().
    prompts->answers = {QMessageBox::No};
    dialog->m_executeButton->click();
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Massenoperation bestätigen")});
    // One booking takes the singular "1 Buchung", which comes from the plural forms of the German
    // catalogue.
    QCOMPARE(prompts->lastText(),
             QStringLiteral("Möchten Sie die Aktion »Status ändern« wirklich auf 1 Buchung anwenden?"));
    // With No as the default button, a hasty Enter does not start the operation.
    QCOMPARE(prompts->requests.last().defaultButton, QMessageBox::No);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(status.count(), 0);
    // After a No the dialog must be as usable as before: inputs enabled and no progress bar left
    // behind.
    QVERIFY(dialog->m_executeButton->isEnabled() && dialog->m_actionCombo->isEnabled());
    QVERIFY(dialog->m_progressBar->isHidden());
}

// Each operation runs twice: once with a receiver that does the work and once with one that takes
// the request and does nothing. In the second case the text must say 0, since an emitted request
// is no proof that anything was done.
void TestBulkOperationsDialog::runsRequestAndReportTheRealOutcome_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("receiverWorks");
    QTest::addColumn<QString>("result");
    QTest::newRow("status done") << 0 << true << QStringLiteral("2 Buchungen aktualisiert.");
    QTest::newRow("status ignored") << 0 << false << QStringLiteral("0 Buchungen aktualisiert.");
    QTest::newRow("delete done") << 1 << true << QStringLiteral("2 Buchungen gelöscht.");
    QTest::newRow("delete ignored") << 1 << false << QStringLiteral("0 Buchungen gelöscht.");
    QTest::newRow("print done") << 2 << true << QStringLiteral("2 Buchungen zum Drucken bereitgestellt.");
    QTest::newRow("print ignored") << 2 << false << QStringLiteral("0 Buchungen zum Drucken bereitgestellt.");
    QTest::newRow("mail done") << 3 << true << QStringLiteral("E-Mail-Versand für 2 Buchungen abgeschlossen.");
    QTest::newRow("mail ignored") << 3 << false << QStringLiteral("E-Mail-Versand für 0 Buchungen abgeschlossen.");
}

// Connects a receiver to each of the four request signals and compares the final report with what
// really happened. The connections are direct, so request, work and report are all over when
// click() returns, and the local variables captured by reference are still alive.
void TestBulkOperationsDialog::runsRequestAndReportTheRealOutcome()
{
    QFETCH(int, action);
    QFETCH(bool, receiverWorks);
    QFETCH(QString, result);

    const Booking first = storedBooking(1, QDate(2027, 5, 1));
    const Booking second = storedBooking(0, QDate(2027, 6, 1));
    auto dialog = dialogOf({first, second});
    BulkOperationsDialog *bulk = dialog.get();
    QList<int> requested;
    BookingStatus requestedStatus = BookingStatus::Tentative;
    bool busyDuringRequest = false;
    auto note = [&](const QList<int> &ids) {
        requested = ids;
        // Taken while the signal is being handled: the buttons must be locked now, so that no
        // second run can start or change the selection.
        busyDuringRequest = !bulk->m_executeButton->isEnabled() && !bulk->m_selectAllButton->isEnabled();
    };
    connect(bulk, &BulkOperationsDialog::bulkStatusChangeRequested, this, [&](const QList<int> &ids, BookingStatus s) {
        note(ids);
        requestedStatus = s;
        for (int id : ids) {
            // Works on a copy of the stored booking. Unless updateBooking() is called, the store
            // keeps the old status and the dialog has to count the booking as not done.
            Booking changed = *store->bookingService().bookingById(id);
            changed.status = s;
            if (receiverWorks)
                store->bookingService().updateBooking(changed);
        }
    });
    connect(bulk, &BulkOperationsDialog::bulkDeleteRequested, this, [&](const QList<int> &ids) {
        note(ids);
        for (int id : ids) {
            if (receiverWorks)
                store->bookingService().deleteBooking(id);
        }
    });
    // Printing and mailing leave nothing in the store to look at, so the receiver must report each
    // id with reportOutcome(). Without a report the booking counts as not done. The status and
    // delete receivers above report nothing and are still counted.
    auto reportEach = [&](const QList<int> &ids) {
        note(ids);
        for (int id : ids) {
            if (receiverWorks)
                bulk->reportOutcome(id, true);
        }
    };
    connect(bulk, &BulkOperationsDialog::bulkPrintRequested, this, reportEach);
    connect(bulk, &BulkOperationsDialog::bulkEmailRequested, this, reportEach);
    QSignalSpy finished(bulk, &BulkOperationsDialog::operationFinished);

    chooseAction(*bulk, action);
    // The combo box stores the status number as item data, so the entry is looked up by 3 rather
    // than by position. The choice matters to action 0 alone.
    bulk->m_statusCombo->setCurrentIndex(bulk->m_statusCombo->findData(3));
    bulk->m_selectAllButton->click();
    prompts->answers = {QMessageBox::Yes};
    bulk->m_executeButton->click();

    QCOMPARE(requested, (QList<int>{first.id, second.id}));
    QVERIFY(busyDuringRequest);
    if (action == 0)
        QCOMPARE(requestedStatus, BookingStatus::CheckedIn);
    QCOMPARE(finished.count(), 1);
    // The first argument is true when all requested bookings were done, the second is the text for
    // the user.
    QCOMPARE(finished.first().at(0).toBool(), receiverWorks);
    const QString message = finished.first().at(1).toString();
    // Only the beginning is compared, because a failed run goes on with a line naming the bookings
    // left out.
    QVERIFY2(message.startsWith(result), qPrintable(message));
    QCOMPARE(message.contains(QStringLiteral("Nicht ausgeführt: #%1").arg(first.id)), !receiverWorks);
    QCOMPARE(bulk->m_progressLabel->text(), message);
    QVERIFY(!bulk->m_progressBar->isHidden());
    // The bar counts bookings handled, not bookings done, so it reaches 2 of 2 even when the
    // receiver ignored both.
    QCOMPARE(bulk->m_progressBar->value(), 2);
    QCOMPARE(bulk->m_progressBar->maximum(), 2);
    QVERIFY(bulk->m_executeButton->isEnabled() && bulk->m_statusCombo->isEnabled());
    if (action == 0) // the table keeps the statuses it was built with
        QCOMPARE(bulk->m_table->item(0, 5)->text(), QStringLiteral("Bestätigt"));
}

// Two bookings are ticked, but one has left the store before execute is clicked. The request must
// carry the other id alone, and the report must still name the missing one with its reason.
void TestBulkOperationsDialog::bookingGoneBeforeTheRunIsNamed()
{
    const Booking first = storedBooking(1, QDate(2027, 5, 1));
    const Booking second = storedBooking(1, QDate(2027, 6, 1));
    auto dialog = dialogOf({first, second});
    QVERIFY(store->bookingService().deleteBooking(first.id)); // elsewhere, while the dialog is open
    QList<int> requested;
    connect(dialog.get(), &BulkOperationsDialog::bulkDeleteRequested, this, [&](const QList<int> &ids) {
        requested = ids;
        for (int id : ids)
            store->bookingService().deleteBooking(id);
    });
    QSignalSpy finished(dialog.get(), &BulkOperationsDialog::operationFinished);
    chooseAction(*dialog, 1);
    dialog->m_selectAllButton->click();
    prompts->answers = {QMessageBox::Yes};
    dialog->m_executeButton->click();

    QCOMPARE(requested, QList<int>{second.id});
    // One of two done is not a success: a single booking left out makes the verdict false.
    QCOMPARE(finished.first().at(0).toBool(), false);
    QCOMPARE(finished.first().at(1).toString(),
             QStringLiteral("1 Buchung gelöscht.\nNicht ausgeführt: #%1 (nicht mehr vorhanden)").arg(first.id));
}

void TestBulkOperationsDialog::receiverReportWins()
{
    const Booking first = storedBooking(1, QDate(2027, 5, 1));
    const Booking second = storedBooking(1, QDate(2027, 6, 1));
    auto dialog = dialogOf({first, second});
    BulkOperationsDialog *bulk = dialog.get();
    // The receiver refuses one booking with a reason and leaves the other,
    // which already has the wanted status.
    connect(bulk, &BulkOperationsDialog::bulkStatusChangeRequested, this, [&](const QList<int> &, BookingStatus) {
        bulk->reportOutcome(first.id, false, QStringLiteral("Status gesperrt"));
    });
    QSignalSpy finished(bulk, &BulkOperationsDialog::operationFinished);
    // Both bookings already have status 1, so a look at the store alone would count both as done.
    // The refusal reported for the first must outweigh that, which leaves "1 Buchung
    // aktualisiert".
    bulk->m_statusCombo->setCurrentIndex(bulk->m_statusCombo->findData(1));
    bulk->m_selectAllButton->click();
    prompts->answers = {QMessageBox::Yes};
    bulk->m_executeButton->click();
    QCOMPARE(finished.first().at(1).toString(),
             QStringLiteral("1 Buchung aktualisiert.\nNicht ausgeführt: #%1 (Status gesperrt)").arg(first.id));
}

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included by name
// after it.
QUELMONT_TEST_MAIN(TestBulkOperationsDialog)
#include "TestBulkOperationsDialog.moc"
