/*
 * Exercises the dunning window on a fresh store for each test: the table and its summary, the
 * letter preview, sending one or all due reminders, resetting a level and the context menu.
 * Message boxes are answered by a PromptRecorder, which also keeps the requests for comparison.
 * Answers are queued before the button is clicked, because the click runs through the whole
 * exchange. The outcome is then read both from the table and from the invoice in the store.
 */
#include "receivables_ui/paymentreminderdialog.h"
#include "../receivables/reminderfixture.h"
#include "../ui/promptrecorder.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QTest>

using ReminderFixture::overdue;

// The dunning window: its list, its preview and every button and entry.
class TestPaymentReminderDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void emptyList();
    void tableAndSummary();
    void sendOneThenAgainWhileHeld();
    void sendAllDueOnceOnly();
    void resetKeepsTheLastReminderDate();
    void previewOfALevelThreeRow();
    void contextMenu();
    void followsChangesMadeElsewhere();

private:
    int add(const Invoice &invoice) { return m_store->invoicing().addInvoice(invoice); }
    QPushButton *button(PaymentReminderDialog &dialog, const QString &text);
    // The invoice has to exist, as the lookup result is used without a check.
    int levelOf(int id) { return m_store->invoicing().invoiceById(id)->dunning_level; }

    std::unique_ptr<DataStore> m_store;
    int m_booking = 0;
};

void TestPaymentReminderDialog::initTestCase()
{
    // The German catalogue as the program loads it: it holds the plural forms.
    QStandardPaths::setTestModeEnabled(true);
    // Stored before the language manager starts, because the tests compare German texts and must
    // not depend on the language of the machine.
    QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("de"));
    LanguageManager::instance()->initialize(qApp);
}

void TestPaymentReminderDialog::init()
{
    // Runs before every test function, so no test sees the invoices of another. The booking id
    // belongs to this store and is renewed with it.
    m_store = std::make_unique<DataStore>();
    m_booking = ReminderFixture::bookingWithGuest(*m_store);
}

QPushButton *TestPaymentReminderDialog::button(PaymentReminderDialog &dialog, const QString &text)
{
    for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

void TestPaymentReminderDialog::emptyList()
{
    PromptRecorder prompts;
    PaymentReminderDialog dialog(m_store.get());
    prompts.attach(&dialog);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Zahlungserinnerungen"));
    QCOMPARE(dialog.findChild<QTableView *>()->model()->rowCount(), 0);
    QCOMPARE(dialog.findChild<QLabel *>()->text(), QStringLiteral("Keine überfälligen Rechnungen. ✓"));
    // These three work on the current row, and an empty list has none, so they are disabled.
    QVERIFY(!button(dialog, "Erinnerung senden")->isEnabled());
    QVERIFY(!button(dialog, "Stufe zurücksetzen")->isEnabled());
    QVERIFY(!button(dialog, "Vorschau aktualisieren")->isEnabled());
    // The button for all due reminders stays usable and answers with a message when there is
    // nothing to send.
    button(dialog, "Alle fälligen senden")->click();
    QCOMPARE(prompts.titles(), QStringList{"Keine fälligen Erinnerungen"});
    QCOMPARE(prompts.lastText(), QStringLiteral("Aktuell sind keine Zahlungserinnerungen fällig."));
}

void TestPaymentReminderDialog::tableAndSummary()
{
    add(overdue(m_booking, QStringLiteral("R30"), 30));
    // 31 days overdue, already at level 1 and with 12345 cents open. The row before it leaves
    // level and amount at their defaults, which show as no reminder and 100,00 €.
    add(overdue(m_booking, QStringLiteral("R31"), 31, 1, 3, 12345));
    PaymentReminderDialog dialog(m_store.get());
    auto *table = dialog.findChild<QTableView *>();
    QCOMPARE(table->model()->rowCount(), 2);
    // R31 was added second but stands first, being overdue for longer.
    QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("R31"));
    QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral("Muster, Erika"));
    QCOMPARE(table->model()->index(0, 2).data().toString(), QDate::currentDate().addDays(-31).toString("dd.MM.yyyy"));
    // The colour of the days turns red past 30: the row with 31 has it, the one with exactly 30
    // has no brush at all.
    QCOMPARE(table->model()->index(0, 3).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(244, 67, 54));
    QVERIFY(table->model()->index(1, 3).data(Qt::ForegroundRole).value<QBrush>().style() == Qt::NoBrush);
    QCOMPARE(table->model()->index(0, 4).data().toString(), QStringLiteral("123,45 €"));
    QCOMPARE(table->model()->index(0, 5).data().toString(), QStringLiteral("1. Zahlungserinnerung"));
    QCOMPARE(table->model()->index(0, 5).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 193, 7));
    // A row with a reminder behind it can be waiting while a shorter overdue one without any is
    // due.
    QCOMPARE(table->model()->index(0, 6).data().toString(), QStringLiteral("Warte"));
    QCOMPARE(table->model()->index(1, 5).data().toString(), QStringLiteral("Keine Erinnerung"));
    QCOMPARE(table->model()->index(1, 6).data().toString(), QStringLiteral("⚠ Erinnerung fällig"));
    QVERIFY(table->model()->index(1, 6).data(Qt::FontRole).value<QFont>().bold());
    // 100,00 and 123,45 make 223,45. Both rows are overdue, but just R30 is due for a reminder, so
    // the two counts differ.
    QCOMPARE(dialog.findChild<QLabel *>()->text(),
             QStringLiteral("2 überfällige Rechnungen · Offen: 223,45 € · 1 fällige Erinnerung"));

    // Removing R31 leaves one invoice, which brings the first count to its singular form as well.
    m_store->invoicing().deleteInvoice(table->model()->index(0, 0).data(Qt::UserRole).toInt());
    dialog.refreshTable();
    QCOMPARE(dialog.findChild<QLabel *>()->text(),
             QStringLiteral("1 überfällige Rechnung · Offen: 100,00 € · 1 fällige Erinnerung"));
}

