/*
 * Drives the payment dialog the way a user would: a case stores an invoice, opens a dialog on the
 * store and the invoice id, fills fields or clicks buttons found by their visible German text, and
 * then compares both the widgets and the store. Message boxes and number questions go to a
 * recorder with prepared answers, which therefore has to be attached before the first click that
 * asks something. Payments are entered in euros but stored in whole cents. Because widgets are
 * looked up by text, a changed caption breaks the lookups as well as the comparisons.
 */
#include "receivables/instalmentplan.h"
#include "receivables_ui/paymenttrackingdialog.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"
#include "ui/amountspinbox.h"
#include "../ui/promptrecorder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

// The payments and the instalment plan of one invoice, through its buttons.
class TestPaymentTrackingDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void summaryOfAPartlyPaidInvoice();
    void addPaymentUntilSettled();
    void refusesAmountsOfOneCent();
    void deletesTheChosenPayment();
    void createAndDeletePlan();
    void planStatusColumn();
    void noPlanForANullTotal();
    void unknownInvoiceLeavesTheDialogInert();
    void followsPaymentsBookedElsewhere();

private:
    int addInvoice(qint64 total, const QDate &due = QDate(2025, 1, 31));
    static QPushButton *button(QDialog &dialog, const QString &text);
    static QTableView *table(QDialog &dialog, const QString &group);
    static QString label(QDialog &dialog, const QString &prefix);

    // Replaced by init() before each test function. Dialogs only get the raw pointer, so they must
    // be gone by then; as locals of the test functions they are.
    std::unique_ptr<DataStore> m_store;
};

// Qt Test calls this ahead of each test function, so no invoice, payment or extra method carries
// over from one case to the next.
void TestPaymentTrackingDialog::init()
{
    m_store = std::make_unique<DataStore>();
    // Supplies the methods the payment form offers. "Bar" and "EC-Karte", which
    // addPaymentUntilSettled() expects, come from here and are added by no test.
    m_store->reference().ensureDefaultPaymentMethods();
}

// The total is in cents: 123450 shows as 1.234,50 €. An invalid due date leaves the field of the
// new invoice untouched. The default of 31 January matters to createAndDeletePlan(), where the
// next instalment falls into a shorter month.
int TestPaymentTrackingDialog::addInvoice(qint64 total, const QDate &due)
{
    Invoice invoice;
    invoice.invoice_number = QStringLiteral("RE-1");
    invoice.total_amount = total;
    if (due.isValid())
        invoice.due_date = QDateTime(due, QTime(12, 0));
    return m_store->invoicing().addInvoice(invoice);
}

