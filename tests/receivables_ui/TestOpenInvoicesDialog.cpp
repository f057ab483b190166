/*
 * Runs the open-invoices window on a store that the fixture fills with one booking and six
 * invoices, then compares table cells, the summary line and the invoices in the store. Actions are
 * triggered through context menus and buttons as a user would do it. Modal windows block the
 * triggering call, so their answers are prepared beforehand, either as a replaced asker or as a
 * timer that fires inside the modal event loop. Later tests change the store directly and watch
 * the model's signals to see that the list follows row by row.
 */
#include "receivables_ui/openinvoicesdialog.h"
#include "documents_ui/invoiceviewerdialog.h"
#include "support/testmain.h"

#include "../ui/promptrecorder.h"

#include "documents_ui/documentprintdialogs.h"
#include "fixtures/stays.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testbuttons.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTest>

namespace {

// Compares the whole text, the ellipsis character included, and gives null when no entry matches.
// The callers trigger the result directly, so the text has to be exact.
QAction *action(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// Separators come out as empty strings, which is why the expected lists contain "" between the
// payment entries and the rest.
QStringList actionTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << a->text();
    return texts;
}

// Clamps the day to the length of the month, so that 31 would become 30 in April. The result stays
// in the current month whatever today is, which the default month filter of the window relies on.
QDateTime thisMonth(int day)
{
    const QDate today = QDate::currentDate();
    return QDateTime(QDate(today.year(), today.month(), std::min(day, today.daysInMonth())), QTime(9, 0));
}

// One booking of Jana Ott in "Zimmer 7" with two open invoices this
// month, one of them partly paid; an open down payment; a paid invoice;
// one from three years ago and one without an issue date.
struct OpenInvoicesFixture {
    DataStore store;
    int bookingId = 0;
    int firstId = 0;
    int partlyPaidId = 0;
    int downPaymentId = 0;

    OpenInvoicesFixture()
    {
        Room room;
        room.name = QStringLiteral("Zimmer 7");
        // Room and guest go in before the booking, because the booking carries the ids that the
        // store gives them.
        const int roomId = store.reference().addRoom(room);
        Guest guest = Fixtures::namedGuest(QStringLiteral("Jana"), QStringLiteral("Ott"));
        const int guestId = store.guestService().addGuest(guest);
        Booking booking = Fixtures::stay(roomId, QDate::currentDate(), 2);
        booking.guest_id = guestId;
        bookingId = store.bookingService().addBooking(booking);

        const QDate today = QDate::currentDate();
        // Due yesterday, which makes R1 the one overdue invoice of the fixture.
        firstId = add(QStringLiteral("R1"), 100.0, thisMonth(1), QDateTime(today.addDays(-1), QTime(0, 0)));
        partlyPaidId = add(QStringLiteral("R2"), 200.0, thisMonth(2), QDateTime(today, QTime(0, 0)));
        // 50 of 200 paid leaves 150 open. With 100 from R1 and 80 from A1 the open sum is 330, the
        // figure in the summary line.
        store.invoicing().addInvoicePayment(partlyPaidId, 50.0, today);
        downPaymentId = add(QStringLiteral("A1"), 80.0, thisMonth(3), QDateTime(), true);
        // Issued this month like the others, so that nothing but its paid state keeps R3 off the
        // list.
        const int paid = add(QStringLiteral("R3"), 30.0, thisMonth(1), QDateTime());
        store.invoicing().markInvoicePaid(paid, today);
        // Going back whole years keeps the month, so R0 appears as soon as the year filter is
        // opened, even with the month filter still set.
        add(QStringLiteral("R0"), 40.0, QDateTime(today.addYears(-3), QTime(9, 0)), QDateTime());
        add(QStringLiteral("RX"), 45.0, QDateTime(), QDateTime());
    }
    // Takes the total in currency units, while the stored payments count cents: 200.0 here is
    // matched by 20000 in paid_amount. Returns the new invoice's id, and a null due date means
    // that none is set.
    int add(const QString &number, double total, const QDateTime &issued, const QDateTime &due, bool downPayment = false)
    {
        Invoice invoice;
        invoice.invoice_number = number;
        invoice.booking_id = bookingId;
        invoice.issue_date = issued;
        invoice.due_date = due;
        invoice.is_down_payment = downPayment;
        invoice.setTotalAmount(total);
        return store.invoicing().addInvoice(invoice);
    }
};

// Reads the first column from top to bottom, so comparing the result checks the sorting along with
// the selection of invoices.
QStringList numbers(const OpenInvoicesDialog &dialog)
{
    QStringList result;
    const auto *table = dialog.findChild<QTableView *>();
    for (int row = 0; row < table->model()->rowCount(); ++row)
        result << table->model()->index(row, 0).data().toString();
    return result;
}

} // namespace