void TestPaymentReminderDialog::sendOneThenAgainWhileHeld()
{
    const int id = add(overdue(m_booking, QStringLiteral("R1"), 25));
    PromptRecorder prompts;
    PaymentReminderDialog dialog(m_store.get());
    prompts.attach(&dialog);
    auto *table = dialog.findChild<QTableView *>();
    table->setCurrentIndex(table->model()->index(0, 0));
    QVERIFY(button(dialog, "Erinnerung senden")->isEnabled());

    // Declining must leave the invoice as it was, at level 0.
    prompts.answers << QMessageBox::No;
    button(dialog, "Erinnerung senden")->click();
    QCOMPARE(levelOf(id), 0);

    prompts.answers << QMessageBox::Yes;
    button(dialog, "Erinnerung senden")->click();
    // Request 0 was the declined question, so this one is number 1. The message after it takes
    // number 2, and the next question is number 3.
    QCOMPARE(prompts.requests.at(1).text,
             QStringLiteral("1. Zahlungserinnerung für Rechnung R1 senden?\n\nDie Rechnung wird auf Mahnstufe 1 gesetzt."));
    QCOMPARE(prompts.titles().last(), QStringLiteral("Erledigt"));
    QCOMPARE(prompts.lastText(), QStringLiteral("Erinnerung wurde gespeichert."));
    QCOMPARE(levelOf(id), 1);
    // The reminder just recorded puts the row on hold at once.
    QCOMPARE(table->model()->index(0, 6).data().toString(), QStringLiteral("Warte"));
    // The refresh keeps the row current and previews what a send records now.
    QCOMPARE(table->currentIndex().row(), 0);
    QVERIFY(dialog.findChild<QPlainTextEdit *>()->toPlainText().startsWith(
        QStringLiteral("Zahlungserinnerung zu Rechnung R1\n\n")));

    // Sent again while held: the same level once more, not the next.
    table->setCurrentIndex(table->model()->index(0, 0));
    prompts.answers << QMessageBox::Yes;
    button(dialog, "Erinnerung senden")->click();
    QVERIFY(prompts.requests.at(3).text.contains(QStringLiteral("Mahnstufe 1 gesetzt")));
    QCOMPARE(levelOf(id), 1);
    // Both sendings are kept in the history although the level has stayed at 1.
    QCOMPARE(m_store->invoicing().invoiceById(id)->reminder_history.size(), 2);

    // The invoice went away meanwhile: the recording fails and says so.
    table->setCurrentIndex(table->model()->index(0, 0));
    // Deletes the invoice while the confirmation is still open, that is after the row was chosen
    // and before the reminder is recorded. The title check keeps the later prompts from running it
    // again.
    prompts.whileOpen = [&](const MessagePrompt::Request &request) {
        if (request.title == QStringLiteral("Erinnerung senden"))
            m_store->invoicing().deleteInvoice(id);
    };
    prompts.answers << QMessageBox::Yes;
    button(dialog, "Erinnerung senden")->click();
    QCOMPARE(prompts.titles().last(), QStringLiteral("Fehler"));
    QCOMPARE(prompts.lastText(), QStringLiteral("Erinnerung konnte nicht gespeichert werden."));
}

