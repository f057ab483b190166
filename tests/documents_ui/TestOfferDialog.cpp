/*
 * Drives the offer editor through its widgets and checks what reaches the screen, the store, a PDF
 * or a mail server. Each test builds its own fixture with a filled DataStore, opens an OfferDialog
 * on it and hands the dialog to answer(), so that message boxes are recorded instead of waiting
 * for a user. It then triggers buttons or menu entries by their visible German text and compares
 * fields, stored offers and recorded boxes. The fixture must be declared before the dialog,
 * because the dialog holds a pointer to its store and the recorder writes into it. Expected
 * amounts follow from the fixture's booking, expected due dates and offer numbers from the current
 * date.
 */
#include "documents_ui/invoicedialog.h"
#include "documents_ui/offerdialog.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/documentrecords.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"
#include "ui/promptanswers.h"

#include "dialogbuttons.h"
#include "pdftools.h"
#include "smtpservers.h"
#include "support/testbuttons.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>

namespace {

// Date format of the due date inside the down-payment sentence; it has to match what the dialog
// writes, since the texts are compared whole.
const QString Format = QStringLiteral("dd.MM.yyyy");

// One booking of two nights at 250.00, so an offer without extras comes to 500.00. Tests that need
// a group or services add them to the store themselves.
struct OfferDialogFixture {
    DataStore store;
    Booking booking;
    // Each box as "title|text", in the order shown. Tests compare the whole list, so an unexpected
    // extra box fails them as well.
    QStringList boxes;

    // With withGuest false the guest is not stored and the booking points to an id without a
    // guest, so the email argument has no effect in that case.
    explicit OfferDialogFixture(const QString &email = QStringLiteral("anna@example.org"), bool withGuest = true)
    {
        Guest guest;
        guest.first_name = QStringLiteral("Anna");
        guest.last_name = QStringLiteral("Berg");
        guest.email = email;
        if (withGuest)
            store.guestService().addGuest(guest);
        Room room;
        room.name = QStringLiteral("Zimmer 1");
        store.reference().addRoom(room);
        // Guest and room are added first because their ids are read back here. 999 matches
        // nothing, as the store holds no guest in that case.
        booking.guest_id = withGuest ? guest.id : 999;
        booking.room_id = room.id;
        // Arrival at 15:00 and departure at 10:00 are only 43 hours apart but count as two nights;
        // the expected 500,00 € depends on that.
        booking.start_date = QDateTime(QDate(2025, 3, 1), QTime(15, 0));
        booking.end_date = QDateTime(QDate(2025, 3, 3), QTime(10, 0));
        booking.setPricePerNight(250.0);
        booking.vat_rate = 7.0;
        booking.id = store.bookingService().addBooking(booking);
    }

    // Keeps what the boxes of `dialog` say; the file and print dialogs are the test's.
    PromptAnswers *answer(QWidget &dialog)
    {
        // Tests call attach() again on the same dialog to set saveFile or print. The message
        // handler set here stays in effect then, as the boxes expected after such calls show.
        PromptAnswers *answers = PromptAnswers::attach(&dialog);
        answers->message = [this](const MessagePrompt::Request &request) {
            boxes << request.title + QLatin1Char('|') + request.text;
            return QMessageBox::Ok;
        };
        return answers;
    }

    // Date part of a new offer's number, for example 20250301.
    QString today() const { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }
};

using TestSupport::buttonWithText;

// Reads the displayed text of a row, so the comparisons cover the formatting of dates, amounts and
// units and not just the raw values.
QStringList rowOf(const QAbstractItemModel *table, int row)
{
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column)
        cells << table->index(row, column).data().toString();
    return cells;
}

// Introduction, down-payment text and closing text, in that order.
QList<QTextEdit *> texts(QDialog &dialog)
{
    // The object names are the link to the dialog's widgets. findChild returns null for an unknown
    // name and the tests use the result directly, so renaming a widget in the dialog needs the
    // same change here.
    return {dialog.findChild<QTextEdit *>(QStringLiteral("introText")),
            dialog.findChild<QTextEdit *>(QStringLiteral("downPaymentText")),
            dialog.findChild<QTextEdit *>(QStringLiteral("closingText"))};
}

QLineEdit *salutation(QDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("salutation"));
}

QDateEdit *validUntil(QDialog &dialog)
{
    return dialog.findChild<QDateEdit *>(QStringLiteral("validUntil"));
}