class TestOpenInvoicesDialog : public QObject
{
    Q_OBJECT

private slots:
    void listsOpenInvoicesOfTheMonth();
    void periodFilters();
    void markPaidBooksOnlyTheRest();
    void markPaidAsksTheHousesMethod();
    void paidInvoiceMenuChangesDateAndReopens();
    void buttonsAndMenuEntries();
    void noModel();
    void followsChangesMadeElsewhere();
    void amountsInTheHousesCurrency();
    void columnsShowTheirWholeText();
};

void TestOpenInvoicesDialog::listsOpenInvoicesOfTheMonth()
{
    OpenInvoicesFixture f;
    OpenInvoicesDialog dialog(&f.store);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Offene Rechnungen"));
    const auto *table = dialog.m_table;
    // Both open invoices of the booking, and the unpaid down payment.
    QCOMPARE(numbers(dialog), (QStringList{"R1", "R2", "A1"}));
    // The first cell carries the invoice id under UserRole and the booking id one role further.
    QCOMPARE(table->model()->index(0, 0).data(Qt::UserRole).toInt(), f.firstId);
    QCOMPARE(table->model()->index(0, 0).data(Qt::UserRole + 1).toInt(), f.bookingId);
    QCOMPARE(table->model()->index(2, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Anzahlungsrechnung"));
    QVERIFY(table->model()->index(0, 0).data(Qt::ToolTipRole).toString().isEmpty());
    // Red starts the day after the due date: R1, due yesterday, has it, and R2, due today, does
    // not.
    QCOMPARE(table->model()->index(0, 2).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(244, 67, 54)); // due yesterday
    QVERIFY(table->model()->index(1, 2).data(Qt::ForegroundRole).value<QBrush>().color() != QColor(244, 67, 54)); // due today
    // The down payment has no due date, which shows as a dash and does not count as overdue.
    QCOMPARE(table->model()->index(2, 2).data().toString(), QStringLiteral("—"));
    QCOMPARE(table->model()->index(0, 3).data().toString(), QStringLiteral("Ott, Jana"));
    QCOMPARE(table->model()->index(0, 4).data().toString(), QStringLiteral("Zimmer 7"));
    // Column 5 is the full total and column 6 what is left of it: 200 less the 50 paid gives 150.
    QCOMPARE(table->model()->index(1, 5).data().toString(), QStringLiteral("200,00 €"));
    QCOMPARE(table->model()->index(1, 6).data().toString(), QStringLiteral("150,00 €"));
    QCOMPARE(table->model()->index(0, 7).data().toString(), QStringLiteral("—"));
    QCOMPARE(table->model()->index(1, 8).data().toString(), QStringLiteral("Teilweise bezahlt (50,00 €)"));
    QCOMPARE(table->model()->index(1, 8).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 193, 7));
    QCOMPARE(table->model()->index(0, 8).data().toString(), QStringLiteral("Offen"));
    // Adds up what is still open, not the totals: 100 + 150 + 80 = 330, where the totals would
    // give 380.
    QCOMPARE(dialog.m_summaryLabel->text(),
             QStringLiteral("3 offene Rechnungen · Offener Betrag: 330,00 € · 1 überfällig"));
}

void TestOpenInvoicesDialog::periodFilters()
{
    OpenInvoicesFixture f;
    OpenInvoicesDialog dialog(&f.store);
    QCOMPARE(dialog.m_yearCombo->count(), 5);
    // The month filter still stands on the current month, so R0 from the same month three years
    // ago joins the three others.
    dialog.m_yearCombo->setCurrentIndex(0); // all years, this month
    QCOMPARE(numbers(dialog).size(), 4);
    dialog.m_monthCombo->setCurrentIndex(0);
    // With both filters open the list runs from the oldest issue date on, R0 first. RX is unpaid
    // too, but without an issue date it stays out even here.
    QCOMPARE(numbers(dialog), (QStringList{"R0", "R1", "R2", "A1"}));
    // No invoice is issued next year, so the summary changes from figures to its sentence for an
    // empty list.
    dialog.m_yearCombo->setCurrentIndex(dialog.m_yearCombo->findData(QDate::currentDate().year() + 1));
    QCOMPARE(dialog.m_summaryLabel->text(), QStringLiteral("Keine offenen Rechnungen."));
}

void TestOpenInvoicesDialog::markPaidBooksOnlyTheRest()
{
    OpenInvoicesFixture f;
    OpenInvoicesDialog dialog(&f.store);
    QDate asked;
    // Stands in for the date question, so no modal window opens. It notes the proposed date and
    // returns an empty answer, which counts as a cancel.
    dialog.setPaidDateAsker([&](QWidget *, const QDate &initial, DataStore *) {
        asked = initial;
        return PaidDateQuestion::Answer{};
    });
    // The caller owns the menu that is built, hence the unique_ptr. Row 1 is the partly paid R2.
    std::unique_ptr<QMenu> menu(dialog.buildContextMenu(1));
    QCOMPARE(actionTexts(menu.get()),
             (QStringList{"Als bezahlt markieren…", "Teilzahlung erfassen…", "Zahlungs-Tracking…", "",
                          "Rechnung anzeigen", "PDF Export", "Buchung öffnen"}));
    action(menu.get(), QStringLiteral("Als bezahlt markieren…"))->trigger();
    QCOMPARE(asked, QDate::currentDate());
    // After the cancel R2 must still be listed with the two others.
    QCOMPARE(numbers(dialog).size(), 3); // cancelled

    // Differs from the proposed date, as the answer of the user may.
    const QDate paidOn = QDate::currentDate().addDays(-2);
    dialog.setPaidDateAsker([&](QWidget *, const QDate &, DataStore *) {
        return PaidDateQuestion::Answer{paidOn, 0};
    });
    menu.reset(dialog.buildContextMenu(1));
    action(menu.get(), QStringLiteral("Als bezahlt markieren…"))->trigger();
    // The paid invoice leaves the list without a refresh being asked for.
    QCOMPARE(numbers(dialog), (QStringList{"R1", "A1"}));
    const Invoice *invoice = f.store.invoicing().invoiceById(f.partlyPaidId);
    QVERIFY(invoice->is_paid);
    // The earlier part payment stays as the first entry, and the settling one is added behind it.
    QCOMPARE(invoice->payments.size(), 2);
    // Only the rest is booked: 20000 cents less the 5000 already paid is 15000, so paid_amount
    // ends at exactly the total and not at 25000.
    QCOMPARE(invoice->payments.at(1).amount_cents, 15000);
    QCOMPARE(invoice->paid_amount, 20000);

    QVERIFY(!dialog.buildContextMenu(7)); // below the last row
}

void TestOpenInvoicesDialog::markPaidAsksTheHousesMethod()
{
    OpenInvoicesFixture f;
    f.store.reference().ensureDefaultPaymentMethods();
    // The setting refers to the method by its name, so the default methods have to be in the store
    // for it to match one.
    f.store.setSettings(ModelData::PaymentSettings, {{QStringLiteral("default_method"), QStringLiteral("EC-Karte")}});
    int transfer = 0;
    // The store hands out the ids, so the one for the transfer is looked up by name.
    for (const PaymentMethod &method : f.store.paymentMethods()) {
        if (method.name == QStringLiteral("Überweisung"))
            transfer = method.id;
    }
    OpenInvoicesDialog dialog(&f.store);
    QString startedWith, title;
    QStringList offered, labels;
    QDate shownDate;
    bool answered = false;
    // The menu action blocks while the question is open. The timer is started before it and ticks
    // inside the question's own event loop, trying again until a modal dialog is there.
    auto *poll = new QTimer(&dialog);
    connect(poll, &QTimer::timeout, this, [&, poll] {
        auto *question = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!question)
            return;
        // Stops before anything else, so that no further tick handles the same question again.
        poll->stop();
        // The one paid-date question of every window.
        title = question->windowTitle();
        for (const QLabel *label : question->findChildren<QLabel *>())
            labels << label->text();
        if (auto *date = question->findChild<QDateEdit *>())
            shownDate = date->date();
        auto *form = question->findChild<QWidget *>(QStringLiteral("paymentForm"));
        if (!form) {
            // Closes the question when the payment form is missing. The action then returns, and
            // the check on answered fails instead of the test hanging.
            question->reject();
            return;
        }
        auto *methods = form->findChild<QComboBox *>(QStringLiteral("paymentMethod"));
        startedWith = methods->currentText();
        for (int i = 0; i < methods->count(); ++i)
            offered << methods->itemText(i);
        // Picks another method than the preset one. If the default were booked regardless of the
        // choice, the last check would notice it.
        methods->setCurrentIndex(methods->findData(transfer));
        answered = true;
        question->accept();
    });
    poll->start(5);
    std::unique_ptr<QMenu> menu(dialog.buildContextMenu(1));
    action(menu.get(), QStringLiteral("Als bezahlt markieren…"))->trigger();
    // The values are compared out here because a failing QCOMPARE returns just from the function
    // it stands in; inside the handler it would leave the question open.
    QVERIFY(answered);
    QCOMPARE(title, QStringLiteral("Zahlungsstatus"));
    QVERIFY2(labels.contains(QStringLiteral("Rechnung als bezahlt markieren — Bezahldatum:")), qPrintable(labels.join('|')));
    QCOMPARE(shownDate, QDate::currentDate());
    QCOMPARE(startedWith, QStringLiteral("EC-Karte"));
    QCOMPARE(offered, (QStringList{"Bar", "EC-Karte", "Überweisung"}));
    const Invoice *invoice = f.store.invoicing().invoiceById(f.partlyPaidId);
    QVERIFY(invoice->is_paid);
    QCOMPARE(invoice->payments.size(), 2);
    // Entry 0 is the fixture's part payment of 50, entry 1 the one booked through the question.
    QCOMPARE(invoice->payments.at(1).payment_method_id, transfer);
}

