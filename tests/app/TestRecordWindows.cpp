// The windows that write invoices, payments and settings: a read-only user
// is refused where the change is made and nothing changes; the invoice and
// payment windows follow their invoice when it changes elsewhere.

#include "../ui/promptrecorder.h"
#include "booking_ui/paymentdialog.h"
#include "documents_ui/invoicedialog.h"
#include "fixtures/stays.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/editgate.h"
#include "model/invoiceservice.h"
#include "receivables/instalmentplan.h"
#include "receivables_ui/paymentreminderdialog.h"
#include "receivables_ui/paymenttrackingdialog.h"
#include "settings_ui/settingswindow.h"
#include "support/testmain.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

#include <memory>

// Drives the windows that write invoices, payments and settings against a small billing scene in a
// DataStore. For the refusal, a data row holds a function that opens a window and attempts its
// write; the test installs a gate that refuses all areas, takes a snapshot, runs the function and
// compares. The other tests change the invoice through the store while a window is open and check
// what the window shows and saves. The prompt recorder stands in for the user, so it is attached
// to a window before anything there can ask.
class TestRecordWindows : public QObject
{
    Q_OBJECT

private slots:
    void readOnlyUserIsRefused_data();
    void readOnlyUserIsRefused();
    void invoiceWindowFollowsItsInvoice_data();
    void invoiceWindowFollowsItsInvoice();
    void paymentWindowFollowsItsInvoice();
};

namespace {

// Refuses every area with a text that names it, so a row shows which
// right its window asked for.
class AreaNamingGate : public EditGate
{
public:
    // The area's number ends up in the text, so the test can tell a refusal for payments from one
    // for invoices by comparing strings.
    QString refusal(EditArea area) const override { return QStringLiteral("Nur Lesen: %1").arg(int(area)); }
};

// One booking with an invoice of 200 € over one position, paid 50 € and
// due long ago, with an instalment plan.
struct Billing {
    DataStore store;
    PromptRecorder prompts;
    int bookingId = 0;
    int invoiceId = 0;
    int settingsWrites = 0;
    // Kept in the scene and not in the action that opens the window, because the dialog is given
    // its address and outlives that action.
    Invoice edited; // the copy an invoice window edits

    // Writes through the services, so it has to run before a refusing gate is installed on the
    // store.
    Billing()
    {
        Booking booking = Fixtures::stay(0, QDate(2026, 3, 2), 2);
        bookingId = store.bookingService().addBooking(booking);
        Invoice invoice;
        invoice.booking_id = bookingId;
        invoice.invoice_number = QStringLiteral("RE-2026-001");
        invoice.issue_date = QDateTime(QDate(2026, 1, 2), QTime(0, 0));
        invoice.due_date = QDateTime(QDate(2026, 1, 16), QTime(0, 0));
        invoice.notes = QStringLiteral("Vielen Dank.");
        InvoicePosition line;
        line.label = QStringLiteral("Übernachtung");
        // Invoice amounts are whole cents: 20000 is 200 €. The payment below is passed in euros as
        // 50.0, which leaves 150 € open.
        line.unit_price = 20000;
        line.total_amount = 20000;
        invoice.positions = {line};
        // Set to match the single position by hand; a second position would have to be added here
        // as well.
        invoice.total_amount = 20000;
        invoiceId = store.invoicing().addInvoice(invoice);
        store.invoicing().addInvoicePayment(invoiceId, 50.0, QDate(2026, 1, 10), 0, QString());
        // Built from the stored invoice, read again after the payment was booked, and not from the
        // local record it was created with.
        store.invoicing().addPaymentPlan(invoiceId, InstalmentPlan::build(*invoice_(), 2, QDate(2026, 1, 2)));
        // Settled now, so that a window's own refresh of them counts as no change.
        store.invoicing().updateInvoicePaymentStates();
    }
    const Invoice *invoice_() const { return store.invoicing().invoiceById(invoiceId); }
    // Dereferences without a check, so bookingId must name a booking that is still in the store.
    const Booking &booking() const { return *store.bookingService().bookingById(bookingId); }
};

// What a refused write must leave as it was.
struct State {
    // Invoices, payments and booking settings are compared as a whole, so an added, removed or
    // altered record shows up whichever window caused it.
    RecordList<Invoice> invoices;
    RecordList<Payment> payments;
    QVariantMap settings;
    bool operator==(const State &other) const
    {
        return invoices == other.invoices && payments == other.payments && settings == other.settings;
    }
};

State stateOf(const Billing &scene)
{
    return {scene.store.invoices(), scene.store.paymentList(), scene.store.settings(ModelData::BookingSettings)};
}

// Compares without the "&" that marks a mnemonic, so "&OK" is found as "OK". text() returns a
// copy, so the button's own label keeps the mark. The first match wins; without a match the result
// is null.
QPushButton *buttonOf(QWidget &window, const QString &text)
{
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->text().remove(QLatin1Char('&')) == text)
            return button;
    }
    return nullptr;
}