// The whole caption has to match, including the single ellipsis character in "Zahlungsplan
// erstellen…". Callers click the result without testing it, so they may only pass captions the
// dialog has.
QPushButton *TestPaymentTrackingDialog::button(QDialog &dialog, const QString &text)
{
    for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Payment history and plan are both plain table views, so the title of the surrounding group box
// is what tells them apart.
QTableView *TestPaymentTrackingDialog::table(QDialog &dialog, const QString &group)
{
    for (QGroupBox *box : dialog.findChildren<QGroupBox *>()) {
        if (box->title() == group)
            return box->findChild<QTableView *>();
    }
    return nullptr;
}

// The first label that matches wins, so the prefix must be specific: "Bezahlt:" with its colon
// does not match the "Bezahlt am: …" label. An empty result means that no label matched.
QString TestPaymentTrackingDialog::label(QDialog &dialog, const QString &prefix)
{
    for (QLabel *l : dialog.findChildren<QLabel *>()) {
        if (l->text().startsWith(prefix))
            return l->text();
    }
    return QString();
}

void TestPaymentTrackingDialog::summaryOfAPartlyPaidInvoice()
{
    const int id = addInvoice(123450);
    QVERIFY(m_store->invoicing().addInvoicePayment(id, 234.5, QDate(2025, 2, 1)));
    PaymentTrackingDialog dialog(m_store.get(), id);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Zahlungs-Tracking"));
    QCOMPARE(label(dialog, "Gesamt"), QStringLiteral("Gesamt: 1.234,50 €"));
    QCOMPARE(label(dialog, "Bezahlt:"), QStringLiteral("Bezahlt: 234,50 €"));
    QCOMPARE(label(dialog, "Offen"), QStringLiteral("Offen: 1.000,00 €"));
    // 234.50 of 1234.50 is 18.99 percent. The bar shows 18, so the share is cut off and not
    // rounded up to 19.
    QCOMPARE(dialog.findChild<QProgressBar *>()->value(), 18);
    QLabel *status = nullptr;
    for (QLabel *l : dialog.findChildren<QLabel *>()) {
        if (l->text().startsWith(QStringLiteral("Teilweise")))
            status = l;
    }
    QVERIFY(status);
    QCOMPARE(status->text(), QStringLiteral("Teilweise bezahlt (234,50 €)"));
    QCOMPARE(status->styleSheet(), QStringLiteral("color: #ffc107; font-weight: bold;"));
    // The amount field is preset with the open rest, 1234.50 less 234.50.
    QCOMPARE(dialog.findChild<AmountSpinBox *>()->value(), 1000.0);
}

void TestPaymentTrackingDialog::addPaymentUntilSettled()
{
    // One active and one inactive method join the defaults: the form has to offer "Karte" and
    // leave out "Scheck".
    PaymentMethod card;
    card.name = QStringLiteral("Karte");
    const int cardId = m_store->reference().addPaymentMethod(card);
    PaymentMethod old;
    old.name = QStringLiteral("Scheck");
    old.is_active = false;
    m_store->reference().addPaymentMethod(old);

    const int id = addInvoice(10000);
    // Declared ahead of the dialog and so destroyed after it; the recorder outlives the window it
    // is attached to.
    PromptRecorder prompts;
    PaymentTrackingDialog dialog(m_store.get(), id);
    prompts.attach(&dialog);
    // The shared form: the active methods, the house's default chosen.
    auto *form = dialog.findChild<QWidget *>(QStringLiteral("paymentForm"));
    QVERIFY(form);
    auto *methods = form->findChild<QComboBox *>(QStringLiteral("paymentMethod"));
    QCOMPARE(methods->currentText(), QStringLiteral("Bar"));
    QVERIFY(methods->findText(QStringLiteral("— keine Auswahl —")) < 0);
    QVERIFY(methods->findText(QStringLiteral("Scheck")) < 0);
    // The entries carry the method id as item data, so choosing by id does not depend on their
    // order or wording.
    methods->setCurrentIndex(methods->findData(cardId));
    auto *amount = dialog.findChild<AmountSpinBox *>();
    amount->setValue(40.0);
    dialog.findChild<QDateEdit *>()->setDate(QDate(2025, 2, 3));
    QLineEdit *note = nullptr;
    for (QLineEdit *e : dialog.findChildren<QLineEdit *>()) {
        if (e->placeholderText() == QStringLiteral("Optional: Notizen"))
            note = e;
    }
    note->setText(QStringLiteral("Anzahlung"));
    button(dialog, "Zahlung hinzufügen")->click();

    QCOMPARE(prompts.requests.size(), 0);
    // Booking clears the note for the next payment, and the amount moves on to the new rest:
    // 100.00 less 40.00 gives the 60.00 checked below.
    QCOMPARE(note->text(), QString());
    QTableView *payments = table(dialog, "Zahlungshistorie");
    QCOMPARE(payments->model()->rowCount(), 1);
    QCOMPARE(payments->model()->index(0, 0).data().toString(), QStringLiteral("03.02.2025"));
    QCOMPARE(payments->model()->index(0, 1).data().toString(), QStringLiteral("40,00 €"));
    QCOMPARE(payments->model()->index(0, 2).data().toString(), QStringLiteral("Karte"));
    QCOMPARE(payments->model()->index(0, 3).data().toString(), QStringLiteral("Anzahlung"));
    QCOMPARE(amount->value(), 60.0);

    // The preset rest settles it; then nothing is open and the field says so.
    methods->setCurrentIndex(methods->findText(QStringLiteral("EC-Karte")));
    button(dialog, "Zahlung hinzufügen")->click();
    QCOMPARE(payments->model()->index(1, 2).data().toString(), QStringLiteral("EC-Karte"));
    // The stored id has to be the one behind the chosen entry; the text in the table alone would
    // not show which id was booked.
    QCOMPARE(m_store->invoicing().invoiceById(id)->payments.at(1).payment_method_id,
             methods->itemData(methods->findText(QStringLiteral("EC-Karte"))).toInt());
    QCOMPARE(dialog.findChild<QProgressBar *>()->value(), 100);
    QCOMPARE(amount->value(), 0.0);
    // The date field is not touched for the second payment, yet the invoice counts as paid on 3
    // February, the date entered for the first.
    QVERIFY(!label(dialog, "Bezahlt am: 03.02.2025").isEmpty());
    QVERIFY(m_store->invoicing().invoiceById(id)->is_paid);
}

void TestPaymentTrackingDialog::refusesAmountsOfOneCent()
{
    const int id = addInvoice(10000);
    PromptRecorder prompts;
    PaymentTrackingDialog dialog(m_store.get(), id);
    prompts.attach(&dialog);
    auto *amount = dialog.findChild<AmountSpinBox *>();
    // One cent is refused although it is above zero, while two cents are booked further down. The
    // two values pin the limit from both sides.
    amount->setValue(0.01);
    button(dialog, "Zahlung hinzufügen")->click();
    QCOMPARE(prompts.titles(), QStringList{"Ungültiger Betrag"});
    QCOMPARE(prompts.lastText(), QStringLiteral("Bitte einen Betrag größer 0 eingeben."));
    QVERIFY(m_store->invoicing().invoiceById(id)->payments.isEmpty());
    amount->setValue(0.02);
    button(dialog, "Zahlung hinzufügen")->click();
    QCOMPARE(m_store->invoicing().invoiceById(id)->payments.size(), 1);
}

void TestPaymentTrackingDialog::deletesTheChosenPayment()
{
    const int id = addInvoice(10000);
    // All three share one date, so the amount alone shows which payment has gone.
    for (double euros : {10.0, 20.0, 30.0})
        QVERIFY(m_store->invoicing().addInvoicePayment(id, euros, QDate(2025, 2, 1)));
    PromptRecorder prompts;
    PaymentTrackingDialog dialog(m_store.get(), id);
    prompts.attach(&dialog);
    QPushButton *remove = button(dialog, "Zahlung löschen");
    // Without a chosen row there is nothing to delete, so the button starts disabled.
    QVERIFY(!remove->isEnabled());
    QTableView *payments = table(dialog, "Zahlungshistorie");
    payments->setCurrentIndex(payments->model()->index(1, 0));
    QVERIFY(remove->isEnabled());

    // The answer has to be there before the click, because click() runs the connected code,
    // question included, before it returns.
    prompts.answers << QMessageBox::No;
    remove->click();
    QCOMPARE(m_store->invoicing().invoiceById(id)->payments.size(), 3);

    prompts.answers << QMessageBox::Yes;
    remove->click();
    QCOMPARE(prompts.titles(), QStringList({"Zahlung löschen", "Zahlung löschen"}));
    QCOMPARE(prompts.lastText(), QStringLiteral("Diese Zahlung wirklich löschen?"));
    // Row 1 held the 20.00, so 1000 and 3000 cents must remain in this order. Removing by a wrong
    // index would leave another pair.
    const QList<InvoicePayment> left = m_store->invoicing().invoiceById(id)->payments;
    QCOMPARE(left.size(), 2);
    QCOMPARE(left.at(0).amount_cents, qint64(1000));
    QCOMPARE(left.at(1).amount_cents, qint64(3000));
    QCOMPARE(payments->model()->rowCount(), 2);
}

void TestPaymentTrackingDialog::createAndDeletePlan()
{
    const int id = addInvoice(10000);
    PromptRecorder prompts;
    PaymentTrackingDialog dialog(m_store.get(), id);
    prompts.attach(&dialog);
    // isVisible() is false for every child of a window that is not shown, so the checks on the two
    // buttons need this call.
    dialog.show();
    QPushButton *create = button(dialog, "Zahlungsplan erstellen…");
    QPushButton *drop = button(dialog, "Plan löschen");
    QVERIFY(create->isVisible());
    QVERIFY(!drop->isVisible());

    create->click(); // cancelled
    QVERIFY(!m_store->invoicing().activePaymentPlanForInvoice(id));
    const MessagePrompt::NumberRequest asked = prompts.numberRequests.first();
    QCOMPARE(asked.title, QStringLiteral("Zahlungsplan erstellen"));
    QCOMPARE(asked.label, QStringLiteral("Anzahl der Raten:"));
    // The question starts at 3 and allows 2 to 12 in steps of 1, so a plan with a single
    // instalment cannot be entered.
    QCOMPARE(QList<int>({asked.value, asked.minimum, asked.maximum, asked.step}), QList<int>({3, 2, 12, 1}));

    prompts.number = 3;
    create->click();
    const PaymentPlan *plan = m_store->invoicing().activePaymentPlanForInvoice(id);
    QVERIFY(plan);
    QCOMPARE(plan->name, QStringLiteral("3-Raten-Zahlung"));
    QTableView *rates = table(dialog, "Zahlungsplan");
    QCOMPARE(rates->model()->rowCount(), 3);
    QCOMPARE(rates->model()->index(2, 0).data().toString(), QStringLiteral("3"));
    // The invoice is due on 31 January; the second instalment falls on the last day of February,
    // as there is no 31st.
    QCOMPARE(rates->model()->index(1, 1).data().toString(), QStringLiteral("28.02.2025"));
    // 10000 cents do not divide by three: two instalments of 3333 leave 3334 for the last, so the
    // plan adds up to the total.
    QCOMPARE(rates->model()->index(2, 2).data().toString(), QStringLiteral("33,34 €"));
    // The buttons swap places: while a plan exists, only deleting it is on offer.
    QVERIFY(!create->isVisible());
    QVERIFY(drop->isVisible());

    prompts.answers << QMessageBox::No;
    drop->click();
    QVERIFY(m_store->invoicing().activePaymentPlanForInvoice(id));
    prompts.answers << QMessageBox::Yes;
    drop->click();
    QCOMPARE(prompts.lastText(), QStringLiteral("Zahlungsplan wirklich löschen?"));
    QVERIFY(!m_store->invoicing().activePaymentPlanForInvoice(id));
    QCOMPARE(rates->model()->rowCount(), 0);
    QVERIFY(create->isVisible());
}

void TestPaymentTrackingDialog::planStatusColumn()
{
    // The status depends on the current day. With fixed due dates an open instalment would turn
    // overdue as time passes.
    const QDate today = QDate::currentDate();
    const int id = addInvoice(30000, today.addDays(-1));
    PaymentPlan plan;
    for (int i = 0; i < 3; ++i) {
        PaymentPlanEntry entry;
        // Gives yesterday, today and tomorrow for the three entries.
        entry.due_date = today.addDays(i - 1);
        entry.amount_cents = 10000;
        plan.entries << entry;
    }
    plan.entries[2].is_paid = true;
    plan.entries[2].paid_date = QDateTime(QDate(2025, 6, 1), QTime(9, 0));
    m_store->invoicing().addPaymentPlan(id, plan);

    PromptRecorder prompts;
    // Opens a new dialog on each call, so the texts come from the store's present state and not
    // from an earlier window.
    auto statuses = [&] {
        PaymentTrackingDialog dialog(m_store.get(), id);
        prompts.attach(&dialog);
        QTableView *rates = table(dialog, "Zahlungsplan");
        QStringList texts;
        for (int row = 0; row < rates->model()->rowCount(); ++row)
            texts << rates->model()->index(row, 3).data().toString();
        return texts;
    };
    // Due yesterday is overdue, due today is still open, and a paid entry shows its own payment
    // date whatever its due date.
    QCOMPARE(statuses(), QStringList({"⚠ Überfällig", "Offen", "Bezahlt am 01.06.2025"}));

    // Once the invoice is settled no instalment is overdue.
    QVERIFY(m_store->invoicing().addInvoicePayment(id, 300.0, today));
    // The 300.00 cover the whole total. Entries without a payment date of their own read just
    // "Bezahlt"; the third keeps its date.
    QCOMPARE(statuses(), QStringList({"Bezahlt", "Bezahlt", "Bezahlt am 01.06.2025"}));
}

void TestPaymentTrackingDialog::noPlanForANullTotal()
{
    // A total of one cent is treated like zero, matching the one-cent limit for payments.
    const int id = addInvoice(1);
    PromptRecorder prompts;
    // With a number ready, a missing plan can only come from the refusal and not from a cancelled
    // question.
    prompts.number = 3;
    PaymentTrackingDialog dialog(m_store.get(), id);
    prompts.attach(&dialog);
    button(dialog, "Zahlungsplan erstellen…")->click();
    QCOMPARE(prompts.titles(), QStringList{"Kein Betrag"});
    QCOMPARE(prompts.lastText(), QStringLiteral("Rechnungsbetrag ist 0."));
    // The total is checked before the number of instalments is asked for.
    QVERIFY(prompts.numberRequests.isEmpty());
    QVERIFY(!m_store->invoicing().activePaymentPlanForInvoice(id));
}

void TestPaymentTrackingDialog::unknownInvoiceLeavesTheDialogInert()
{
    PromptRecorder prompts;
    prompts.number = 3;
    // The new store holds no invoice, so the id finds nothing. Both buttons must then do nothing,
    // without even a message.
    PaymentTrackingDialog dialog(m_store.get(), 999);
    prompts.attach(&dialog);
    button(dialog, "Zahlung hinzufügen")->click();
    button(dialog, "Zahlungsplan erstellen…")->click();
    QVERIFY(prompts.requests.isEmpty());
    QVERIFY(prompts.numberRequests.isEmpty());
    // A null store has to be survived as well, in the constructor and on a click.
    PaymentTrackingDialog none(nullptr, 1);
    button(none, "Zahlung hinzufügen")->click();
    QVERIFY(prompts.requests.isEmpty());
}

void TestPaymentTrackingDialog::followsPaymentsBookedElsewhere()
{
    const int id = addInvoice(30000);
    QVERIFY(m_store->invoicing().addInvoicePayment(id, 100.0, QDate(2025, 2, 1)));
    PaymentTrackingDialog dialog(m_store.get(), id);
    QAbstractItemModel *model = table(dialog, "Zahlungshistorie")->model();
    // The spies start after the dialog has filled its table, so they count only what the later
    // booking causes.
    QSignalSpy changedRows(model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);

    // A bank statement books a second payment while the window is open.
    QVERIFY(m_store->invoicing().addInvoicePayment(id, 50.0, QDate(2025, 2, 5)));
    QCOMPARE(inserted.count(), 1);
    // The second argument of rowsInserted is the first new row: the payment is appended as row 1.
    // With no reset and no changed rows, the existing row stays untouched.
    QCOMPARE(inserted.first().at(1).toInt(), 1);
    QCOMPARE(changedRows.count(), 0);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("50,00 €"));
    QCOMPARE(label(dialog, "Offen"), QStringLiteral("Offen: 150,00 €"));

    // A plan made elsewhere shows as well.
    m_store->invoicing().addPaymentPlan(id, InstalmentPlan::build(*m_store->invoicing().invoiceById(id), 3));
    QCOMPARE(table(dialog, "Zahlungsplan")->model()->rowCount(), 3);
    // This dialog is never shown, so isVisible() would be false; isVisibleTo() tells whether the
    // button would appear along with it.
    QVERIFY(button(dialog, "Plan löschen")->isVisibleTo(&dialog));
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below.
QUELMONT_TEST_MAIN(TestPaymentTrackingDialog)
#include "TestPaymentTrackingDialog.moc"
