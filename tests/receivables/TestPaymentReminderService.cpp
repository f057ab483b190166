/*
 * Exercises payment reminders from finding overdue invoices to writing the letter and recording
 * that it was sent. Invoices in the store become candidate rows carrying a due flag; a row
 * supplies the letter text, and recording writes level, fee and date back to the invoice. That
 * date then holds back the next reminder, which is what keeps repeated runs and the timed sweep
 * from raising the level again at once. Each test starts with its own store, and invoice ages are
 * given in days relative to today, so the cases do not age.
 */
#include "receivables/paymentreminderservice.h"
#include "model/invoiceaccount.h"
#include "reminderfixture.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using ReminderFixture::overdue;

// The dunning rules, texts and recording.
class TestPaymentReminderService : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again for every data row, so no row sees
    // invoices or fees left by another.
    void init();
    void dunningRule_data();
    void dunningRule();
    void overdueListOrderAndContent();
    void everyOpenInvoiceOfABookingIsListed();
    void missingGuestKeepsThePlaceholder();
    void reminderTexts();
    void reminderGreetsTheGuestAndIsSignedByTheHouse_data();
    void reminderGreetsTheGuestAndIsSignedByTheHouse();
    void feesAreSetOnceNeverAdded_data();
    void feesAreSetOnceNeverAdded();
    void recordAllDueCannotClimb();
    void recordingRefusesUnknownInvoices();
    void heldRowIsRecordedAtItsCurrentLevel();
    void sweep();

private:
    // Returns the id given by the store. Tests look the invoice up again by that id, since
    // recording changes the stored invoice and not the local one.
    int add(const Invoice &invoice) { return m_store->invoicing().addInvoice(invoice); }
    // Services receive this as a raw pointer. They are locals of the test functions, so they are
    // gone before init() replaces the store.
    std::unique_ptr<DataStore> m_store;
    int m_booking = 0;
};

void TestPaymentReminderService::init()
{
    m_store = std::make_unique<DataStore>();
    m_booking = ReminderFixture::bookingWithGuest(*m_store);
}

void TestPaymentReminderService::dunningRule_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("sinceReminder");
    QTest::addColumn<bool>("due");

    QTest::newRow("due today") << 0 << 0 << -1 << false;
    // The first reminder falls due on the seventh day overdue; this row and the next sit on either
    // side of that limit.
    QTest::newRow("level 0, 6 days") << 0 << 6 << -1 << false;
    QTest::newRow("level 0, 7 days") << 0 << 7 << -1 << true;
    // The last reminder is 20 days back, long enough not to hold, so the age alone decides: level
    // 1 needs 21 days overdue, as the row with 21 and 14 shows.
    QTest::newRow("level 1, 20 days") << 1 << 20 << 20 << false;
    QTest::newRow("level 1, 25 days, reminded 10 days ago") << 1 << 25 << 10 << false;
    // A recent reminder always holds the next one.
    QTest::newRow("level 1, 35 days, reminded 10 days ago") << 1 << 35 << 10 << false;
    QTest::newRow("level 1, 21 days, reminded 14 days ago") << 1 << 21 << 14 << true;
    QTest::newRow("level 2, 35 days, reminded 14 days ago") << 2 << 35 << 14 << true;
    QTest::newRow("level 3, 70 days, just reminded") << 3 << 70 << 0 << false;
    // The top level does not end the reminders: a level 3 invoice comes due again once the last
    // one is 14 days old.
    QTest::newRow("level 3, 49 days, reminded 14 days ago") << 3 << 49 << 14 << true;
    // The hold follows the reminder date and not the level. At level 0 with 40 days the invoice
    // would be due, but 5 days since the last reminder keep it back.
    QTest::newRow("reset to 0, 40 days, reminded 5 days ago") << 0 << 40 << 5 << false;
}

