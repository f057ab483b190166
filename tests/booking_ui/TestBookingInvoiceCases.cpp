/*
 * Builds one booking with one invoice of 230,00 € in a fresh DataStore, opens it in the editor or
 * the detail window and compares what that window shows with a table of expected answers. Every
 * case runs once per window against the same expected values, so a difference between the two
 * fails a row. shown() reduces either window to the same set of texts, colour and menu actions.
 * Modal dialogs are answered by timers that have to be started before the command that opens the
 * dialog. storeCase() has to run before openWindow(), which reads the booking back from the store.
 */
#include "booking_ui/bookingcorrespondencelistmodel.h"
#include "booking_ui/bookingcorrespondencetreemodel.h"
#include "booking_ui/bookingdetailwindow.h"
#include "booking_ui/bookingdialog.h"
#include "booking_ui/bookingwindowservices.h"
#include "documents/currencyformat.h"
#include "fixtures/stays.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceaccount.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"
#include "ui/lazypage.h"

#include "promptrecorder.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

// One booking with one invoice, walked through both booking windows: the
// editor and the detail window give the same answer for every case of the
// invoice's account.
class TestBookingInvoiceCases : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bothWindowsGiveOneAnswer_data();
    void bothWindowsGiveOneAnswer();
    void bookingPaymentMeetsTheCityTaxInvoice_data();
    void bookingPaymentMeetsTheCityTaxInvoice();

private:
    // What a window shows of the booking and its invoice.
    struct Shown {
        QString status;
        QColor color;
        QString open;        // the overview's open amount, a credit negative
        QString openAtMost0; // the summary or payments page, a credit as 0
        QString tally;
        QStringList actions;
    };

    // The stay of two nights, 2 x 115,00 € (2 x 110,00 € when its invoice
    // bills 10,00 € Kurtaxe), and its invoice of 230,00 €.
    void storeCase(bool cityTax);
    // The flag picks the window in all these helpers: true for the booking editor, false for the
    // detail window. Only the chosen one is created, so the other pointer stays null for the whole
    // row.
    void openWindow(bool editor);
    Shown shown(bool editor) const;
    // Opens the window's payment form; `fill` gets its amount field and
    // says whether to press OK.
    void runPaymentForm(bool editor, const std::function<bool(QDoubleSpinBox *)> &fill);
    // Runs `fill` on the next modal dialog of that object name.
    QTimer *onDialog(const QString &name, const std::function<void(QDialog *)> &fill);
    // Counts only money entered on the invoice itself. A payment made on the booking is not part
    // of this sum, even when it settles the invoice.
    qint64 invoiceEntriesCents() const;
    // Formats with the currency settings of the test's own store, so the expected texts follow the
    // same settings as the windows.
    QString money(double euros) const { return CurrencyFormat::fromDataStore(store.get()).format(euros); }

    std::unique_ptr<DataStore> store;
    std::unique_ptr<PromptRecorder> prompts;
    std::unique_ptr<BookingDialog> editor;
    std::unique_ptr<BookingDetailWindow> detail;
    Booking booking;
    int invoiceId = 0;
};

void TestBookingInvoiceCases::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // The German catalogue as the program loads it: it holds the plural forms.
    QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("de"));
    // The language has to be written to the settings first, because the expected texts such as "0
    // von 1 Rechnung bezahlt" are German.
    LanguageManager::instance()->initialize(qApp);
}

void TestBookingInvoiceCases::init()
{
    store = std::make_unique<DataStore>();
    // storeCase() and the final check both take the last payment method from the list, which must
    // therefore not be empty.
    store->reference().ensureDefaultPaymentMethods();
    prompts = std::make_unique<PromptRecorder>();
}

void TestBookingInvoiceCases::cleanup()
{
    // The windows were given a raw pointer to the store and are attached to the prompt recorder,
    // so they go first and the store goes last.
    editor.reset();
    detail.reset();
    prompts.reset();
    store.reset();
}