QString heading(QDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("heading"))->text();
}

} // namespace

// The offer editor: what it shows of the booking, how it stores, numbers
// and reloads an offer, "Fixieren", the preview in the offer viewer, and
// print, PDF and mail of the offer being written.
class TestOfferDialog : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test and points the standard paths to test locations, which keeps
    // the user's own files out of the run.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void showsTheBookingAndItsGroup();
    void unknownGuest();
    void savesNewOffersWithTheirOwnNumbers();
    void editsAndReloadsAnOffer();
    // Qt Test pairs this with loadSplitsTheNotes by its name and runs that test once for each row.
    void loadSplitsTheNotes_data();
    void loadSplitsTheNotes();
    void fixesTheBookingAndItsGroup();
    void previewShowsTheStoredOffer();
    void printAndPdf();
    void mailProgramAndMailWithPdf();
    void cancelStoresNothing();
};

// Opens the dialog on one of two bookings in group 77 and expects both stays and the services of
// both. The second booking and the services leave fields empty on purpose, to reach the fallback
// texts.
void TestOfferDialog::showsTheBookingAndItsGroup()
{
    OfferDialogFixture f;
    Booking first = *f.store.bookingService().bookingById(f.booking.id);
    // The dialog is opened with this copy because f.booking does not carry the group id.
    first.group_id = 77;
    QVERIFY(f.store.bookingService().updateBooking(first));
    Booking second = first;
    // A zero id lets the copy be added as a booking of its own.
    second.id = 0;
    second.room_id = 0;
    // An empty unit is expected to show as "pro Nacht".
    second.price_unit.clear();
    second.setPricePerNight(50.5);
    second.id = f.store.bookingService().addBooking(second);
    Service sauna;
    sauna.booking_id = second.id;
    sauna.description = QStringLiteral("Sauna");
    sauna.quantity = 3;
    sauna.setUnitPrice(10.0);
    // Only a start date is set, so the list shows the single day 02.03.2025, while the wine below
    // has both ends and shows a range. The unit is left unset too and appears as "Pauschale".
    sauna.from_date = QDate(2025, 3, 2);
    f.store.records().addService(sauna);
    // Stored after the sauna but expected in row 0: the wine belongs to the booking the dialog is
    // opened for, the sauna to the other one of the group.
    Service wine = sauna;
    wine.booking_id = first.id;
    wine.description = QStringLiteral("Wein");
    wine.to_date = QDate(2025, 3, 3);
    wine.price_unit = QStringLiteral("pro Flasche");
    f.store.records().addService(wine);

    OfferDialog dialog(&f.store, first);

    f.answer(dialog);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Angebot erstellen für Buchung Nr. '%1'").arg(first.id));
    QCOMPARE(dialog.minimumSize(), QSize(900, 700));
    QCOMPARE(heading(dialog), QStringLiteral("Buchung: Nr. %1 / Zimmer 1 / Berg, Anna").arg(first.id));
    QAbstractItemModel *stay = dialog.findChild<QTableView *>(QStringLiteral("accommodation"))->model();
    QCOMPARE(stay->rowCount(), 2);
    // 2 nights x 250.00 = 500.00; the row below has 2 x 50.50 = 101.00.
    QCOMPARE(rowOf(stay, 0), (QStringList{"01.03.2025 - 03.03.2025", "500,00 €", "pro Nacht", "Zimmer 1"}));
    // Without a room of its own the dialog's room names the row.
    QCOMPARE(rowOf(stay, 1), (QStringList{"01.03.2025 - 03.03.2025", "101,00 €", "pro Nacht", "Zimmer 1"}));
    auto *extrasView = dialog.findChild<QTableView *>(QStringLiteral("extras"));
    QAbstractItemModel *extras = extrasView->model();
    QCOMPARE(extras->rowCount(), 2);
    // The price is the total of the service, 3 x 10.00 = 30.00. The quantity of 3 shows only
    // there, as the second column reads 1.
    QCOMPARE(rowOf(extras, 0), (QStringList{"Wein", "1", "02.03.2025 - 03.03.2025", "30,00 €", "pro Flasche"}));
    QCOMPARE(rowOf(extras, 1), (QStringList{"Sauna", "1", "02.03.2025", "30,00 €", "Pauschale"}));
    QVERIFY(extrasView->editTriggers() == QAbstractItemView::NoEditTriggers);
    {
        // Changed elsewhere while the window is open, as the offer would be stored.
        Service later = sauna;
        later.description = QStringLiteral("Massage");
        // No event loop runs between the change and the check, so the table has to follow the
        // store at once, without the dialog being reopened.
        const int laterId = f.store.records().addService(later);
        QCOMPARE(extras->rowCount(), 3);
        QCOMPARE(extras->index(2, 0).data().toString(), QStringLiteral("Massage"));
        f.store.records().deleteService(laterId);
        QCOMPARE(extras->rowCount(), 2);
        Booking member = *f.store.bookingService().bookingById(second.id);
        member.setPricePerNight(60.0);
        QVERIFY(f.store.bookingService().updateBooking(member));
        // 2 nights x 60.00 = 120.00.
        QCOMPARE(stay->index(1, 1).data().toString(), QStringLiteral("120,00 €"));
        // Back to the old price, because the total and the down payment below are worked out with
        // 50.50.
        member.setPricePerNight(50.5);
        QVERIFY(f.store.bookingService().updateBooking(member));
    }

    QCOMPARE(salutation(dialog)->text(), QStringLiteral("Sehr geehrte/r Anna Berg,"));
    // 500.00 + 101.00 for the stays and 30.00 + 30.00 for the services.
    QCOMPARE(dialog.offerTotal(), 661.0);
    // The down payment is 30 percent of the total, 0.3 x 661.00 = 198.30, and is due in 14 days.
    QCOMPARE(texts(dialog).at(1)->toPlainText(),
             QStringLiteral("Bitte bezahlen Sie uns bis zum %1 die Anzahlung in Höhe von 198,30 €.")
                 .arg(QDate::currentDate().addDays(14).toString(Format)));
    // Collected by type, so that a date field added to the dialog later makes the count fail and
    // gets its default checked here.
    const QList<QDateEdit *> dates = dialog.findChildren<QDateEdit *>();
    QCOMPARE(dates.size(), 2);
    for (QDateEdit *date : dates)
        QCOMPARE(date->date(), QDate::currentDate().addDays(30));
    QVERIFY(!checkBox(dialog, QStringLiteral("Unbefristet"))->isChecked());
}