void TestPaymentReminderService::dunningRule()
{
    QFETCH(int, level);
    QFETCH(int, days);
    QFETCH(int, sinceReminder);
    QFETCH(bool, due);
    Invoice invoice = overdue(m_booking, QStringLiteral("R1"), days, level, sinceReminder);
    QCOMPARE(PaymentReminderService::isReminderDue(invoice, InvoiceAccount(invoice)), due);
    // Paid and cancelled invoices are never due, whatever their age. This matters for the rows
    // that were due a moment ago; in the others the answer was already no.
    invoice.is_paid = true;
    QVERIFY(!PaymentReminderService::isReminderDue(invoice, InvoiceAccount(invoice)));
    // Cleared again so that the cancellation alone has to give the refusal below.
    invoice.is_paid = false;
    invoice.storno_date = QDateTime::currentDateTime();
    QVERIFY(!PaymentReminderService::isReminderDue(invoice, InvoiceAccount(invoice)));
}

void TestPaymentReminderService::overdueListOrderAndContent()
{
    // Due today is not yet overdue, so this one must be missing from the list, while one day late
    // is enough to be on it.
    add(overdue(m_booking, QStringLiteral("heute"), 0));
    add(overdue(m_booking, QStringLiteral("gestern"), 1));
    const int old = add(overdue(m_booking, QStringLiteral("alt"), 40, 0, -1, 12345));
    // Part payment of 23.45 on 123.45: the invoice stays listed, with 100.00 open.
    QVERIFY(m_store->invoicing().addInvoicePayment(old, 23.45, QDate::currentDate()));
    add(overdue(m_booking, QStringLiteral("mittel"), 10));
    // The paid, cancelled and down payment invoices are 50 days old, older than the rest. If one
    // slipped through it would head the list and break the order check.
    Invoice paid = overdue(m_booking, QStringLiteral("bezahlt"), 50);
    paid.is_paid = true;
    add(paid);
    Invoice cancelled = overdue(m_booking, QStringLiteral("storniert"), 50);
    cancelled.storno_date = QDateTime::currentDateTime();
    add(cancelled);
    Invoice downPayment = overdue(m_booking, QStringLiteral("anzahlung"), 50);
    downPayment.is_down_payment = true;
    add(downPayment);

    PaymentReminderService service(m_store.get());
    const QList<ReminderCandidate> rows = service.overdueInvoices();
    QStringList numbers;
    for (const ReminderCandidate &row : rows)
        numbers << row.invoiceNumber;
    // Longest overdue first. The invoices were added in a different order, so insertion order
    // would not pass.
    QCOMPARE(numbers, QStringList({"alt", "mittel", "gestern"}));

    const ReminderCandidate &first = rows.first();
    QCOMPARE(first.invoiceId, old);
    QCOMPARE(first.guestName, QStringLiteral("Muster, Erika"));
    QCOMPARE(first.guestEmail, QStringLiteral("muster@example.org"));
    QCOMPARE(first.totalAmount, 123.45);
    QCOMPARE(first.openAmount, 100.0);
    QCOMPARE(first.daysOverdue, 40);
    QCOMPARE(first.dueDate, QDate::currentDate().addDays(-40));
    QVERIFY(first.due);
    QCOMPARE(rows.last().daysOverdue, 1);
    // Being listed and being due differ: one day late is overdue, but short of the 7 days for a
    // first reminder.
    QVERIFY(!rows.last().due);

    // "alt" with 40 days and "mittel" with 10 are past the 7 days; "gestern" is not.
    QCOMPARE(service.dueReminders(1).size(), 2);
}

void TestPaymentReminderService::everyOpenInvoiceOfABookingIsListed()
{
    // Two invoices on the same booking: keeping one row per booking would lose the second, both in
    // the list and in the recording.
    add(overdue(m_booking, QStringLiteral("R1"), 30));
    add(overdue(m_booking, QStringLiteral("R2"), 20));
    PaymentReminderService service(m_store.get());
    QCOMPARE(service.overdueInvoices().size(), 2);
    QCOMPARE(service.recordAllDue(), 2);
}