void TestBookingInvoiceCases::storeCase(bool cityTax)
{
    Room room;
    room.name = QStringLiteral("Zimmer 1");
    const int roomId = store->reference().addRoom(room);
    // Two nights from 1 May 2027, so the stay ends on 3 May, the day on which the invoice is
    // issued.
    booking = Fixtures::stay(roomId, QDate(2027, 5, 1), 2);
    Guest guest = Fixtures::namedGuest(QStringLiteral("Erika"), QStringLiteral("Muster"));
    booking.guest_id = store->guestService().addGuest(guest);
    // Both variants end at the same invoice total: 2 x 115 = 230, or 2 x 110 = 220 plus 10 Kurtaxe
    // = 230. In the second one the booking's own price is 10,00 € below its invoice.
    booking.setPricePerNight(cityTax ? 110.0 : 115.0);
    booking.id = store->bookingService().addBooking(booking);

    Invoice invoice;
    invoice.booking_id = booking.id;
    invoice.invoice_number = QStringLiteral("1/2027");
    invoice.issue_date = QDateTime(QDate(2027, 5, 3), QTime(10, 0));
    // In cents, whereas the positions below are given in euros: 220.0 + 10.0 matches 23000.
    invoice.total_amount = 23000;
    // Asked to be paid by transfer; marking it paid keeps that.
    invoice.payment_method_id = store->paymentMethods().last().id;
    if (cityTax) {
        invoice.positions << InvoicePosition(QStringLiteral("Übernachtung"), 220.0, 7.0, 2)
                          << InvoicePosition(QStringLiteral("Kurtaxe"), 10.0, 0.0, 2);
    }
    invoiceId = store->invoicing().addInvoice(invoice);
}

void TestBookingInvoiceCases::openWindow(bool inEditor)
{
    // The booking is read back from the store, so the window works on what was saved and not on
    // the test's own copy.
    const Booking stored = *store->bookingService().bookingById(booking.id);
    if (inEditor) {
        // The form the booking was saved in: its summary stays, the pages
        // are made anew for the stored booking.
        editor = std::make_unique<BookingDialog>(store.get(), nullptr, nullptr, BookingWindowServices());
        // Attached before the pages are filled, so prompts raised while the window is being set up
        // are recorded too.
        prompts->attach(editor.get());
        editor->editMode = true;
        editor->booking = stored;
        editor->refreshAllTabs();
        // The further pages are made when turned to; these are not in the
        // new form's tabs, so they are asked for.
        for (QWidget *page : {editor->servicesTab, editor->correspondenceTab, editor->overviewTab})
            qobject_cast<LazyPage *>(page)->content();
        return;
    }
    detail = std::make_unique<BookingDetailWindow>(store.get(), stored, nullptr, BookingWindowServices());
    prompts->attach(detail.get());
    detail->show();
}

// Collects the same facts from either window by reading its models and labels. If the invoice is
// not found where it is expected, an empty Shown is returned, and the comparison of the status
// then fails instead of an invalid row being read.
TestBookingInvoiceCases::Shown TestBookingInvoiceCases::shown(bool inEditor) const
{
    Shown result;
    // Only the actions that change the paid state are compared; other entries of the two menus may
    // differ.
    const QStringList paidActions{QStringLiteral("paid"), QStringLiteral("unpaid"), QStringLiteral("change_date")};
    QList<QPair<QString, QString>> menu;
    if (inEditor) {
        BookingCorrespondenceListModel *list = editor->correspondenceModel;
        if (list->rowCount() != 1)
            return result;
        result.status = list->index(0, 4).data().toString();
        result.color = list->index(0, 4).data(Qt::ForegroundRole).value<QColor>();
        editor->updateSummary(); // the editor's summary is refreshed by its commands
        result.openAtMost0 = editor->openAmountLabel->text();
        result.tally = editor->paidInvoicesLabel->text();
        // The open amount has no member of its own here, so it is found by its place: row 7,
        // column 1 of the first group box on the overview page. A change to the rows of that grid
        // has to be followed here.
        auto *grid = qobject_cast<QGridLayout *>(editor->overviewTab->findChild<QGroupBox *>()->layout());
        result.open = qobject_cast<QLabel *>(grid->itemAtPosition(7, 1)->widget())->text();
        QTableView *table = editor->correspondenceTable;
        // The menu is asked for by position, so the point is put 2 pixels below the top edge of
        // the first row to hit the invoice.
        menu = editor->invoiceMenuActions(QPoint(5, table->rowViewportPosition(0) + 2));
    } else {
        const QAbstractItemModel *tree = detail->m_correspondenceTree->model();
        QModelIndex entry;
        for (int i = 0; i < tree->rowCount(); ++i) {
            // The invoice is the first child of the top-level node "Rechnungen"; the node is
            // looked up by its text, so its position among the other groups does not matter.
            if (tree->index(i, 0).data().toString() == QLatin1String("Rechnungen"))
                entry = tree->index(0, 0, tree->index(i, 0));
        }
        if (!entry.isValid())
            return result;
        // The entry's text is made of parts joined by " | " and the status is the last one: "A | B
        // | Offen" gives "Offen".
        result.status = entry.data().toString().section(QStringLiteral(" | "), -1);
        result.color = entry.data(Qt::ForegroundRole).value<QColor>();
        result.open = detail->m_openLabel->text();
        // Cuts off the caption before the first ": " so that only the amount is left, as in the
        // editor's label.
        result.openAtMost0 = detail->m_paymentsOpenLabel->text().section(QStringLiteral(": "), 1);
        result.tally = detail->m_invoicesLabel->text();
        menu = detail->correspondenceMenuEntries(entry);
    }
    // Keeps the order of the menu, so the comparison with the expected list also checks that
    // "unpaid" comes before "change_date".
    for (const auto &item : std::as_const(menu)) {
        if (paidActions.contains(item.second))
            result.actions << item.second;
    }
    return result;
}