// A booking whose guest cannot be found still opens: the heading names the guest "Unbekannt" and
// the salutation stays empty. Both mail entries must report the missing address.
void TestOfferDialog::unknownGuest()
{
    OfferDialogFixture f{QString(), false};
    OfferDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    QVERIFY(heading(dialog).endsWith(QStringLiteral("/ Zimmer 1 / Unbekannt")));
    QVERIFY(salutation(dialog)->text().isEmpty());
    QTemporaryDir dir;
    PromptAnswers::attach(&dialog)->saveFile = [&dir](QWidget *, const QString &, const QString &, const QString &) {
        return dir.filePath(QStringLiteral("a.pdf"));
    };
    entry(dialog, QStringLiteral("Im Mail-Programm öffnen..."))->trigger();
    entry(dialog, QStringLiteral("PDF erstellen und Mail-Programm öffnen..."))->trigger();
    // The PDF is written before the address is found missing.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("a.pdf"))));
    // One box for each of the two entries, and none for the PDF that was written.
    QCOMPARE(f.boxes, (QStringList{"E-Mail|Gast hat keine E-Mail-Adresse hinterlegt.",
                                   "E-Mail|Gast hat keine E-Mail-Adresse hinterlegt."}));
}

// Saves two offers for the same booking on the same day, one with a validity date and one without,
// and compares the emitted offers with the stored ones.
void TestOfferDialog::savesNewOffersWithTheirOwnNumbers()
{
    OfferDialogFixture f;
    QList<Offer> saved;
    // Saving closes the dialog, so each pass opens a new one.
    for (bool unlimited : {false, true}) {
        OfferDialog dialog(&f.store, f.booking);
        f.answer(dialog);
        connect(&dialog, &OfferDialog::offerSaved, this, [&saved](const Offer &offer) { saved << offer; });
        validUntil(dialog)->setDate(QDate(2025, 5, 1));
        // The date is set in both passes, so the second one shows that the ticked box wins over a
        // date still standing in the field.
        checkBox(dialog, QStringLiteral("Unbefristet"))->setChecked(unlimited);
        texts(dialog).at(2)->setPlainText(QStringLiteral("Bis bald"));
        entry(dialog, QStringLiteral("Nur Speichern"))->trigger();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(f.boxes, (QStringList{"Erfolg|Angebot wurde gespeichert.", "Erfolg|Angebot wurde gespeichert."}));
    QCOMPARE(saved.size(), 2);
    // For booking 1 on 1 March 2025 this gives AN-1-20250301, and the second offer becomes
    // AN-1-20250301-2.
    const QString number = QStringLiteral("AN-%1-%2").arg(f.booking.id).arg(f.today());
    QCOMPARE(saved.at(0).offer_number, number);
    // The second offer of the day keeps a number of its own.
    QCOMPARE(saved.at(1).offer_number, number + QStringLiteral("-2"));
    const QList<Offer> stored = f.store.invoicing().offersForBooking(f.booking.id);
    QCOMPARE(stored.size(), 2);
    // The ids match, so the signal carries the offer as stored, with its id and number already
    // assigned.
    QCOMPARE(stored.at(0).id, saved.at(0).id);
    QCOMPARE(stored.at(1).id, saved.at(1).id);
    const Offer &first = stored.at(0);
    QCOMPARE(first.valid_until, QDateTime(QDate(2025, 5, 1), QTime(0, 0)));
    // "Unbefristet" stores no date.
    QVERIFY(!stored.at(1).valid_until.isValid());
    // Stored amounts are whole cents, 500.00 = 50000, whereas offerTotal() returns euros.
    QCOMPARE(first.total_amount, qint64(50000));
    QCOMPARE(first.positions.size(), 1);
    QCOMPARE(first.positions.first().vat_rate, 7.0);
    QVERIFY(first.issue_date.isValid());
    // The notes hold all four texts in one string, joined by empty lines: salutation,
    // introduction, down payment, closing. loadOffer() relies on this order to split them again.
    // The down payment is 0.3 x 500.00 = 150.00.
    QCOMPARE(first.notes, QStringLiteral("Sehr geehrte/r Anna Berg,\n\nwir danken Ihnen für Ihr Interesse an unserem Haus "
                                         "und bieten Ihnen wie folgt an:\n\nBitte bezahlen Sie uns bis zum %1 die "
                                         "Anzahlung in Höhe von 150,00 €.\n\nBis bald")
                              .arg(QDate::currentDate().addDays(14).toString(Format)));
}

// Edits a stored offer, empties all its fields, saves it and opens it again. Number and id must
// survive, and empty texts must come back empty.
void TestOfferDialog::editsAndReloadsAnOffer()
{
    OfferDialogFixture f;
    Offer offer;
    offer.booking_id = f.booking.id;
    offer.offer_number = QStringLiteral("AN-ALT");
    offer.valid_until = QDateTime(QDate(2025, 6, 1), QTime(0, 0));
    // One letter for each of the four fields, in the order in which they are stored.
    offer.notes = QStringLiteral("A\n\nB\n\nC\n\nD");
    offer.id = f.store.documents().addOffer(offer);
    {
        // Passing an offer switches the dialog to editing: it takes the title "Angebot bearbeiten"
        // and fills its fields from the offer, not from the defaults.
        OfferDialog dialog(&f.store, f.booking, nullptr, &offer);
        f.answer(dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Angebot bearbeiten"));
        QCOMPARE(validUntil(dialog)->date(), QDate(2025, 6, 1));
        QCOMPARE(salutation(dialog)->text(), QStringLiteral("A"));
        checkBox(dialog, QStringLiteral("Unbefristet"))->setChecked(true);
        salutation(dialog)->clear();
        for (QTextEdit *text : texts(dialog))
            text->clear();
        // Has to exist before the entry is triggered, since a spy records only signals emitted
        // after its creation.
        QSignalSpy saved(&dialog, &OfferDialog::offerSaved);
        entry(dialog, QStringLiteral("Nur Speichern"))->trigger();
        QCOMPARE(saved.size(), 1);
    }
    const Offer stored = *f.store.documents().offerById(offer.id);
    QCOMPARE(stored.offer_number, QStringLiteral("AN-ALT"));
    QVERIFY(!stored.valid_until.isValid());
    // Four empty texts joined by three separators of two line breaks each make six line breaks.
    QCOMPARE(stored.notes, QStringLiteral("\n\n\n\n\n\n"));
    // The offer was added without an amount, so this value was worked out from the booking on
    // saving: 2 x 250.00 in cents.
    QCOMPARE(stored.total_amount, qint64(50000));
    // Loaded again: "Unbefristet" and four empty texts.
    Offer reloaded = stored;
    // The six line breaks split into four empty parts, which must replace the default texts of a
    // new offer instead of being taken for missing.
    OfferDialog again(&f.store, f.booking, nullptr, &reloaded);
    f.answer(again);
    QVERIFY(checkBox(again, QStringLiteral("Unbefristet"))->isChecked());
    QVERIFY(salutation(again)->text().isEmpty());
    for (QTextEdit *text : texts(again))
        QVERIFY(text->toPlainText().isEmpty());
}

// "*" stands for a field that the notes do not reach and that keeps its default text.
void TestOfferDialog::loadSplitsTheNotes_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QStringList>("shown"); // salutation, introduction, down payment, closing
    // Without an empty line there is nothing to split, so the whole text goes to the introduction.
    QTest::newRow("one block") << "Nur Text" << QStringList{"Sehr geehrte/r Anna Berg,", "Nur Text", "*", "*"};
    QTest::newRow("empty line inside the introduction")
        << "Hallo\n\nZeile 1\n\nZeile 2\n\nZahlung\n\nSchluss"
        << QStringList{"Hallo", "Zeile 1", "Zeile 2", "Zahlung"};
    // Parts fill the fields from the front: X becomes the salutation, Y the introduction, and the
    // other two fields keep their defaults.
    QTest::newRow("two parts") << "X\n\nY" << QStringList{"X", "Y", "*", "*"};
}

void TestOfferDialog::loadSplitsTheNotes()
{
    QFETCH(QString, notes);
    QFETCH(QStringList, shown);
    OfferDialogFixture f;
    OfferDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    // Both defaults are read before loadOffer() can replace them. Taking them from the dialog also
    // avoids spelling out a text that contains today's due date.
    const QString defaultClosing = texts(dialog).at(2)->toPlainText();
    const QString defaultDownPayment = texts(dialog).at(1)->toPlainText();
    Offer offer;
    offer.notes = notes;
    dialog.loadOffer(offer);
    // A salutation of the begin text stays; none is given here, so the
    // first part takes its place unless there is no separator at all.
    if (shown.at(0) != QStringLiteral("Sehr geehrte/r Anna Berg,"))
        QCOMPARE(salutation(dialog)->text(), shown.at(0));
    QCOMPARE(texts(dialog).at(0)->toPlainText(), shown.at(1));
    QCOMPARE(texts(dialog).at(1)->toPlainText(), shown.at(2) == QStringLiteral("*") ? defaultDownPayment : shown.at(2));
    QCOMPARE(texts(dialog).at(2)->toPlainText(), shown.at(3) == QStringLiteral("*") ? defaultClosing : shown.at(3));
    // The offer was given no validity date, which the dialog shows as unlimited.
    QVERIFY(checkBox(dialog, QStringLiteral("Unbefristet"))->isChecked());
}

// Saving with the confirmation box ticked has to confirm the whole group, while only one offer is
// stored, for the booking the dialog was opened with.
void TestOfferDialog::fixesTheBookingAndItsGroup()
{
    OfferDialogFixture f;
    Booking first = *f.store.bookingService().bookingById(f.booking.id);
    first.group_id = 77;
    // Set before the copy is made, so both bookings start as tentative and both have to change.
    first.status = BookingStatus::Tentative;
    QVERIFY(f.store.bookingService().updateBooking(first));
    Booking second = first;
    second.id = 0;
    second.id = f.store.bookingService().addBooking(second);
    OfferDialog dialog(&f.store, first);
    f.answer(dialog);
    checkBox(dialog, QStringLiteral("Buchung nach dem Erstellen des Angebotes fixieren"))->setChecked(true);
    entry(dialog, QStringLiteral("Nur Speichern"))->trigger();
    QCOMPARE(int(f.store.bookingService().bookingById(first.id)->status), int(BookingStatus::Confirmed));
    QCOMPARE(int(f.store.bookingService().bookingById(second.id)->status), int(BookingStatus::Confirmed));
    QCOMPARE(f.store.invoicing().offersForBooking(first.id).size(), 1);
}

// The preview shows a stored offer, not the text being written: without one it asks the user to
// save first, and with several it opens the one added last.
void TestOfferDialog::previewShowsTheStoredOffer()
{
    OfferDialogFixture f;
    OfferDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Vorschau")), Qt::LeftButton);
    QCOMPARE(f.boxes, QStringList{"Vorschau|Bitte speichern Sie das Angebot zuerst, um eine Vorschau anzuzeigen."});
    // Added directly to the store while the dialog is open, so the second click has to look the
    // offers up again.
    for (const QString &number : {QStringLiteral("AN-1"), QStringLiteral("AN-2")}) {
        Offer offer;
        offer.booking_id = f.booking.id;
        offer.offer_number = number;
        f.store.documents().addOffer(offer);
    }
    QString shown;
    // The viewer is modal and the click below returns only once it is closed. The timer is
    // therefore set up first and fires inside the viewer's own event loop, where it notes class
    // and title and closes the window. If no viewer opens, shown stays empty and the comparison
    // fails.
    QTimer::singleShot(0, this, [&shown] {
        if (auto *viewer = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            shown = QString::fromLatin1(viewer->metaObject()->className()) + QLatin1Char('|') + viewer->windowTitle();
            viewer->reject();
        }
    });
    QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Vorschau")), Qt::LeftButton);
    QCOMPARE(shown, QStringLiteral("OfferViewerDialog|Angebot AN-2"));
    QCOMPARE(dialog.result(), 0); // still open
}

// Prints and exports an offer that was never saved, then reads the text back from both PDFs.
void TestOfferDialog::printAndPdf()
{
    PDFTOOLS_REQUIRE("pdftotext");
    OfferDialogFixture f;
    OfferDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    // The angle brackets show that the text is printed literally; taken as markup, the part inside
    // them would vanish from the page.
    texts(dialog).at(2)->setPlainText(QStringLiteral("Auf bald <Ihr Team>"));
    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("gedruckt.pdf"));
    // Takes the place of the print dialog: it directs the printer into a PDF file, and true stands
    // for the user's confirmation.
    PromptAnswers::attach(&dialog)->print = [&printed](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    };
    entry(dialog, QStringLiteral("Drucken..."))->trigger();
    // The whole offer being written: texts, positions and total.
    const QString text = PdfTools::text(printed).simplified();
    // simplified() has turned line breaks into single spaces, so a sentence wrapped on the page
    // still matches.
    QVERIFY2(text.contains(QStringLiteral("Sehr geehrte/r Anna Berg,")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Gesamtbetrag: 500,00 €")));
    QVERIFY(text.contains(QStringLiteral("Auf bald <Ihr Team>")));
    // The printout already carries the number the offer would get, although nothing is stored.
    QVERIFY(text.contains(QStringLiteral("Angebotsnummer: AN-%1-%2").arg(f.booking.id).arg(f.today())));

    QString proposed;
    // Replaces the file dialog; start is the path the dialog proposes and is kept for the check
    // below.
    PromptAnswers::attach(&dialog)->saveFile = [&](QWidget *, const QString &, const QString &start, const QString &) {
        proposed = start;
        return dir.filePath(QStringLiteral("angebot.pdf"));
    };
    entry(dialog, QStringLiteral("PDF erstellen..."))->trigger();
    QCOMPARE(proposed, QDir::homePath() + QStringLiteral("/Angebot.pdf"));
    QVERIFY(PdfTools::text(dir.filePath(QStringLiteral("angebot.pdf"))).contains(QStringLiteral("Angebotene Leistungen")));
    // Neither stores anything.
    QVERIFY(f.store.invoicing().offersForBooking(f.booking.id).isEmpty());
    // Success is silent here, unlike saving, which confirms with a box.
    QVERIFY(f.boxes.isEmpty());
}

// Takes one dialog through the ways of mailing: a mailto link, a cancelled file choice, sending
// without a server, and sending to a local one. The steps build on each other through f.boxes and
// opened.
void TestOfferDialog::mailProgramAndMailWithPdf()
{
    OfferDialogFixture f;
    QList<QUrl> opened;
    OfferDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    // Catches the link instead of starting a mail program; true reports success to the dialog.
    dialog.setMailOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    texts(dialog).at(0)->setPlainText(QStringLiteral("Hallo Welt"));
    entry(dialog, QStringLiteral("Im Mail-Programm öffnen..."))->trigger();
    QCOMPARE(opened.size(), 1);
    // The introduction becomes the body. The # must be encoded as %23, or the rest of the link
    // would count as a fragment. arg() replaces only the lowest-numbered marker, so %1 takes the
    // booking id while %20 and %23, which look like markers too, stay as they are.
    QCOMPARE(opened.first().toString(QUrl::FullyEncoded),
             QStringLiteral("mailto:anna@example.org?subject=Angebot%20f%C3%BCr%20Buchung%20%23%1&body=Hallo%20Welt")
                 .arg(f.booking.id));

    // A cancelled file choice sends nothing.
    QString proposed;
    // An empty path is what a cancelled file dialog returns.
    PromptAnswers::attach(&dialog)->saveFile = [&proposed](QWidget *, const QString &, const QString &start,
                                                           const QString &) {
        proposed = start;
        return QString();
    };
    entry(dialog, QStringLiteral("PDF erstellen und Mail-Programm öffnen..."))->trigger();
    QCOMPARE(proposed, QDir::homePath() + QStringLiteral("/angebot_%1.pdf").arg(f.booking.id));
    QVERIFY(f.boxes.isEmpty());

    // No SMTP server set up.
    QTemporaryDir dir;
    // A file is chosen this time, so the dialog gets as far as sending and reports that this
    // failed.
    PromptAnswers::attach(&dialog)->saveFile = [&dir](QWidget *, const QString &, const QString &, const QString &) {
        return dir.filePath(QStringLiteral("angebot.pdf"));
    };
    entry(dialog, QStringLiteral("PDF erstellen und Mail-Programm öffnen..."))->trigger();
    QCOMPARE(f.boxes, QStringList{"E-Mail|SMTP-Versand fehlgeschlagen."});

    // A real server receives the offer with its PDF.
    AiosmtpdServer server;
    QString error;
    // Started before the settings are stored, because they need the port the server listens on.
    QVERIFY2(server.start(dir.filePath(QStringLiteral("smtp")), {}, &error), qPrintable(error));
    // The dialog stays open while the settings change, so it has to read them at the time of
    // sending.
    f.store.setSettings(ModelData::EmailSettings, {{"smtp_server", "127.0.0.1"},
                                                   {"smtp_port", server.port()},
                                                   {"email_user", "hotel@example.org"},
                                                   {"email_tls", false}});
    // Drops the failure box of the previous step, so that only the success message is compared.
    f.boxes.clear();
    entry(dialog, QStringLiteral("PDF erstellen und Mail-Programm öffnen..."))->trigger();
    QCOMPARE(f.boxes, QStringList{"E-Mail|Angebot mit PDF per E-Mail gesendet."});
    const QList<QJsonObject> messages = server.events(QStringLiteral("message"));
    QCOMPARE(messages.size(), 1);
    const QJsonObject parsed = AiosmtpdServer::parse(messages.at(0).value("file").toString());
    QCOMPARE(parsed.value("subject").toString(), QStringLiteral("Angebot für Buchung #%1").arg(f.booking.id));
    const QJsonArray parts = parsed.value("parts").toArray();
    // The message text and the attached PDF. The text is a fixed sentence after the salutation;
    // the introduction "Hallo Welt" goes only into the mailto link.
    QCOMPARE(parts.size(), 2);
    // Without a house name in the settings the mail is signed neutrally.
    QCOMPARE(parts.at(0)["text"].toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed(),
             QStringLiteral("Sehr geehrte/r Anna Berg,\n\nanbei finden Sie unser Angebot.\n\n"
                            "Mit freundlichen Grüßen\nIhr Gastgeber"));
    QCOMPARE(parts.at(1)["content_type"].toString(), QStringLiteral("application/pdf"));
    // Still the one link from the first step: the entry with the PDF sends by SMTP and does not
    // use the mail opener.
    QCOMPARE(opened.size(), 1);
    QVERIFY(f.store.invoicing().offersForBooking(f.booking.id).isEmpty());
}

// Leaving with "Abbrechen" must neither emit offerSaved nor leave an offer in the store.
void TestOfferDialog::cancelStoresNothing()
{
    OfferDialogFixture f;
    OfferDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    QSignalSpy saved(&dialog, &OfferDialog::offerSaved);
    QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Abbrechen")), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(saved.size(), 0);
    QVERIFY(f.store.invoicing().offersForBooking(f.booking.id).isEmpty());
}

// The test class is declared in a source file and not in a header, so its generated moc code has
// to be included below, after the class.
QUELMONT_TEST_MAIN(TestOfferDialog)
#include "TestOfferDialog.moc"