void TestPaymentReminderService::missingGuestKeepsThePlaceholder()
{
    // The store has just the booking made in init(), so this number leads to no guest. The invoice
    // must still be listed, with the name left for the user to fill in.
    add(overdue(4711, QStringLiteral("ohne"), 9));
    PaymentReminderService service(m_store.get());
    const QList<ReminderCandidate> rows = service.overdueInvoices();
    QCOMPARE(rows.size(), 1);
    QVERIFY(rows.first().guestName.isEmpty());
    QVERIFY(service.fillPlaceholders(rows.first(), 1).startsWith(QStringLiteral("Sehr geehrte/r [NAME],\n\n")));
}

void TestPaymentReminderService::reminderTexts()
{
    // The row is filled by hand and has no invoice behind it, so the texts can depend on nothing
    // but the row and the store's settings.
    ReminderCandidate row;
    row.invoiceNumber = QStringLiteral("RE-7");
    row.guestName = QStringLiteral("Muster, Erika");
    row.letterName = QStringLiteral("Erika Muster");
    row.greeting = QStringLiteral("Sehr geehrte/r Erika Muster,");
    row.openAmount = 1234.5;
    row.dueDate = QDate(2025, 3, 5);
    row.daysOverdue = 30;
    PaymentReminderService service(m_store.get());

    QCOMPARE(service.reminderSubject(row, 2), QStringLiteral("2. Zahlungserinnerung – Rechnung RE-7"));
    // The whole letter is compared once, to fix line breaks, number format and the order of its
    // parts. No company is set in this store, hence the general signature.
    QCOMPARE(service.fillPlaceholders(row, 2),
             QStringLiteral("Sehr geehrte/r Erika Muster,\n\n"
                            "trotz unserer ersten Zahlungserinnerung haben wir bislang keinen Zahlungseingang für die Rechnung RE-7 verzeichnen können.\n"
                            "Der offene Betrag in Höhe von 1.234,50 € ist nun seit 30 Tagen überfällig.\n"
                            "Wir bitten Sie, den Betrag innerhalb der nächsten 7 Tage zu begleichen.\n"
                            "Nach Ablauf dieser Frist behalten wir uns vor, Mahngebühren in Höhe von 5,00 € zu erheben.\n\n"
                            "Mit freundlichen Grüßen\nIhr Gastgeber"));
    QVERIFY(service.fillPlaceholders(row, 1).contains(QStringLiteral("war zum 05.03.2025 fällig.")));
    QVERIFY(service.fillPlaceholders(row, 3).contains(QStringLiteral("Eine Mahngebühr von 10,00 € wurde bereits hinzugefügt.")));
    QCOMPARE(service.reminderSubject(row, 0), QString());
    // Outside levels 1 to 3 there is no letter: the subject is empty, and of the body just the
    // breaks between its parts remain, without greeting or signature.
    QCOMPARE(service.fillPlaceholders(row, 4), QStringLiteral("\n\n\n\n"));
    QCOMPARE(PaymentReminderService::levelName(0), QStringLiteral("Keine Erinnerung"));
    QCOMPARE(PaymentReminderService::levelName(3), QStringLiteral("3. Zahlungserinnerung (Letzte Mahnung)"));
    QCOMPARE(PaymentReminderService::levelColor(2), QColor(255, 152, 0));
}

void TestPaymentReminderService::reminderGreetsTheGuestAndIsSignedByTheHouse_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("greeting");
    QTest::addColumn<QString>("signature");
    QTest::newRow("usual greeting, no house name")
        << "" << "" << "Sehr geehrte/r Erika Muster," << "Ihr Gastgeber";
    // The salutation is stored without a comma and gets one in the letter; the blanks around the
    // company name are cut off.
    QTest::newRow("the card's own salutation, the house's name")
        << "Liebe Frau Dr. Muster" << " Pension Alpenblick " << "Liebe Frau Dr. Muster," << "Pension Alpenblick";
}

