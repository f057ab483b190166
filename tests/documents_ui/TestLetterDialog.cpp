#include "documents_ui/documentprintdialogs.h"
#include "documents_ui/invoicedialog.h"
#include "documents_ui/letterdialog.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "support/testbuttons.h"
#include "support/testmain.h"
#include "ui/promptanswers.h"

#include "dialogbuttons.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QTest>

namespace {

struct LetterFixture {
    DataStore store;
    Booking booking;
    QStringList boxes;

    explicit LetterFixture(const QString &email = QStringLiteral("anna@example.org"))
    {
        Guest guest;
        guest.first_name = QStringLiteral("Anna");
        guest.last_name = QStringLiteral("Berg");
        guest.email = email;
        store.guestService().addGuest(guest);
        booking.guest_id = guest.id;
        booking.start_date = QDateTime(QDate(2025, 3, 1), QTime(15, 0));
        booking.end_date = QDateTime(QDate(2025, 3, 3), QTime(10, 0));
        booking.id = store.bookingService().addBooking(booking);
    }

    // Answers the boxes of `window` and keeps what they said.
    PromptAnswers *answer(QWidget &window)
    {
        PromptAnswers *prompts = PromptAnswers::attach(&window);
        prompts->message = [this](const MessagePrompt::Request &request) {
            boxes << request.title + QLatin1Char('|') + request.text;
            return QMessageBox::Ok;
        };
        return prompts;
    }
};

using TestSupport::buttonWithText;

} // namespace

// The letter dialog: saving as correspondence, the mail program, print
// and preview.
class TestLetterDialog : public QObject
{
    Q_OBJECT

private slots:
    void saveStoresPlainText();
    void mailProgramOnly();
    void printAndPreview();
};

void TestLetterDialog::saveStoresPlainText()
{
    LetterFixture f;
    LetterDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Brief erstellen für Buchung %1").arg(f.booking.id));
    QAbstractItemModel *recipients = dialog.findChild<QTableView *>()->model();
    QCOMPARE(recipients->rowCount(), 1);
    QCOMPARE(recipients->index(0, 1).data().toString(), QStringLiteral("Sehr geehrte/r Anna Berg,"));
    {
        // The guest card's own salutation wins.
        Guest guest = *f.store.guestService().guestById(f.booking.guest_id);
        guest.individual_salutation = QStringLiteral("Liebe Frau Berg");
        QVERIFY(f.store.guestService().updateGuest(guest));
        LetterDialog own(&f.store, f.booking);
        QCOMPARE(own.findChild<QTableView *>()->model()->index(0, 1).data().toString(),
                 QStringLiteral("Liebe Frau Berg,"));
        // The open window shows the changed card too.
        QCOMPARE(recipients->index(0, 1).data().toString(), QStringLiteral("Liebe Frau Berg,"));
    }
    dialog.findChild<QDateEdit *>()->setDate(QDate(2025, 4, 2));
    dialog.findChild<QTextEdit *>()->setHtml(QStringLiteral("<p>Guten <b>Tag</b></p>"));
    QList<Correspondence> saved;
    connect(&dialog, &LetterDialog::letterSaved, this, [&saved](const Correspondence &c) { saved << c; });
    entry(dialog, QStringLiteral("Nur Speichern"))->trigger();
    QCOMPARE(saved.size(), 1);
    const QList<Correspondence> stored = f.store.records().correspondencesForBooking(f.booking.id);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().id, saved.first().id);
    QCOMPARE(stored.first().type, QStringLiteral("Brief"));
    QCOMPARE(stored.first().subject, QStringLiteral("Brief")); // empty subject
    QCOMPARE(stored.first().content, QStringLiteral("Guten Tag"));
    QCOMPARE(stored.first().date, QDateTime(QDate(2025, 4, 2), QTime(0, 0)));
    QCOMPARE(f.boxes, QStringList{QStringLiteral("Erfolg|Brief wurde gespeichert.")});
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestLetterDialog::mailProgramOnly()
{
    QList<QUrl> opened;
    const MailProgram::Opener mailer = [&opened](const QUrl &url) {
        opened << url;
        return true;
    };
    {
        LetterFixture f;
        LetterDialog dialog(&f.store, f.booking);
        f.answer(dialog);
        dialog.setMailOpener(mailer);
        dialog.findChild<QLineEdit *>()->setText(QStringLiteral("Anreise"));
        dialog.findChild<QTextEdit *>()->setPlainText(QStringLiteral("Bis bald"));
        entry(dialog, QStringLiteral("Im Mail-Programm öffnen..."))->trigger();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().toString(QUrl::FullyEncoded),
                 QStringLiteral("mailto:anna@example.org?subject=Brief%20zu%20Buchung%20%23%1&body=Bis%20bald").arg(f.booking.id));
        QVERIFY(f.boxes.isEmpty());
        QVERIFY(f.store.records().correspondencesForBooking(f.booking.id).isEmpty());
    }
    LetterFixture f{QString()};
    LetterDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    dialog.setMailOpener(mailer);
    entry(dialog, QStringLiteral("Im Mail-Programm öffnen..."))->trigger();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(f.boxes, QStringList{QStringLiteral("E-Mail|Gast hat keine E-Mail-Adresse hinterlegt.")});
}

void TestLetterDialog::printAndPreview()
{
    LetterFixture f;
    LetterDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    int printed = 0;
    PromptAnswers::attach(&dialog)->print = [&printed](QPrinter &, QWidget *) {
        ++printed;
        return false;
    };
    entry(dialog, QStringLiteral("Drucken..."))->trigger();
    QCOMPARE(printed, 1);
    bool previewed = false;
    QTimer::singleShot(0, this, [&previewed] {
        if (auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget())) {
            previewed = true;
            preview->reject();
        }
    });
    QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Vorschau")), Qt::LeftButton);
    QVERIFY(previewed);
    QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Abbrechen")), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(f.store.records().correspondencesForBooking(f.booking.id).isEmpty());
}

QUELMONT_TEST_MAIN(TestLetterDialog)
#include "TestLetterDialog.moc"
