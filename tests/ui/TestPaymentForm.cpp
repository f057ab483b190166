/*
 * Builds the payment form on a fresh store with the default payment methods and compares its
 * fields with what its getters and the finished payment say. The store is prepared before the form
 * is made where the starting choice is at stake; the form's fields are found by object name or
 * type and edited as a user would. Refusals are checked through the prompts they raise. A last
 * case uses the reduced form with date and method alone.
 */
#include "support/testmain.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "ui/amountspinbox.h"
#include "ui/paymentform.h"

#include "promptrecorder.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

// The one payment form: which methods it offers and which it starts
// with, where the amount starts, and what it hands on.
class TestPaymentForm : public QObject
{
    Q_OBJECT

private slots:
    void methodsAndDefault_data();
    void methodsAndDefault();
    void amountStartsAtWhatIsOpen_data();
    void amountStartsAtWhatIsOpen();
    void paymentOfNothingIsRefused();
    void handsOnWhatWasEntered();
    void dateAndMethodOnly();
};

void TestPaymentForm::methodsAndDefault_data()
{
    // The store starts with Bar (marked default), EC-Karte and Überweisung.
    QTest::addColumn<QStringList>("inactive");
    // Name of the method flagged as default; empty flags none.
    QTest::addColumn<QString>("marked");
    // Method name stored in the settings; when empty, the setting is not written at all.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("chosen");
    // The choice falls through in steps: the method named by the setting, then the marked one,
    // then the first on offer. A step whose method is inactive or unknown is passed over, as with
    // "Scheck", which ends at "Bar".
    const QStringList all{"Bar", "EC-Karte", "Überweisung"};
    QTest::newRow("setting names a method") << QStringList() << "Bar" << "Überweisung" << all << "Überweisung";
    QTest::newRow("no setting: the marked one") << QStringList() << "EC-Karte" << "" << all << "EC-Karte";
    QTest::newRow("no setting, none marked: the first") << QStringList() << "" << "" << all << "Bar";
    QTest::newRow("setting names an inactive method")
        << QStringList{"Überweisung"} << "" << "Überweisung" << QStringList{"Bar", "EC-Karte"} << "Bar";
    QTest::newRow("setting names no method") << QStringList() << "" << "Scheck" << all << "Bar";
    QTest::newRow("marked one inactive: the first active")
        << QStringList{"Bar"} << "Bar" << "" << QStringList{"EC-Karte", "Überweisung"} << "EC-Karte";
    // With nothing to offer, neither setting nor mark helps: the box is empty and the name too.
    QTest::newRow("none active") << all << "Bar" << "Bar" << QStringList() << "";
}

void TestPaymentForm::methodsAndDefault()
{
    QFETCH(QStringList, inactive);
    QFETCH(QString, marked);
    QFETCH(QString, setting);
    QFETCH(QStringList, offered);
    QFETCH(QString, chosen);
    DataStore store;
    store.reference().ensureDefaultPaymentMethods();
    // The loop works on copies, so a change counts only once it is written back. Both flags are
    // set on all methods, which also takes the mark off "Bar" where another or none is wanted.
    for (PaymentMethod method : store.paymentMethods()) {
        method.is_active = !inactive.contains(method.name);
        method.is_default = method.name == marked;
        store.reference().updatePaymentMethod(method);
    }
    if (!setting.isEmpty())
        store.setSettings(ModelData::PaymentSettings, {{QStringLiteral("default_method"), setting}});

    PaymentForm form(&store);
    auto *box = form.findChild<PaymentMethodBox *>(QStringLiteral("paymentMethod"));
    QVERIFY(box);
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    QCOMPARE(shown, offered);
    QCOMPARE(form.methodName(), chosen);
    // Stays 0 when no method is chosen, so the comparisons below also demand id 0 from an empty
    // form.
    int chosenId = 0;
    for (const PaymentMethod &method : store.paymentMethods()) {
        if (method.name == chosen)
            chosenId = method.id;
    }
    QCOMPARE(form.methodId(), chosenId);
    // The default can be asked for without a form and must agree with what the form picks.
    QCOMPARE(PaymentMethodBox::defaultMethodId(store), chosenId);
}

void TestPaymentForm::amountStartsAtWhatIsOpen_data()
{
    QTest::addColumn<double>("open");
    QTest::addColumn<QString>("typed"); // empty: nothing typed
    QTest::addColumn<double>("shown");
    QTest::newRow("open") << 120.5 << QString() << 120.5;
    QTest::newRow("nothing open") << 0.0 << QString() << 0.0;
    // A guest who paid 30 too much owes nothing: the field starts at 0 and not at a negative
    // amount.
    QTest::newRow("paid over") << -30.0 << QString() << 0.0;
    // More than is open is a credit: it stays as typed, never cut down.
    QTest::newRow("more than open typed") << 80.0 << QStringLiteral("300,00") << 300.0;
    QTest::newRow("typed when nothing is open") << 0.0 << QStringLiteral("10,00") << 10.0;
}