void TestPaymentReminderService::reminderGreetsTheGuestAndIsSignedByTheHouse()
{
    QFETCH(QString, own);
    QFETCH(QString, company);
    QFETCH(QString, greeting);
    QFETCH(QString, signature);
    // A copy is changed and handed back through the guest service, so the salutation reaches the
    // letter by way of the store.
    Guest guest = m_store->guests().first();
    guest.individual_salutation = own;
    QVERIFY(m_store->guestService().updateGuest(guest));
    m_store->setSettings(ModelData::SenderSettings, {{QStringLiteral("company"), company}});
    add(overdue(m_booking, QStringLiteral("RE-9"), 30));

    PaymentReminderService service(m_store.get());
    const QList<ReminderCandidate> rows = service.overdueInvoices();
    QCOMPARE(rows.size(), 1);
    for (int level = 1; level <= PaymentReminderService::MaxLevel; ++level) {
        const QStringList lines = service.fillPlaceholders(rows.first(), level).split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), greeting);
        // The signature has to be the very last line, with no line break after it, or these two
        // positions would shift.
        QCOMPARE(lines.mid(lines.size() - 2), QStringList({"Mit freundlichen Grüßen", signature}));
    }
}

void TestPaymentReminderService::feesAreSetOnceNeverAdded_data()
{
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<qint64>("fees");
    QTest::addColumn<int>("finalLevel");
    QTest::newRow("level 1 has no fee") << QList<int>{1} << qint64(0) << 1;
    QTest::newRow("level 2 sets 5.00") << QList<int>{1, 2} << qint64(500) << 2;
    // The fee from level 2 stays as it is: level 3 neither adds its 10.00 to it nor replaces it.
    QTest::newRow("level 3 after 2 keeps 5.00") << QList<int>{2, 3} << qint64(500) << 3;
    QTest::newRow("level 3 alone sets 10.00") << QList<int>{3} << qint64(1000) << 3;
    QTest::newRow("level 3 twice stays 10.00 at 3") << QList<int>{3, 3} << qint64(1000) << 3;
    // 7 is stored as level 3 but brings no fee, unlike a request for 3 itself. The fee therefore
    // cannot be derived from the stored level.
    QTest::newRow("a level beyond 3 is bounded, no fee") << QList<int>{7} << qint64(0) << 3;
}

void TestPaymentReminderService::feesAreSetOnceNeverAdded()
{
    QFETCH(QList<int>, levels);
    QFETCH(qint64, fees);
    QFETCH(int, finalLevel);
    const int id = add(overdue(m_booking, QStringLiteral("R1"), 60));
    PaymentReminderService service(m_store.get());
    // Recording with an explicit level does not ask whether a reminder is due: the second 3 in {3,
    // 3} succeeds right after the first.
    for (int level : levels)
        QVERIFY(service.recordReminder(id, level));
    const Invoice *invoice = m_store->invoicing().invoiceById(id);
    QCOMPARE(invoice->dunning_fees, fees);
    QCOMPARE(invoice->dunning_level, finalLevel);
    // Each recording adds one history entry, even when level and fee stay the same, and the newest
    // entry equals the last reminder date.
    QCOMPARE(invoice->reminder_history.size(), levels.size());
    QCOMPARE(invoice->reminder_history.last(), invoice->last_reminder_date);
    QVERIFY(invoice->last_reminder_date.secsTo(QDateTime::currentDateTime()) < 60);
}

void TestPaymentReminderService::recordAllDueCannotClimb()
{
    // 80 days would be old enough for every level, so nothing but the hold after the first
    // recording stops the next two calls from reaching level 3.
    const int id = add(overdue(m_booking, QStringLiteral("R1"), 80));
    PaymentReminderService service(m_store.get());
    QCOMPARE(service.recordAllDue(), 1);
    QCOMPARE(service.recordAllDue(), 0);
    QCOMPARE(service.recordAllDue(), 0);
    QCOMPARE(m_store->invoicing().invoiceById(id)->dunning_level, 1);
    // The held invoice remains in the overdue list; it just loses its due flag.
    QVERIFY(!service.overdueInvoices().first().due);

    // A level-3 invoice is not due again right after its recording.
    const int last = add(overdue(m_booking, QStringLiteral("R2"), 90, 2, 20));
    QCOMPARE(service.recordAllDue(), 1);
    QCOMPARE(m_store->invoicing().invoiceById(last)->dunning_level, 3);
    QCOMPARE(service.recordAllDue(), 0);
}