void TestOpenInvoicesDialog::paidInvoiceMenuChangesDateAndReopens()
{
    OpenInvoicesFixture f;
    OpenInvoicesDialog dialog(&f.store);
    const QDate first = QDate::currentDate().addDays(-5), moved = QDate::currentDate().addDays(-1);
    {
        // A row that still shows an invoice paid meanwhile, unannounced.
        const QSignalBlocker quiet(&f.store);
        // The blocker is in force for this call alone. With the signal let through, the row would
        // leave the list and there would be no menu to build for it.
        f.store.invoicing().markInvoicePaid(f.firstId, first);
    }
    std::unique_ptr<QMenu> menu(dialog.buildContextMenu(0));
    // The menu goes by the invoice as the store has it now, not by the stale row, so it offers the
    // entries for a paid invoice. Just the first three differ in a way that matters here.
    QCOMPARE(actionTexts(menu.get()).mid(0, 3),
             (QStringList{"Als offen markieren", "Bezahlt am ändern.", "Zahlungs-Tracking…"}));
    QDate asked;
    dialog.setPaidDateAsker([&](QWidget *, const QDate &initial, DataStore *) {
        asked = initial;
        return PaidDateQuestion::Answer{moved, 0};
    });
    action(menu.get(), QStringLiteral("Bezahlt am ändern."))->trigger();
    // The question starts from the recorded paid date, five days ago, and not from today as it
    // does for an open invoice.
    QCOMPARE(asked, first);
    const Invoice *invoice = f.store.invoicing().invoiceById(f.firstId);
    QCOMPARE(invoice->payments.size(), 1); // the settling entry moved
    QCOMPARE(invoice->payments.at(0).payment_date.date(), moved);
    // The date on the invoice and the one on its payment have to move together.
    QCOMPARE(invoice->paid_date.date(), moved);

    // This is still the menu built before the date was changed. Its entry has to act on R1
    // whatever the list has done since.
    action(menu.get(), QStringLiteral("Als offen markieren"))->trigger();
    QVERIFY(!f.store.invoicing().invoiceById(f.firstId)->is_paid);
    QCOMPARE(numbers(dialog), (QStringList{"R1", "R2", "A1"}));
}

