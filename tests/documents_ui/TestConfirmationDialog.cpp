/*
 * Drives the confirmation dialog through its buttons and compares both results of a save, the
 * object sent with the signal and the record in the store. A single test runs four dialogs on one
 * store, and each builds on the records the earlier ones left, so their order matters.
 */
#include "documents_ui/confirmationdialog.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/documentrecords.h"
#include "model/invoiceservice.h"
#include "support/testmain.h"

#include "dialogbuttons.h"

#include <QTest>

// The confirmation dialog stores the booking's positions and total under
// a number of booking and day.
class TestConfirmationDialog : public QObject
{
    Q_OBJECT

private slots:
    void okStoresConfirmation();
};

void TestConfirmationDialog::okStoresConfirmation()
{
    DataStore store;
    Booking booking;
    booking.start_date = QDateTime(QDate(2025, 3, 1), QTime(15, 0));
    booking.end_date = QDateTime(QDate(2025, 3, 3), QTime(10, 0));
    booking.setPricePerNight(80.0);
    booking.vat_rate = 7.0;
    booking.id = store.bookingService().addBooking(booking);
    // The day in the number is today, not a day of the stay: booking 1 on 1 March 2025 would give
    // "BE-1-20250301".
    const QString number = QStringLiteral("BE-%1-%2").arg(booking.id).arg(QDate::currentDate().toString("yyyyMMdd"));

    ConfirmationDialog dialog(&store, booking);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Bestätigung erstellen für Buchung Nr. '%1'").arg(booking.id));
    QList<Confirmation> saved;
    connect(&dialog, &ConfirmationDialog::confirmationSaved, this, [&saved](const Confirmation &c) { saved << c; });
    press(dialog, QDialogButtonBox::Ok);
    QCOMPARE(saved.size(), 1);
    const Confirmation first = saved.first();
    const Confirmation *stored = store.documents().confirmationById(first.id);
    QVERIFY(stored);
    QCOMPARE(stored->confirmation_number, number);
    // Two nights at 80.00 make 160.00, held as 16000 cents.
    QCOMPARE(stored->total_amount, qint64(16000));
    QCOMPARE(stored->positions.size(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // Editing one without a number gives it one; Cancel stores nothing.
    Confirmation unnumbered = *stored;
    // The copy keeps the id of the stored record, so OK updates that record. It gets its old
    // number back without a suffix, as no other confirmation holds it.
    unnumbered.confirmation_number.clear();
    ConfirmationDialog edit(&store, booking, nullptr, &unnumbered);
    QCOMPARE(edit.windowTitle(), QStringLiteral("Bestätigung bearbeiten"));
    press(edit, QDialogButtonBox::Ok);
    QCOMPARE(store.documents().confirmationById(first.id)->confirmation_number, number);
    ConfirmationDialog cancelled(&store, booking);
    press(cancelled, QDialogButtonBox::Cancel);
    QCOMPARE(cancelled.result(), int(QDialog::Rejected));
    // Still one record: the edit replaced it and the cancelled dialog added none.
    QCOMPARE(store.invoicing().confirmationsForBooking(booking.id).size(), 1);

    // A second confirmation of the same day gets a number of its own.
    ConfirmationDialog again(&store, booking);
    connect(&again, &ConfirmationDialog::confirmationSaved, this, [&saved](const Confirmation &c) { saved << c; });
    press(again, QDialogButtonBox::Ok);
    QCOMPARE(saved.size(), 2);
    QCOMPARE(saved.last().confirmation_number, number + QStringLiteral("-2"));
    QCOMPARE(store.documents().confirmationById(saved.last().id)->confirmation_number, number + QStringLiteral("-2"));
}

// The .moc include below is needed because the Q_OBJECT class is defined in a source file.
QUELMONT_TEST_MAIN(TestConfirmationDialog)
#include "TestConfirmationDialog.moc"
