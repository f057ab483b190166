/*
 * Checks askInvoicePaidDate from both ends: the date it starts with and the date it returns. The
 * call blocks until the dialog closes, so each case first arms whenUp, whose timer then finds the
 * modal dialog and answers it.
 */
#include "receivables_ui/paidstatedialogs.h"
#include "support/testmain.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QTimer>
#include <QTest>

#include <functional>

// The paid-date question, answered while it is up.
class TestPaidStateDialogs : public QObject
{
    Q_OBJECT

private slots:
    void paidDate();

private:
    // Runs `act` on the modal dialog once it is up.
    void whenUp(std::function<void(QDialog *)> act);
};

void TestPaidStateDialogs::whenUp(std::function<void(QDialog *)> act)
{
    auto *poll = new QTimer(this);
    // Captures by value, since whenUp has long returned when the timer fires.
    connect(poll, &QTimer::timeout, this, [poll, act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stops before acting, so a later tick cannot answer another dialog.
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
        // The dialog opens on the 5th as given; changing it to the 7th shows that the returned
        // date is the edited one.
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

QUELMONT_TEST_MAIN(TestPaidStateDialogs)
#include "TestPaidStateDialogs.moc"