void TestOpenInvoicesDialog::buttonsAndMenuEntries()
{
    OpenInvoicesFixture f;
    PromptRecorder prompts;
    QTemporaryDir dir;
    OpenInvoicesDialog dialog(&f.store);
    prompts.attach(&dialog);
    dialog.show();

    // Without a current row the buttons do nothing.
    QSignalSpy bookingRequests(&dialog, &OpenInvoicesDialog::bookingRequested);
    TestSupport::buttonWithText(&dialog, QStringLiteral("Rechnung anzeigen"))->click();
    TestSupport::buttonWithText(&dialog, QStringLiteral("Buchung öffnen"))->click();
    QCOMPARE(bookingRequests.count(), 0);

    // The buttons work on the current row, so one is set before each of them is clicked.
    dialog.m_table->setCurrentIndex(dialog.m_table->model()->index(0, 0));
    QString viewerText;
    // Queued before the click, because the click does not return until the viewer is closed. The
    // zero timer fires once the viewer runs its event loop.
    QTimer::singleShot(0, &dialog, [&] {
        auto *viewer = qobject_cast<InvoiceViewerDialog *>(QApplication::activeModalWidget());
        QVERIFY(viewer);
        viewerText = viewer->html();
        viewer->reject();
    });
    TestSupport::buttonWithText(&dialog, QStringLiteral("Rechnung anzeigen"))->click();
    QVERIFY2(viewerText.contains(QStringLiteral("R1")), qPrintable(viewerText));

    dialog.m_table->setCurrentIndex(dialog.m_table->model()->index(1, 0));
    // The double click opens a modal window too, so its closing has to be queued first.
    QTimer::singleShot(0, &dialog, [&] { QApplication::activeModalWidget()->close(); });
    dialog.onTableDoubleClicked(1, 3);

    dialog.m_table->setCurrentIndex(dialog.m_table->model()->index(0, 0));
    TestSupport::buttonWithText(&dialog, QStringLiteral("Buchung öffnen"))->click();
    // The window does not open the booking itself but asks for it by signal, with the booking's id
    // as the argument.
    QCOMPARE(bookingRequests.count(), 1);
    QCOMPARE(bookingRequests.first().first().toInt(), f.bookingId);

    const QString pdf = dir.filePath(QStringLiteral("r1.pdf"));
    QString proposed;
    // Replaces the file dialog: keeps the proposed path for the check and returns a file in the
    // temporary folder.
    PromptAnswers::attach(&dialog)->saveFile = [&](QWidget *, const QString &, const QString &start, const QString &) {
        proposed = start;
        return pdf;
    };
    dialog.m_table->setCurrentIndex(dialog.m_table->model()->index(0, 0));
    std::unique_ptr<QMenu> menu(dialog.buildContextMenu(0));
    action(menu.get(), QStringLiteral("PDF Export"))->trigger();
    QVERIFY2(proposed.endsWith(QStringLiteral("Rechnung_R1.pdf")), qPrintable(proposed));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Every PDF file starts with these five bytes, so an empty or differently written file fails
    // here.
    QVERIFY(file.read(5) == "%PDF-");

    // Both payment entries open the payment tracking of that invoice, the
    // button the dunning window.
    QStringList opened;
    // Has to be called anew before each trigger, as one call closes one window. Noting the class
    // name tells which window had come up.
    const auto closeNext = [&] {
        QTimer::singleShot(0, &dialog, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened << QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
    };
    closeNext();
    action(menu.get(), QStringLiteral("Teilzahlung erfassen…"))->trigger();
    closeNext();
    action(menu.get(), QStringLiteral("Zahlungs-Tracking…"))->trigger();
    closeNext();
    TestSupport::buttonWithText(&dialog, QStringLiteral("Erinnerungen"))->click();
    QCOMPARE(opened, (QStringList{"PaymentTrackingDialog", "PaymentTrackingDialog", "PaymentReminderDialog"}));

    // Settles R1 in the store and then presses the refresh button, which must leave the two
    // remaining invoices listed.
    f.store.invoicing().markInvoicePaid(f.firstId, QDate::currentDate());
    TestSupport::buttonWithText(&dialog, QStringLiteral("Aktualisieren"))->click();
    QCOMPARE(numbers(dialog), (QStringList{"R2", "A1"}));
    TestSupport::buttonWithText(&dialog, QStringLiteral("Schließen"))->click();
    // Closing by this button counts as accepted, not as a cancel.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestOpenInvoicesDialog::noModel()
{
    // Without a store the window must still build itself, with an empty model behind the table and
    // a sentence of its own in the summary.
    OpenInvoicesDialog dialog(nullptr);
    QCOMPARE(dialog.m_summaryLabel->text(), QStringLiteral("Keine Daten geladen."));
    QCOMPARE(dialog.m_table->model()->rowCount(), 0);
}

void TestOpenInvoicesDialog::followsChangesMadeElsewhere()
{
    OpenInvoicesFixture f;
    OpenInvoicesDialog dialog(&f.store);
    QAbstractItemModel *model = dialog.m_table->model();
    // The spies tell a precise update from a rebuild: each change below must arrive as its own
    // kind of signal, and the reset count must stay at zero.
    QSignalSpy changedRows(model, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);

    // A payment booked elsewhere (a bank statement, say) changes its row alone.
    f.store.invoicing().addInvoicePayment(f.firstId, 20.0, QDate::currentDate());
    QCOMPARE(changedRows.count(), 1);
    // The first two arguments of dataChanged are the top left and bottom right cells. Both in row
    // 0 means that no other row was reported.
    QCOMPARE(changedRows.first().at(0).toModelIndex().row(), 0);
    QCOMPARE(changedRows.first().at(1).toModelIndex().row(), 0);
    // 100 less the 20 just paid.
    QCOMPARE(model->index(0, 6).data().toString(), QStringLiteral("80,00 €"));

    f.store.invoicing().markInvoicePaid(f.partlyPaidId, QDate::currentDate());
    QCOMPARE(removed.count(), 1);
    // Argument 1 is the first removed row: R2 stood second, between R1 and A1.
    QCOMPARE(removed.first().at(1).toInt(), 1);
    // Issued on the 28th, so it is sorted in behind A1 from the 3rd.
    f.add(QStringLiteral("R4"), 10.0, thisMonth(28), QDateTime());
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(numbers(dialog), (QStringList{"R1", "A1", "R4"}));

    // The guest's name shows in every row of the guest's booking.
    changedRows.clear();
    // Works on a copy, so the store learns of the new name through updateGuest and can announce
    // it.
    Guest guest = *f.store.guestService().guestById(f.store.bookingService().bookingById(f.bookingId)->guest_id);
    guest.last_name = QStringLiteral("Orth");
    f.store.guestService().updateGuest(guest);
    QCOMPARE(changedRows.count(), 1);
    // One signal spans the rows down to 2, instead of one signal for each of the three invoices.
    QCOMPARE(changedRows.first().at(1).toModelIndex().row(), 2);
    QCOMPARE(model->index(2, 3).data().toString(), QStringLiteral("Orth, Jana"));
    QCOMPARE(reset.count(), 0);
    // R1 has 80 left, A1 80 and R4 10, which makes 170. R2 is paid and no longer counts.
    QCOMPARE(dialog.m_summaryLabel->text(),
             QStringLiteral("3 offene Rechnungen · Offener Betrag: 170,00 € · 1 überfällig"));
}

void TestOpenInvoicesDialog::amountsInTheHousesCurrency()
{
    OpenInvoicesFixture f;
    // Set before the window is built, so this part covers the first fill; the second setting below
    // covers an open window.
    f.store.setSettings(ModelData::CurrencySettings, {{"currency", "CHF"}});
    OpenInvoicesDialog dialog(&f.store);
    QAbstractItemModel *model = dialog.m_table->model();
    QCOMPARE(model->index(1, 5).data().toString(), QStringLiteral("200,00 Fr."));
    // The currency also has to reach amounts inside a sentence, not just the plain amount columns.
    QCOMPARE(model->index(1, 8).data().toString(), QStringLiteral("Teilweise bezahlt (50,00 Fr.)"));
    QCOMPARE(dialog.m_summaryLabel->text(),
             QStringLiteral("3 offene Rechnungen · Offener Betrag: 330,00 Fr. · 1 überfällig"));

    // A new currency setting shows in the open list at once.
    f.store.setSettings(ModelData::CurrencySettings, {{"currency", "GBP"}, {"symbol_position", 1}});
    QCOMPARE(model->index(1, 5).data().toString(), QStringLiteral("£ 200,00"));
    QCOMPARE(model->index(1, 6).data().toString(), QStringLiteral("£ 150,00"));
}


void TestOpenInvoicesDialog::columnsShowTheirWholeText()
{
    // Long guest and room names take the stretching room; no other column
    // gives up what its texts need, the status least of all.
    OpenInvoicesFixture f;
    Guest guest = *f.store.guestService().guestById(f.store.bookingService().bookingById(f.bookingId)->guest_id);
    guest.last_name = QStringLiteral("Ottenbacher-Wittelsbach von Hohenstein");
    f.store.guestService().updateGuest(guest);
    OpenInvoicesDialog dialog(&f.store);
    // The smallest size allowed is the hardest case: any wider window has more room to give.
    dialog.resize(dialog.minimumSize());
    dialog.show();
    // Section widths are settled by the layout of a shown window, so nothing is measured before it
    // is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.refreshTable();
    // Held as the base class on purpose: sizeHintForColumn is public in QAbstractItemView but
    // protected in QTableView.
    QAbstractItemView *table = dialog.m_table;
    QHeaderView *header = dialog.m_table->horizontalHeader();
    for (int column = 0; column < table->model()->columnCount(); ++column) {
        // A stretching column gets whatever width is left over and may be narrower than its text,
        // so it is left out of the check.
        if (header->sectionResizeMode(column) == QHeaderView::Stretch)
            continue;
        QVERIFY2(header->sectionSize(column) >= table->sizeHintForColumn(column),
                 qPrintable(QStringLiteral("column %1: %2 of %3")
                                .arg(column)
                                .arg(header->sectionSize(column))
                                .arg(table->sizeHintForColumn(column))));
    }
}

QUELMONT_TEST_MAIN(TestOpenInvoicesDialog)
#include "TestOpenInvoicesDialog.moc"