void TestPaymentForm::amountStartsAtWhatIsOpen()
{
    QFETCH(double, open);
    QFETCH(QString, typed);
    QFETCH(double, shown);
    DataStore store;
    store.reference().ensureDefaultPaymentMethods();
    PaymentForm form(&store);
    form.setOpenAmount(open);
    form.show();
    auto *amount = form.findChild<AmountSpinBox *>(QStringLiteral("paymentAmount"));
    QVERIFY(amount);
    if (!typed.isEmpty()) {
        // Selected first so that the typed text replaces the amount shown instead of being added
        // to it.
        amount->selectAll();
        QTest::keyClicks(amount, typed);
        // Takes the typed text over into the value at once, as leaving the field would.
        amount->interpretText();
    }
    QCOMPARE(amount->value(), shown);
    QCOMPARE(form.amount(), shown);
    // What the field shows is what it holds, once it has been edited too.
    QCOMPARE(amount->text(), QStringLiteral("%1 €").arg(amount->textFromValue(shown)));
    // Reading its own text again must not alter the value, which would happen if the field could
    // not parse what it displays.
    amount->interpretText();
    QCOMPARE(amount->value(), shown);
}

void TestPaymentForm::paymentOfNothingIsRefused()
{
    DataStore store;
    store.reference().ensureDefaultPaymentMethods();
    PaymentForm form(&store);
    // In place before the first refusal, so that the prompt's title and text can be read back.
    PromptRecorder prompts(&form);
    form.setOpenAmount(0.0);
    QVERIFY(!form.mayStore());
    QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Ungültiger Betrag")});
    QCOMPARE(prompts.lastText(), QStringLiteral("Bitte einen Betrag größer 0 eingeben."));
    // The smallest amount above zero is enough when no limit is given.
    form.setOpenAmount(0.01);
    QVERIFY(form.mayStore());
    // A caller may count a cent as nothing.
    QVERIFY(!form.mayStore(1));
    // The limit is in cents and must be exceeded: with a limit of 1, one cent is refused and two
    // pass.
    form.setOpenAmount(0.02);
    QVERIFY(form.mayStore(1));
    // Two refusals, for 0.00 and for 0.01 with the limit, give two prompts; the accepted calls add
    // none.
    QCOMPARE(prompts.requests.size(), 2);
}

void TestPaymentForm::handsOnWhatWasEntered()
{
    DataStore store;
    store.reference().ensureDefaultPaymentMethods();
    PaymentForm form(&store);
    form.setOpenAmount(75.0);
    form.setDate(QDate(2027, 5, 3));
    auto *box = form.findChild<PaymentMethodBox *>();
    // Picks a method other than the default "Bar", so a form that ignored the selection would be
    // noticed.
    box->setCurrentIndex(box->findText(QStringLiteral("EC-Karte")));
    form.findChild<QLineEdit *>(QStringLiteral("paymentNotes"))->setText(QStringLiteral("Rest"));
    const Payment payment = form.bookingPayment(7);
    QCOMPARE(payment.booking_id, 7);
    // The form works in euros, the payment in whole cents: 75.0 becomes 7500.
    QCOMPARE(payment.amount_cents, qint64(7500));
    // The form knows only a day, so the payment's time is midnight.
    QCOMPARE(payment.payment_date, QDateTime(QDate(2027, 5, 3), QTime(0, 0)));
    QCOMPARE(payment.method, QStringLiteral("EC-Karte"));
    QCOMPARE(payment.notes, QStringLiteral("Rest"));
    // The box keeps the method's id as the data of its items.
    QCOMPARE(form.methodId(), box->currentData().toInt());
    form.clearNote();
    QCOMPARE(form.note(), QString());
}

void TestPaymentForm::dateAndMethodOnly()
{
    DataStore store;
    store.reference().ensureDefaultPaymentMethods();
    PaymentForm form(&store, nullptr, PaymentForm::Fields::DateAndMethod);
    form.setDateLabel(QStringLiteral("Bezahlt am:"));
    // An invalid date is not taken over; the form then holds today's.
    form.setDate(QDate());
    // The fields left out are not created at all, rather than hidden.
    QVERIFY(!form.findChild<AmountSpinBox *>());
    QVERIFY(!form.findChild<QLineEdit *>(QStringLiteral("paymentNotes")));
    QCOMPARE(form.date(), QDate::currentDate());
    QCOMPARE(form.methodName(), QStringLiteral("Bar"));
    // Without an amount field there is no amount to refuse, so storing is allowed.
    QVERIFY(form.mayStore());
    // Goes through the layout to find the label that belongs to the date field, as the label has
    // no name used here.
    const auto *label = qobject_cast<QLabel *>(
        form.formLayout()->labelForField(form.findChild<QDateEdit *>(QStringLiteral("paymentDate"))));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Bezahlt am:"));
}

QUELMONT_TEST_MAIN(TestPaymentForm)
#include "TestPaymentForm.moc"