void TestPaymentReminderDialog::sendAllDueOnceOnly()
{
    // Three cases: A has had no reminder yet, B is at level 1 and due for the next, and C is
    // overdue by 3 days, too few for a reminder.
    const int a = add(overdue(m_booking, QStringLiteral("A"), 60));
    const int b = add(overdue(m_booking, QStringLiteral("B"), 30, 1, 15));
    add(overdue(m_booking, QStringLiteral("C"), 3));
    PromptRecorder prompts;
    // Answers yes to every prompt that has no queued answer, the question as well as the closing
    // message.
    prompts.fallback = QMessageBox::Yes;
    PaymentReminderDialog dialog(m_store.get());
    prompts.attach(&dialog);
    button(dialog, "Alle fälligen senden")->click();
    QCOMPARE(prompts.requests.at(0).text, QStringLiteral("2 fällige Erinnerungen senden?"));
    QCOMPARE(prompts.lastText(), QStringLiteral("2 von 2 Erinnerungen wurden gespeichert."));
    // A rises by one level, to 1, even though it is 60 days overdue; no level is skipped.
    QCOMPARE(levelOf(a), 1);
    QCOMPARE(levelOf(b), 2);
    // Reaching level 2 adds a fee, counted in cents: 500 is 5,00 €.
    QCOMPARE(m_store->invoicing().invoiceById(b)->dunning_fees, qint64(500));

    // Pressed again at once: the new reminders hold every row.
    button(dialog, "Alle fälligen senden")->click();
    QCOMPARE(prompts.lastText(), QStringLiteral("Aktuell sind keine Zahlungserinnerungen fällig."));
    QCOMPARE(levelOf(a), 1);
    QCOMPARE(levelOf(b), 2);
}

void TestPaymentReminderDialog::resetKeepsTheLastReminderDate()
{
    Invoice invoice = overdue(m_booking, QStringLiteral("R2"), 40, 2, 5);
    // Gives the invoice a fee beforehand, so that the reset has something to clear.
    invoice.dunning_fees = 500;
    const int id = add(invoice);
    // Copied before the reset, to be compared with the value afterwards.
    const QDateTime reminded = m_store->invoicing().invoiceById(id)->last_reminder_date;
    PromptRecorder prompts;
    PaymentReminderDialog dialog(m_store.get());
    prompts.attach(&dialog);
    auto *table = dialog.findChild<QTableView *>();
    table->setCurrentIndex(table->model()->index(0, 0));

    prompts.answers << QMessageBox::Yes;
    button(dialog, "Stufe zurücksetzen")->click();
    QCOMPARE(prompts.requests.at(0).text,
             QStringLiteral("Mahnstufe für Rechnung R2 zurücksetzen (aktuell: 2. Zahlungserinnerung (Mahnung))?"));
    const Invoice *after = m_store->invoicing().invoiceById(id);
    QCOMPARE(after->dunning_level, 0);
    QCOMPARE(after->dunning_fees, qint64(0));
    QCOMPARE(after->last_reminder_date, reminded);
    // The level is back at none, yet the row waits and is not due: the kept reminder date still
    // holds it. Clearing the date would make an invoice 40 days overdue due again right after the
    // reset.
    QCOMPARE(table->model()->index(0, 5).data().toString(), QStringLiteral("Keine Erinnerung"));
    QCOMPARE(table->model()->index(0, 6).data().toString(), QStringLiteral("Warte"));
}

void TestPaymentReminderDialog::previewOfALevelThreeRow()
{
    add(overdue(m_booking, QStringLiteral("R3"), 70, 3, 20));
    PaymentReminderDialog dialog(m_store.get());
    auto *table = dialog.findChild<QTableView *>();
    auto *preview = dialog.findChild<QPlainTextEdit *>();
    // No row is current after opening, so there is nothing to preview.
    QVERIFY(preview->toPlainText().isEmpty());
    // Making the row current fills the preview without a click, whichever column is chosen.
    table->setCurrentIndex(table->model()->index(0, 2));
    const QString expected = QStringLiteral("Letzte Zahlungserinnerung – Rechnung R3\n\nSehr geehrte/r Erika Muster,\n\n");
    QVERIFY(preview->toPlainText().startsWith(expected));
    QVERIFY(preview->toPlainText().contains(QStringLiteral("seit 70 Tagen überfällig")));
    // Emptied each time, so that the text found afterwards can come from nothing but the step
    // under test.
    preview->clear();
    button(dialog, "Vorschau aktualisieren")->click();
    QVERIFY(preview->toPlainText().startsWith(expected));
    preview->clear();
    dialog.onTableDoubleClicked(0, 4);
    QVERIFY(preview->toPlainText().startsWith(expected));
}

