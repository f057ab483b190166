/*
 * Drives the confirmation dialog through its button box and watches the confirmationSaved signal.
 * The dialog gets a null store, so what is tested is the path from the form fields to the
 * announced record. Ok must emit the entered values exactly once, Cancel must emit nothing. Each
 * test builds its own dialog, so the two share no state.
 */
#include "booking_ui/simpleconfirmationdialog.h"
#include "fixtures/stays.h"
#include "support/testmain.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

class TestSimpleConfirmationDialog : public QObject
{
    Q_OBJECT

private slots:
    void okAnnouncesWithoutAModel();
    void cancelAnnouncesNothing();
};

void TestSimpleConfirmationDialog::okAnnouncesWithoutAModel()
{
    Booking booking = Fixtures::stay(1, QDate(2027, 5, 1), 2);
    // The booking is never stored, so its id is set by hand; it must come back as booking_id of
    // the announced confirmation.
    booking.id = 5;
    SimpleConfirmationDialog dialog(nullptr, booking);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Bestätigung erstellen"));
    QCOMPARE(dialog.minimumWidth(), 400);
    QVERIFY(dialog.m_numberEdit->text().isEmpty());
    QCOMPARE(dialog.m_issueDateEdit->date(), QDate::currentDate());
    dialog.m_issueDateEdit->setDate(QDate(2027, 4, 20));
    dialog.m_notesEdit->setPlainText(QStringLiteral("Anreise ab 15 Uhr"));

    // The spy has to be connected before the click: click() runs the handlers synchronously, so
    // the signal has already been emitted when it returns.
    QSignalSpy saved(&dialog, &SimpleConfirmationDialog::confirmationSaved);
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(saved.count(), 1);
    const Confirmation confirmation = saved.first().first().value<Confirmation>();
    QCOMPARE(confirmation.booking_id, 5);
    QVERIFY(confirmation.confirmation_number.isEmpty());
    // The field holds just a date, and the record carries it as midnight at the start of that day.
    QCOMPARE(confirmation.issue_date, QDateTime(QDate(2027, 4, 20), QTime(0, 0)));
    QCOMPARE(confirmation.notes, QStringLiteral("Anreise ab 15 Uhr"));
    QCOMPARE(confirmation.id, 0);
}

void TestSimpleConfirmationDialog::cancelAnnouncesNothing()
{
    SimpleConfirmationDialog dialog(nullptr, Fixtures::stay(1, QDate(2027, 5, 1), 2));
    QSignalSpy saved(&dialog, &SimpleConfirmationDialog::confirmationSaved);
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(saved.count(), 0);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

QUELMONT_TEST_MAIN(TestSimpleConfirmationDialog)
#include "TestSimpleConfirmationDialog.moc"