// A modal dialog blocks the code that opened it, so it is answered from a timer that looks every
// 10 ms for the active modal widget. The caller takes the returned timer into a unique_ptr, and
// deleting it ends the search if the dialog never came.
QTimer *TestBookingInvoiceCases::onDialog(const QString &name, const std::function<void(QDialog *)> &fill)
{
    auto *timer = new QTimer(this);
    timer->setInterval(10);
    connect(timer, &QTimer::timeout, this, [timer, name, fill] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // An empty name accepts whichever modal dialog is active. With a name given, other dialogs
        // are passed over and the timer keeps waiting.
        if (!dialog || (!name.isEmpty() && dialog->objectName() != name))
            return;
        // Stopped before `fill` runs, so an event loop started while the dialog is being answered
        // cannot trigger a second answer.
        timer->stop();
        fill(dialog);
    });
    timer->start();
    return timer;
}

void TestBookingInvoiceCases::runPaymentForm(bool inEditor, const std::function<bool(QDoubleSpinBox *)> &fill)
{
    bool opened = false;
    // The timer must be running before the form is opened below, because the form is answered
    // while that call is still waiting.
    std::unique_ptr<QTimer> timer(onDialog(QString(), [&](QDialog *dialog) {
        opened = true;
        auto *amount = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("paymentAmount"));
        QVERIFY(amount);
        if (fill(amount))
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        else
            dialog->reject();
    }));
    if (inEditor) {
        // What "Anzahlung hinzufügen" runs.
        editor->addPayment();
    } else {
        detail->findChild<QPushButton *>(QStringLiteral("addPaymentButton"))->click();
    }
    // Fails when the command came back without a form, in which case `fill` was never called.
    QVERIFY(opened);
}

qint64 TestBookingInvoiceCases::invoiceEntriesCents() const
{
    qint64 sum = 0;
    for (const InvoicePayment &entry : store->invoicing().invoiceById(invoiceId)->payments)
        sum += entry.amount_cents;
    return sum;
}

