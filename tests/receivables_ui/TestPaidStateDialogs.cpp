#include "receivables_ui/paidstatedialogs.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QTimer>
#include <QTest>

#include <functional>

// The two paid-date questions, answered while they are up.
class TestPaidStateDialogs : public QObject
{
    Q_OBJECT

private slots:
    void paidDate();
    void paidDateAndMethod();

private:
    // Runs `act` on the modal dialog once it is up.
    void whenUp(std::function<void(QDialog *)> act);
};

void TestPaidStateDialogs::whenUp(std::function<void(QDialog *)> act)
{
    auto *poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [poll, act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        act(dialog);
    });
    poll->start(5);
}

void TestPaidStateDialogs::paidDate()
{
    QString title;
    whenUp([&](QDialog *dialog) {
        title = dialog->windowTitle();
        QCOMPARE(dialog->findChild<QDateEdit *>()->date(), QDate(2025, 3, 5));
        dialog->findChild<QDateEdit *>()->setDate(QDate(2025, 3, 7));
        dialog->accept();
    });
    QCOMPARE(askInvoicePaidDate(nullptr, QDate(2025, 3, 5)), QDate(2025, 3, 7));
    QCOMPARE(title, QStringLiteral("Zahlungsstatus"));

    // An invalid start is today; a cancel gives a null date.
    QDate shown;
    whenUp([&](QDialog *dialog) {
        shown = dialog->findChild<QDateEdit *>()->date();
        dialog->reject();
    });
    QVERIFY(askInvoicePaidDate(nullptr, QDate()).isNull());
    QCOMPARE(shown, QDate::currentDate());
}

void TestPaidStateDialogs::paidDateAndMethod()
{
    DataStore store;
    QStringList active;
    for (const PaymentMethod &method : store.paymentMethods()) {
        if (method.is_active)
            active << method.name;
    }
    PaymentMethod card;
    card.name = QStringLiteral("Karte");
    const int cardId = store.reference().addPaymentMethod(card);
    PaymentMethod old;
    old.name = QStringLiteral("Scheck");
    old.is_active = false;
    store.reference().addPaymentMethod(old);
    active << QStringLiteral("Karte");

    QStringList offered;
    whenUp([&](QDialog *dialog) {
        auto *combo = dialog->findChild<QComboBox *>();
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
        dialog->accept();
    });
    PaidDateAndMethod untouched = askInvoicePaidDateAndMethod(nullptr, &store, QDate(2025, 1, 2));
    QCOMPARE(offered, QStringList{QStringLiteral("— keine Auswahl —")} + active);
    QCOMPARE(untouched.date, QDate(2025, 1, 2));
    QCOMPARE(untouched.paymentMethodId, 0);

    whenUp([&](QDialog *dialog) {
        auto *combo = dialog->findChild<QComboBox *>();
        combo->setCurrentIndex(combo->findText(QStringLiteral("Karte")));
        dialog->accept();
    });
    QCOMPARE(askInvoicePaidDateAndMethod(nullptr, &store, QDate(2025, 1, 2)).paymentMethodId, cardId);

    whenUp([](QDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Zahlung erfassen"));
        QCOMPARE(dialog->findChild<QComboBox *>()->count(), 1);
        dialog->reject();
    });
    const PaidDateAndMethod cancelled = askInvoicePaidDateAndMethod(nullptr, nullptr, QDate(2025, 1, 2));
    QVERIFY(cancelled.date.isNull());
    QCOMPARE(cancelled.paymentMethodId, 0);
}

QUELMONT_TEST_MAIN(TestPaidStateDialogs)
#include "TestPaidStateDialogs.moc"