void press(QWidget &window, const QString &text)
{
    QPushButton *button = buttonOf(window, text);
    QVERIFY2(button, qPrintable(text));
    // click() does nothing on a disabled button. Enabling it first makes sure the write itself is
    // attempted and refused, even where the window has greyed the button out.
    button->setEnabled(true);
    button->click();
}

void pressOk(QWidget &window)
{
    auto *box = window.findChild<QDialogButtonBox *>();
    QVERIFY(box);
    box->button(QDialogButtonBox::Ok)->click();
}

// Opens the window on the scene and presses the write; the window lives
// until the row is done.
using Action = std::function<std::unique_ptr<QWidget>(Billing &)>;

// Tries to save twice, first the way the timer does and then by the button. The test expects a
// single box and no settings write, so the first attempt must stay silent and the second must
// speak.
std::unique_ptr<QWidget> settingsWindow(Billing &scene, const QString &button)
{
    // Counts and reports success, so a write that slipped past the gate would show in
    // settingsWrites and not be hidden behind an error of its own.
    auto window = std::make_unique<SettingsWindow>(&scene.store, [&scene] {
        ++scene.settingsWrites;
        SettingsWindow::WriteResult result;
        result.ok = true;
        return result;
    });
    scene.prompts.attach(window.get());
    // Marks a change as pending, so that the two save attempts below have something to write.
    window->markDirty();
    window->persistSettings(); // what the apply timer does: refused without a box
    press(*window, button);
    return window;
}

std::unique_ptr<QWidget> trackingWindow(Billing &scene, const QString &button)
{
    auto window = std::make_unique<PaymentTrackingDialog>(&scene.store, scene.invoiceId);
    scene.prompts.attach(window.get());
    // Makes the first row of the first table current, so that a command working on the selected
    // entry has one; the scene holds one payment.
    if (auto *table = window->findChild<QTableView *>())
        table->setCurrentIndex(table->model()->index(0, 0));
    // Replies stand ready in case the window asks for a confirmation or a number on its way to the
    // write. The test still expects the refusal to be the sole title recorded.
    scene.prompts.answers = {QMessageBox::Yes};
    scene.prompts.number = 3;
    press(*window, button);
    return window;
}

} // namespace

// Lets QTest carry a std::function in a data column and QFETCH read it back. It has to stand
// outside the namespace and before the first use of the type.
Q_DECLARE_METATYPE(Action)