void TestBookingInvoiceCases::bothWindowsGiveOneAnswer_data()
{
    QTest::addColumn<bool>("inEditor");
    // The case.
    QTest::addColumn<qint64>("ownCents");     // paid on the invoice
    // Dated 20 April 2027 in the test. When it covers the whole invoice, the status shows this
    // date as the day of payment.
    QTest::addColumn<qint64>("bookingCents"); // paid on the booking before the invoice
    // With this flag the open amount is expected to be 0 although no entry exists, so the flag
    // alone settles the invoice.
    QTest::addColumn<bool>("markedPaid");     // flagged paid, no amount
    QTest::addColumn<bool>("cityTax");
    // A cancelled invoice drops out of the tally altogether, "0 von 0", and the open amount goes
    // back to the stay's full 230,00 €, even if 100,00 € had been paid on the invoice.
    QTest::addColumn<bool>("cancelled");
    // The one answer.
    QTest::addColumn<QString>("status");
    QTest::addColumn<QColor>("color");
    // In euros and signed: 100,00 € paid leaves 230 - 100 = 130, and 250,00 € paid gives 230 - 250
    // = -20, a credit. A remainder of one cent counts as settled, so 22999 cents paid leaves 0.
    QTest::addColumn<double>("open");
    QTest::addColumn<QString>("tally");
    // What the payment form offers as its amount. It equals the open amount except for a credit,
    // where -20 becomes 0.
    QTest::addColumn<double>("proposed");
    QTest::addColumn<QStringList>("actions");
    // Marking as paid tops the invoice up to its total: 10000 paid grows to 23000, while 22000
    // paid on the booking leaves just 1000 to enter. Rows that do not offer "paid" keep their
    // entries unchanged.
    QTest::addColumn<qint64>("entriesAfterPaid"); // on the invoice once "paid" was run

    // Red stands for nothing paid, amber for a part, green for settled and grey for cancelled.
    const QColor red(244, 67, 54), amber(255, 193, 7), green(129, 199, 132), grey(158, 158, 158);
    const QStringList toPay{QStringLiteral("paid")};
    const QStringList paid{QStringLiteral("unpaid"), QStringLiteral("change_date")};
    const QString none = QStringLiteral("0 von 1 Rechnung bezahlt");
    const QString one = QStringLiteral("1 von 1 Rechnung bezahlt");
    const QString noInvoice = QStringLiteral("0 von 0 Rechnungen bezahlt");
    const QString paidOn3 = QStringLiteral("Bezahlt am: 03.05.2027");

    for (const bool inEditor : {true, false}) {
        const char *window = inEditor ? "editor" : "detail window";
        // Puts the window in front of the case, as in "editor: overpaid", which keeps the row
        // names unique across both passes. It returns a pointer so that each row can be written as
        // *row(...) << values.
        auto row = [&](const char *name) { return &QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(window, name))); };
        *row("open") << inEditor << qint64(0) << qint64(0) << false << false << false << "Offen" << red << 230.0
                     << none << 230.0 << toPay << qint64(23000);
        *row("partly paid") << inEditor << qint64(10000) << qint64(0) << false << false << false
                            << "Teilweise bezahlt (100,00 €)" << amber << 130.0 << none << 130.0 << toPay
                            << qint64(23000);
        *row("paid exactly") << inEditor << qint64(23000) << qint64(0) << false << false << false << paidOn3 << green
                             << 0.0 << one << 0.0 << paid << qint64(23000);
        *row("paid within one cent") << inEditor << qint64(22999) << qint64(0) << false << false << false << paidOn3
                                     << green << 0.0 << one << 0.0 << paid << qint64(22999);
        *row("overpaid") << inEditor << qint64(25000) << qint64(0) << false << false << false << paidOn3 << green
                         << -20.0 << one << 0.0 << paid << qint64(25000);
        *row("marked paid without an amount") << inEditor << qint64(0) << qint64(0) << true << false << false
                                              << "Bezahlt am: 04.05.2027" << green << 0.0 << one << 0.0 << paid
                                              << qint64(0);
        *row("paid on the booking before the invoice") << inEditor << qint64(0) << qint64(23000) << false << false
                                                       << false << "Bezahlt am: 20.04.2027" << green << 0.0 << one
                                                       << 0.0 << paid << qint64(0);
        // Marking it paid records only what the booking's payment left open.
        *row("part paid on the booking") << inEditor << qint64(0) << qint64(22000) << false << false << false
                                         << "Teilweise bezahlt (220,00 €)" << amber << 10.0 << none << 10.0 << toPay
                                         << qint64(1000);
        *row("city tax on the invoice") << inEditor << qint64(0) << qint64(0) << false << true << false << "Offen"
                                        << red << 230.0 << none << 230.0 << toPay << qint64(23000);
        // A cancelled invoice asks nothing; the stay is still to pay.
        *row("cancelled") << inEditor << qint64(0) << qint64(0) << false << false << true << "Storniert" << grey
                          << 230.0 << noInvoice << 230.0 << QStringList() << qint64(0);
        *row("cancelled after a partial payment") << inEditor << qint64(10000) << qint64(0) << false << false << true
                                                  << "Storniert" << grey << 230.0 << noInvoice << 230.0
                                                  << QStringList() << qint64(10000);
    }
}