void TestPaymentReminderDialog::contextMenu()
{
    const int id = add(overdue(m_booking, QStringLiteral("R1"), 10));
    PromptRecorder prompts;
    prompts.fallback = QMessageBox::Yes;
    PaymentReminderDialog dialog(m_store.get());
    prompts.attach(&dialog);
    // The table needs its layout for the position of a row, and the menu needs a shown window to
    // open over.
    dialog.show();
    auto *table = dialog.findChild<QTableView *>();
    // In viewport coordinates, the same ones used further down for the point below the rows.
    const QPoint onRow = table->visualRect(table->model()->index(0, 1)).center();

    // Picks the entry from the menu as soon as it is up.
    QStringList entries;
    // Has to be called before the menu is opened, because opening it blocks until it closes; the
    // timer then fires from within the menu's event loop.
    auto pick = [&](const QString &text) {
        entries.clear();
        // The text is copied because the parameter is gone when the timer fires. The list is taken
        // by reference, as it lives in the test function and is read there.
        QTimer::singleShot(50, this, [&entries, text] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions()) {
                if (!action->isSeparator())
                    entries << action->text();
            }
            for (QAction *action : menu->actions()) {
                if (action->text() == text) {
                    // Closes the menu before triggering, so that a prompt opened by the entry does
                    // not come up on top of an open popup.
                    menu->close();
                    action->trigger();
                    return;
                }
            }
            // Without a matching entry the menu is closed all the same, or the call that opened it
            // would not return.
            menu->close();
        });
    };

    pick(QStringLiteral("Vorschau anzeigen"));
    dialog.onTableContextMenu(onRow);
    QCOMPARE(entries, QStringList({"Erinnerung senden", "Vorschau anzeigen", "Stufe zurücksetzen"}));
    QVERIFY(dialog.findChild<QPlainTextEdit *>()->toPlainText().startsWith(QStringLiteral("Zahlungserinnerung zu Rechnung R1")));

    pick(QStringLiteral("Erinnerung senden"));
    dialog.onTableContextMenu(onRow);
    QCOMPARE(levelOf(id), 1);

    // Takes the level set by the step before back to 0, so the order of these two picks matters.
    pick(QStringLiteral("Stufe zurücksetzen"));
    dialog.onTableContextMenu(onRow);
    QCOMPARE(levelOf(id), 0);

    // Below the last row no menu opens.
    entries.clear();
    pick(QString());
    dialog.onTableContextMenu(QPoint(5, table->viewport()->height() - 2));
    // Longer than the 50 ms of the timer, so a menu that had opened would have filled the list by
    // now.
    QTest::qWait(100);
    QVERIFY(entries.isEmpty());
}

void TestPaymentReminderDialog::followsChangesMadeElsewhere()
{
    const int first = add(overdue(m_booking, QStringLiteral("R30"), 30));
    const int second = add(overdue(m_booking, QStringLiteral("R31"), 31));
    PaymentReminderDialog dialog(m_store.get());
    QAbstractItemModel *model = dialog.findChild<QTableView *>()->model();
    QCOMPARE(model->rowCount(), 2);
    // Finds the row by the invoice id instead of relying on the sorting.
    const int row = model->index(0, 0).data(Qt::UserRole).toInt() == second ? 0 : 1;
    QSignalSpy changedRows(model, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);

    // A reminder recorded elsewhere (another window, the REST API).
    QVERIFY(PaymentReminderService(m_store.get()).recordReminder(second, 1));
    QCOMPARE(changedRows.count(), 1);
    // First and last cell lie in the same row, so the other invoice was not reported as changed.
    QCOMPARE(changedRows.first().at(0).toModelIndex().row(), row);
    QCOMPARE(changedRows.first().at(1).toModelIndex().row(), row);
    QCOMPARE(model->index(row, 5).data().toString(), QStringLiteral("1. Zahlungserinnerung"));

    m_store->invoicing().deleteInvoice(first);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(model->rowCount(), 1);
    // Neither change may rebuild the whole list, since a reset would drop the current row and the
    // selection.
    QCOMPARE(reset.count(), 0);
    // One invoice is left and its new reminder holds it, so none is due. Zero takes the plural
    // form in German.
    QCOMPARE(dialog.findChild<QLabel *>()->text(),
             QStringLiteral("1 überfällige Rechnung · Offen: 100,00 € · 0 fällige Erinnerungen"));
}

QUELMONT_TEST_MAIN(TestPaymentReminderDialog)
#include "TestPaymentReminderDialog.moc"