void TestPaymentReminderService::recordingRefusesUnknownInvoices()
{
    PaymentReminderService service(m_store.get());
    QVERIFY(!service.recordReminder(0, 1));
    QVERIFY(!service.recordReminder(999, 1));
    QVERIFY(!service.recordNextReminder(-1));
    // Without a store every call has to give a harmless answer: refusal, zero or an empty list.
    // The sweep does not even start, though it is asked to run at once.
    PaymentReminderService none(nullptr);
    QVERIFY(!none.recordReminder(1, 1));
    QCOMPARE(none.recordAllDue(), 0);
    QVERIFY(none.overdueInvoices().isEmpty());
    none.startAutoSweep(1000, true);
    QVERIFY(!none.isAutoSweepActive());

    const int id = add(overdue(m_booking, QStringLiteral("R1"), 30, 3));
    // At the top level the next reminder is recorded as level 3 again instead of being refused.
    QVERIFY(service.recordNextReminder(id));
    QCOMPARE(m_store->invoicing().invoiceById(id)->dunning_level, 3);
}

void TestPaymentReminderService::heldRowIsRecordedAtItsCurrentLevel()
{
    ReminderCandidate row;
    row.currentLevel = 2;
    row.due = false;
    // A row that is not due repeats its present level, a due one moves up by one: 2 stays 2 or
    // becomes 3.
    QCOMPARE(PaymentReminderService::levelToRecord(row), 2);
    row.due = true;
    QCOMPARE(PaymentReminderService::levelToRecord(row), 3);
    row.currentLevel = 3;
    // Due at level 3 would give 4; the result is capped at 3.
    QCOMPARE(PaymentReminderService::levelToRecord(row), 3);
    row.currentLevel = 0;
    row.due = false;
    // Level 0 has no letter to repeat, so even a held row is recorded as 1.
    QCOMPARE(PaymentReminderService::levelToRecord(row), 1);
}

void TestPaymentReminderService::sweep()
{
    PaymentReminderService service(m_store.get());
    QSignalSpy state(&service, &PaymentReminderService::autoReminderStateChanged);
    QSignalSpy finished(&service, &PaymentReminderService::autoSweepFinished);
    service.startAutoSweep(0, false);
    QVERIFY(service.isAutoSweepActive());
    // Starting again while active sends no second state signal, but the true asks for a sweep at
    // once. The store has no invoices yet, so it reports zeros.
    service.startAutoSweep(0, true);
    QCOMPARE(state.size(), 1);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toInt(), 0);
    QCOMPARE(finished.first().at(1).toInt(), 0);
    // The interval of 0 passed in is not used as it is: the timer runs at 3600000 ms, which is one
    // hour.
    QVERIFY(service.findChild<QTimer *>()->interval() == 3600000);

    add(overdue(m_booking, QStringLiteral("R1"), 8));
    // Called directly, so the test need not wait an hour for the timer. At 8 days the new invoice
    // is past the 7-day limit and gets recorded.
    service.onAutoSweepTimer();
    QCOMPARE(finished.last().at(0).toInt(), 1);
    QCOMPARE(finished.last().at(1).toInt(), 1);
    service.stopAutoSweep();
    // The second stop changes nothing and must stay silent: one signal for the start and one for
    // the stop make 2.
    service.stopAutoSweep();
    QCOMPARE(state.size(), 2);
    QVERIFY(!state.last().at(0).toBool());
}

// The .moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header; its meta-object code has to be compiled here.
QUELMONT_TEST_GUILESS_MAIN(TestPaymentReminderService)
#include "TestPaymentReminderService.moc"