void TestRecordWindows::readOnlyUserIsRefused_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("area");
    const int settings = int(EditArea::Settings), invoices = int(EditArea::Invoices),
              payments = int(EditArea::Payments);
    // The lambda is wrapped in Action explicitly because the type streamed into a row must be
    // exactly the type of its column.
    QTest::newRow("settings: Anwenden") << Action([](Billing &s) { return settingsWindow(s, "Anwenden"); }) << settings;
    QTest::newRow("settings: OK") << Action([](Billing &s) { return settingsWindow(s, "OK"); }) << settings;
    // The return type is spelled out because the body returns a pointer to the derived dialog;
    // without it the lambda would yield that type and not the base pointer.
    QTest::newRow("new invoice") << Action([](Billing &s) -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<InvoiceDialog>(&s.store, s.booking());
        s.prompts.attach(window.get());
        window->saveInvoice();
        return window;
    }) << invoices;
    QTest::newRow("invoice edited") << Action([](Billing &s) -> std::unique_ptr<QWidget> {
        // A copy of the stored invoice goes into the scene and the dialog edits that copy, so the
        // stored record changes only if a save gets through.
        s.edited = *s.invoice_();
        auto window = std::make_unique<InvoiceDialog>(&s.store, s.booking(), nullptr, &s.edited);
        s.prompts.attach(window.get());
        // Changes the form first, so that saving has a real difference to write.
        window->findChild<QTextEdit *>(QStringLiteral("introText"))->setPlainText(QStringLiteral("Neu"));
        window->saveInvoice();
        return window;
    }) << invoices;
    QTest::newRow("payment dialog") << Action([](Billing &s) -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<PaymentDialog>(&s.store, &s.booking());
        s.prompts.attach(window.get());
        pressOk(*window);
        return window;
    }) << payments;
    QTest::newRow("payments: add") << Action([](Billing &s) { return trackingWindow(s, "Zahlung hinzufügen"); })
                                   << payments;
    QTest::newRow("payments: delete") << Action([](Billing &s) { return trackingWindow(s, "Zahlung löschen"); })
                                      << payments;
    QTest::newRow("payments: plan") << Action([](Billing &s) { return trackingWindow(s, "Zahlungsplan erstellen…"); })
                                    << payments;
    QTest::newRow("payments: delete plan") << Action([](Billing &s) { return trackingWindow(s, "Plan löschen"); })
                                           << payments;
    // Sending reminders is expected to ask for the invoice right and not the payment right, unlike
    // the payment rows above.
    QTest::newRow("reminders: all due") << Action([](Billing &s) -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<PaymentReminderDialog>(&s.store);
        s.prompts.attach(window.get());
        s.prompts.answers = {QMessageBox::Yes};
        press(*window, QStringLiteral("Alle fälligen senden"));
        return window;
    }) << invoices;
}

void TestRecordWindows::readOnlyUserIsRefused()
{
    QFETCH(Action, action);
    QFETCH(int, area);
    Billing scene;
    // Follows the scene's construction, whose own writes would otherwise meet the gate, and
    // precedes the snapshot, which is then taken under the same conditions as the comparison.
    EditGate::install(scene.store, std::make_unique<AreaNamingGate>());
    const State before = stateOf(scene);
    // Declared after the scene and therefore destroyed before it, so the window never outlives the
    // store and recorder it points to.
    const std::unique_ptr<QWidget> window = action(scene);
    QVERIFY(stateOf(scene) == before);
    QCOMPARE(scene.settingsWrites, 0);
    // Exactly one title: a silent refusal gives an empty list, and a further question or a second
    // box gives a longer one.
    QCOMPARE(scene.prompts.titles(), QStringList{QStringLiteral("Keine Berechtigung")});
    // The number in the text is the area the window asked for, so asking for the wrong right fails
    // here even though the write was refused.
    QCOMPARE(scene.prompts.lastText(), QStringLiteral("Nur Lesen: %1").arg(area));
}