void TestBookingInvoiceCases::bothWindowsGiveOneAnswer()
{
    QFETCH(bool, inEditor);
    QFETCH(qint64, ownCents);
    QFETCH(qint64, bookingCents);
    QFETCH(bool, markedPaid);
    QFETCH(bool, cityTax);
    QFETCH(bool, cancelled);
    QFETCH(QString, status);
    QFETCH(QColor, color);
    QFETCH(double, open);
    QFETCH(QString, tally);
    QFETCH(double, proposed);
    QFETCH(QStringList, actions);
    QFETCH(qint64, entriesAfterPaid);

    storeCase(cityTax);
    // Booked before the window is opened, so the window has to find the payment in the store by
    // itself.
    if (bookingCents > 0) {
        Payment payment;
        payment.booking_id = booking.id;
        payment.payment_date = QDateTime(QDate(2027, 4, 20), QTime(0, 0));
        payment.amount_cents = bookingCents;
        payment.method = QStringLiteral("Bar");
        store->records().addPayment(payment);
    }
    if (ownCents > 0)
        QCOMPARE(store->invoicing().recordInvoicePayment(invoiceId, ownCents, QDate(2027, 5, 3)),
                 InvoiceAccount::Refusal::None);
    if (markedPaid || cancelled) {
        // Read after the payment above was recorded, so that writing the record back carries that
        // payment along.
        Invoice invoice = *store->invoicing().invoiceById(invoiceId);
        if (markedPaid) {
            invoice.is_paid = true;
            invoice.paid_date = QDateTime(QDate(2027, 5, 4), QTime(0, 0));
        }
        if (cancelled)
            invoice.storno_date = QDateTime(QDate(2027, 5, 5), QTime(9, 0));
        QVERIFY(store->invoicing().updateInvoice(invoice));
    }
    openWindow(inEditor);

    const Shown before = shown(inEditor);
    QCOMPARE(before.status, status);
    QCOMPARE(before.color, color);
    const CurrencyFormat format = CurrencyFormat::fromDataStore(store.get());
    // The two windows write the amount differently, the detail window with the currency code, so
    // the expected text is built separately for each while the value is the same.
    QCOMPARE(before.open, inEditor ? money(open) : format.formatWithCode(open, QStringLiteral("EUR")));
    QCOMPARE(before.openAtMost0, money(std::max(0.0, open)));
    QCOMPARE(before.tally, tally);
    QCOMPARE(before.actions, actions);

    // Starts at -1, which no row expects, so a form that never reported its amount cannot pass for
    // a proposal of 0.
    double offered = -1.0;
    runPaymentForm(inEditor, [&offered](QDoubleSpinBox *amount) {
        offered = amount->value();
        // Closes the form without OK, so nothing is stored and the next steps still start from the
        // account described by the row.
        return false;
    });
    QCOMPARE(offered, proposed);

    // "Als bezahlt markieren…" asks the date only where the menu offers it
    // and records no money already there.
    bool asked = false;
    // Bound to the dialog's object name and started before the command. In rows where no date is
    // asked for, it simply runs until it is deleted at the end of the test.
    std::unique_ptr<QTimer> answer(onDialog(QStringLiteral("paidDateDialog"), [&asked](QDialog *dialog) {
        asked = true;
        // A date used nowhere else in the case, so the status checked afterwards can only come
        // from this answer.
        dialog->findChild<QDateEdit *>()->setDate(QDate(2027, 5, 6));
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    }));
    // Earlier prompts are dropped, so that the text compared below belongs to this command alone.
    prompts->requests.clear();
    // The command is called directly, past the menu, so it also runs in rows whose menu does not
    // offer it. There it must ask nothing and record nothing.
    if (inEditor)
        editor->setInvoicePaidState(invoiceId, QStringLiteral("paid"));
    else
        detail->setInvoicePaidState(invoiceId, QStringLiteral("paid"));
    QCOMPARE(asked, actions.contains(QStringLiteral("paid")));
    QCOMPARE(invoiceEntriesCents(), entriesAfterPaid);
    // A cancelled invoice says why it takes nothing.
    QCOMPARE(prompts->lastText(),
             cancelled ? InvoiceAccount::refusalText(InvoiceAccount::Refusal::Cancelled) : QString());
    // The invoice was set to the last payment method in storeCase(), and neither the payments nor
    // the command may replace it.
    QCOMPARE(store->invoicing().invoiceById(invoiceId)->payment_method_id, store->paymentMethods().last().id);
    if (asked) {
        const Shown after = shown(inEditor);
        QCOMPARE(after.status, QStringLiteral("Bezahlt am: 06.05.2027"));
        QCOMPARE(after.tally, QStringLiteral("1 von 1 Rechnung bezahlt"));
        QCOMPARE(after.actions, (QStringList{QStringLiteral("unpaid"), QStringLiteral("change_date")}));
    }
}

