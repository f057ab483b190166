/*
 * Runs the reminder and open-invoice dialogs from the "Listen" menu and compares what they show
 * with the window's model. Triggering an entry blocks while its dialog is open, so a repeating
 * timer started beforehand finds the dialog, reads its table and closes it. Results travel back
 * through local variables captured by reference, which are checked once trigger() has returned.
 */
#include "app/mainwindow.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "receivables_ui/openinvoicesdialog.h"
#include "receivables_ui/paymentreminderdialog.h"
#include "support/testmain.h"

#include "../booking_ui/promptrecorder.h"
#include "menulookup.h"
#include "support/testappdata.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTimer>

// Dunning as the main window's menu runs it.
class TestMainWindowReceivables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void remindersEntryRecordsAReminder();
    void demoStartListsItsOpenInvoices();
};

void TestMainWindowReceivables::initTestCase()
{
    // Runs once for the class, not before each test. Test mode has to be on before the application
    // data is cleared.
    QStandardPaths::setTestModeEnabled(true);
    TestSupport::clearAppData();
    QSettings(QStringLiteral("QuelmontOstrel"), QStringLiteral("WindowState")).clear();
}

void TestMainWindowReceivables::remindersEntryRecordsAReminder()
{
    PromptRecorder prompts;
    // Yes is needed for the question that precedes the sending; with No, no reminder would be
    // recorded.
    prompts.fallback = QMessageBox::Yes;
    MainWindow window;
    prompts.attach(&window);
    Invoice invoice;
    invoice.invoice_number = QStringLiteral("RE-9");
    invoice.total_amount = 5000;
    // Due ten days ago, so the invoice is overdue and gets its row in the dialog.
    invoice.due_date = QDateTime::currentDateTime().addDays(-10);
    const int id = window.dataStore()->invoicing().addInvoice(invoice);

    QString title;
    int rows = -1;
    QTimer driver;
    connect(&driver, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<PaymentReminderDialog *>(QApplication::activeModalWidget());
        // The timer goes on firing, also while a click below is being handled. Once rows is set,
        // later ticks do nothing, so the reminders are sent only once; -1 marks "not seen yet"
        // because 0 is a possible row count.
        if (!dialog || rows >= 0)
            return;
        title = dialog->windowTitle();
        auto *table = dialog->findChild<QTableView *>();
        // Read before the button is clicked, so it is the count the dialog opened with.
        rows = table->model()->rowCount();
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Alle fälligen senden"))
                button->click();
        }
        dialog->accept();
    });
    driver.start(20);
    QAction *entry = menuEntry(window, QStringLiteral("Listen"), QStringLiteral("Zahlungserinnerungen"));
    QVERIFY(entry);
    entry->trigger();
    driver.stop();

    QCOMPARE(title, QStringLiteral("Zahlungserinnerungen"));
    QCOMPARE(rows, 1);
    // Exactly two prompts in this order: the question before sending and the report after it.
    QCOMPARE(prompts.titles(), QStringList({"Alle fälligen Erinnerungen senden", "Erledigt"}));
    QCOMPARE(prompts.lastText(), QStringLiteral("1 von 1 Erinnerungen wurden gespeichert."));
    // Read from the window's own store, which shows that the dialog changed the model itself: one
    // reminder, level 1.
    QCOMPARE(window.dataStore()->invoicing().invoiceById(id)->dunning_level, 1);
}

// Loads the demo data, splits its four invoices into two paid and two open, and expects the dialog
// to list exactly the open ones.
void TestMainWindowReceivables::demoStartListsItsOpenInvoices()
{
    MainWindow window;
    window.loadDemoData();
    window.waitForPendingSaves();
    const DataStore *store = window.dataStore();
    QStringList open;
    int paid = 0;
    for (const Invoice &invoice : store->invoices()) {
        if (invoice.is_paid)
            ++paid;
        else
            open << invoice.invoice_number;
    }
    QCOMPARE(paid, 2);
    QCOMPARE(open.size(), 2);
    QVERIFY(!store->paymentList().isEmpty());

    // "Offene Rechnungen" shows the two open ones as it opens.
    QStringList listed;
    QTimer driver;
    connect(&driver, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<OpenInvoicesDialog *>(QApplication::activeModalWidget());
        // No "already done" flag is needed here: accept() takes the dialog away in the same tick
        // that reads it, so the rows are collected once.
        if (!dialog)
            return;
        auto *table = dialog->findChild<QTableView *>();
        for (int row = 0; row < table->model()->rowCount(); ++row)
            listed << table->model()->index(row, 0).data().toString();
        dialog->accept();
    });
    driver.start(20);
    QAction *entry = menuEntry(window, QStringLiteral("Listen"), QStringLiteral("Offene Rechnungen"));
    QVERIFY(entry);
    entry->trigger();
    driver.stop();
    // Both lists are sorted, so the order of rows in the dialog doesn't matter, while a missing,
    // extra or doubled number still fails.
    listed.sort();
    open.sort();
    QCOMPARE(listed, open);
}

QUELMONT_TEST_MAIN(TestMainWindowReceivables)
#include "TestMainWindowReceivables.moc"