void TestRecordWindows::invoiceWindowFollowsItsInvoice_data()
{
    // Tells whether the user typed something before the invoice changed elsewhere. Without edits
    // no box is expected, so that row has -1 as its choice.
    QTest::addColumn<bool>("edits");
    QTest::addColumn<int>("choice"); // in the box saving shows; -1 none
    QTest::addColumn<QString>("storedNotes");
    QTest::newRow("untouched form reloads") << false << -1 << "Anderswo";
    // Choice 1 drops the typed text and keeps "Anderswo" in the store; choice 0 in the next row
    // writes "Meine" over it.
    QTest::newRow("edits, reload") << true << 1 << "Anderswo";
    QTest::newRow("edits, overwrite") << true << 0 << "Meine";
}

void TestRecordWindows::invoiceWindowFollowsItsInvoice()
{
    QFETCH(bool, edits);
    QFETCH(int, choice);
    QFETCH(QString, storedNotes);
    Billing scene;
    Invoice shown = *scene.invoice_();
    InvoiceDialog window(&scene.store, scene.booking(), nullptr, &shown);
    scene.prompts.attach(&window);
    auto *intro = window.findChild<QTextEdit *>(QStringLiteral("introText"));
    auto *note = window.findChild<QLabel *>(QStringLiteral("stateNoteLabel"));
    QVERIFY(intro && note);
    if (edits)
        intro->setPlainText(QStringLiteral("Meine"));

    // Changes the invoice through the store, behind the dialog's back, as another window would.
    Invoice elsewhere = *scene.invoice_();
    elsewhere.notes = QStringLiteral("Anderswo");
    QVERIFY(scene.store.invoicing().updateInvoice(elsewhere));
    // Checked before saving: an untouched form takes the new text over at once, while a form with
    // edits keeps them.
    QCOMPARE(intro->toPlainText(), edits ? QStringLiteral("Meine") : QStringLiteral("Anderswo"));
    // isHidden() tells whether the label itself was hidden. isVisible() would be false either way,
    // as the window is never shown.
    QCOMPARE(note->isHidden(), !edits);

    // The answer has to be in place before saveInvoice(), which asks while it runs.
    if (choice >= 0)
        scene.prompts.choiceAnswers = {choice};
    window.saveInvoice();
    QCOMPARE(scene.prompts.titles().count(QStringLiteral("Rechnung geändert")), choice >= 0 ? 1 : 0);
    QCOMPARE(scene.invoice_()->notes, storedNotes);
    // After a reload the form must match the store too, not just the stored notes.
    if (choice == 1)
        QCOMPARE(intro->toPlainText(), QStringLiteral("Anderswo"));
}

void TestRecordWindows::paymentWindowFollowsItsInvoice()
{
    Billing scene;
    PaymentTrackingDialog window(&scene.store, scene.invoiceId);
    scene.prompts.attach(&window);
    // value(0) yields null instead of failing when the window has no table, and the next line
    // catches that.
    auto *payments = window.findChildren<QTableView *>().value(0);
    QVERIFY(payments && payments->model());
    QCOMPARE(payments->model()->rowCount(), 1);
    // Booked through the store while the window is open; the row count must go from 1 to 2 without
    // the window being told.
    scene.store.invoicing().addInvoicePayment(scene.invoiceId, 30.0, QDate(2026, 1, 12), 0, QString());
    QCOMPARE(payments->model()->rowCount(), 2);

    QVERIFY(scene.store.invoicing().deleteInvoice(scene.invoiceId));
    auto *note = window.findChild<QLabel *>(QStringLiteral("stateNoteLabel"));
    QVERIFY(note && !note->isHidden());
    QVERIFY(note->text().contains(QStringLiteral("gelöscht")));
    // Drops what was recorded so far, so that the text compared below comes from the press.
    scene.prompts.requests.clear();
    // press() enables the button first, so the window must still refuse the write itself after its
    // invoice is gone.
    press(window, QStringLiteral("Zahlung hinzufügen"));
    QCOMPARE(scene.prompts.lastText(),
             QStringLiteral("Die Rechnung ist nicht mehr vorhanden. Es wurde nichts gespeichert."));
}

QUELMONT_TEST_MAIN(TestRecordWindows)
#include "TestRecordWindows.moc"