void TestBookingInvoiceCases::bookingPaymentMeetsTheCityTaxInvoice_data()
{
    QTest::addColumn<bool>("inEditor");
    QTest::addColumn<QStringList>("typed");
    // One proposal for each typed amount, in the same order: after 220,00 € of 230,00 € the second
    // form has to offer 10.
    QTest::addColumn<QList<double>>("proposed");
    for (const bool inEditor : {true, false}) {
        const QString window = inEditor ? QStringLiteral("editor") : QStringLiteral("detail window");
        QTest::newRow(qPrintable(window + QStringLiteral(": 230,00 € at once")))
            << inEditor << QStringList{"230,00"} << QList<double>{230.0};
        QTest::newRow(qPrintable(window + QStringLiteral(": 220,00 €, then 10,00 €")))
            << inEditor << QStringList{"220,00", "10,00"} << QList<double>{230.0, 10.0};
        // More than is open is kept as typed: a credit.
        QTest::newRow(qPrintable(window + QStringLiteral(": 250,00 €")))
            << inEditor << QStringList{"250,00"} << QList<double>{230.0};
    }
}

// Booking 220,00 € and invoice 1/2027 of 230,00 € with 10,00 € Kurtaxe:
// the payment form asks for the invoice's amount and stores what is typed;
// once paid, the invoice shows paid and asks for nothing more.
void TestBookingInvoiceCases::bookingPaymentMeetsTheCityTaxInvoice()
{
    QFETCH(bool, inEditor);
    QFETCH(QStringList, typed);
    QFETCH(QList<double>, proposed);
    storeCase(true);
    openWindow(inEditor);

    qint64 typedCents = 0;
    // Each round opens the form anew, so its proposal has to take account of what the earlier
    // rounds stored.
    for (qsizetype i = 0; i < typed.size(); ++i) {
        double offered = -1.0;
        runPaymentForm(inEditor, [&](QDoubleSpinBox *amount) {
            offered = amount->value();
            // The proposed amount is selected first so that the typed text replaces it and is not
            // inserted next to it.
            amount->selectAll();
            QTest::keyClicks(amount, typed.at(i));
            return true;
        });
        QCOMPARE(offered, proposed.at(i));
        // Only the euros before the comma are counted, "220,00" becoming 220 x 100 = 22000 cents,
        // so the typed amounts in the table have to end in ",00".
        typedCents += qint64(typed.at(i).section(QLatin1Char(','), 0, 0).toInt()) * 100;
        qint64 stored = 0;
        for (const Payment &payment : store->records().paymentsForBooking(booking.id))
            stored += payment.amount_cents;
        // The sum over the booking's payments must match what was typed so far, also for 250,00 €,
        // which is more than the invoice asks for.
        QCOMPARE(stored, typedCents);
    }
    QVERIFY(prompts->requests.isEmpty());

    const Shown after = shown(inEditor);
    // The form's date is left as it was offered, so the invoice counts as paid today.
    QCOMPARE(after.status, QStringLiteral("Bezahlt am: %1").arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
    QCOMPARE(after.tally, QStringLiteral("1 von 1 Rechnung bezahlt"));
    QCOMPARE(after.actions, (QStringList{QStringLiteral("unpaid"), QStringLiteral("change_date")}));
    // The money stays on the booking: the invoice shows as paid and is no longer listed as open,
    // yet it has no payment entry of its own.
    QVERIFY(store->invoicing().invoiceById(invoiceId)->payments.isEmpty());
    QVERIFY(store->invoicing().openInvoices().isEmpty());
}

QUELMONT_TEST_MAIN(TestBookingInvoiceCases)
#include "TestBookingInvoiceCases.moc"
