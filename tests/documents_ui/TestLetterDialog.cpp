/*
 * Drives the letter dialog on a real DataStore through its ways out: saved as correspondence,
 * mailed, printed, previewed or cancelled. LetterFixture stores a guest and a booking and answers
 * message boxes with Ok, so its list tells afterwards what the user was told. Mail goes to a local
 * SMTP server or to an opener installed in place of the system's mail program, which shows the way
 * the dialog chose. The printed letter is written to a PDF and read back as text, word positions
 * and pixels.
 */
#include "documents_ui/documentprintdialogs.h"
#include "documents_ui/invoicedialog.h"
#include "documents_ui/letterdialog.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "support/testbuttons.h"
#include "support/testmain.h"
#include "ui/promptanswers.h"
#include "ui/thememanager.h"

#include "dialogbuttons.h"
#include "pdftools.h"
#include "smtpservers.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QComboBox>
#include <QTest>

namespace {

// The booking is kept because the dialog takes it whole; its id comes from addBooking(), since
// saved letters are looked up by it. Declare the fixture before the dialog, as the box hook points
// back here.
struct LetterFixture {
    DataStore store;
    Booking booking;
    QStringList boxes;

    explicit LetterFixture(const QString &email = QStringLiteral("anna@example.org"))
    {
        Guest guest;
        guest.first_name = QStringLiteral("Anna");
        guest.last_name = QStringLiteral("Berg");
        guest.street = QStringLiteral("Lindenstraße 5");
        guest.zip = QStringLiteral("10115");
        guest.city = QStringLiteral("Berlin");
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

// A word pdftotext found on the first page, its box in points.
struct Word {
    QString text;
    QRectF box;
};

// Runs pdftotext with -bbox on page 1 only and picks the word elements out of the HTML on its
// output. Characters such as < stay escaped in the text, so callers look for plain words. Empty
// output gives an empty list.
QList<Word> wordsOf(const QString &pdf)
{
    const QString html = QString::fromUtf8(PdfTools::run(
        "pdftotext", {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                      QStringLiteral("1"), pdf, QStringLiteral("-")}));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<Word> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.append({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// How many pixels of the page inside that box (in points) are dark.
int darkPixels(const QImage &page, const QRectF &points, int dpi)
{
    // Points times dpi / 72 gives pixels: 72 points at 40 dpi are 40 pixels. toAlignedRect()
    // rounds outwards, so letters at the edge are not cut off.
    const QRect box = QRectF(points.topLeft() * dpi / 72.0, points.bottomRight() * dpi / 72.0).toAlignedRect();
    int dark = 0;
    // bottom() and right() of a QRect are the last row and column inside it, hence <=. The limits
    // keep pixel() within the image when the box reaches past the page.
    for (int y = std::max(0, box.top()); y <= std::min(page.height() - 1, box.bottom()); ++y) {
        for (int x = std::max(0, box.left()); x <= std::min(page.width() - 1, box.right()); ++x)
            dark += qGray(page.pixel(x, y)) < 110 ? 1 : 0;
    }
    return dark;
}

} // namespace

// The letter dialog: saving as correspondence, mail through the SMTP
// server or the mail program, print and preview.
class TestLetterDialog : public QObject
{
    Q_OBJECT

private slots:
    void saveStoresPlainText();
    void mailedThroughServer();
    // Qt Test pairs the two slots by name: the _data slot fills the table, then mailNotSentByUs()
    // runs once for each row.
    void mailNotSentByUs_data();
    void mailNotSentByUs();
    void printAndPreview();
    void printedLetterReadable();
};

// Saves one letter and reads it back from the store. Before that it checks where the salutation
// comes from: built from the name until the guest card has its own, to which the dialog adds the
// comma.
void TestLetterDialog::saveStoresPlainText()
{
    LetterFixture f;
    LetterDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Brief erstellen für Buchung %1").arg(f.booking.id));
    // This model is kept and read again after the guest card changes, to see that the open window
    // follows.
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
    // Connected before the entry is triggered, because the signal is expected while trigger() is
    // still running.
    connect(&dialog, &LetterDialog::letterSaved, this, [&saved](const Correspondence &c) { saved << c; });
    entry(dialog, QStringLiteral("Nur Speichern"))->trigger();
    QCOMPARE(saved.size(), 1);
    const QList<Correspondence> stored = f.store.records().correspondencesForBooking(f.booking.id);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().id, saved.first().id);
    QCOMPARE(stored.first().type, QStringLiteral("Brief"));
    QCOMPARE(stored.first().subject, QStringLiteral("Brief")); // empty subject
    // Only the text of the HTML body is stored, without the bold mark, the salutation or the
    // closing.
    QCOMPARE(stored.first().content, QStringLiteral("Guten Tag"));
    QCOMPARE(stored.first().date, QDateTime(QDate(2025, 4, 2), QTime(0, 0)));
    QCOMPARE(f.boxes, QStringList{QStringLiteral("Erfolg|Brief wurde gespeichert.")});
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// With a server set up, the entry named after the mail program sends by SMTP itself. The opener is
// there to prove it: it would succeed, yet opened must stay 0.
void TestLetterDialog::mailedThroughServer()
{
    QTemporaryDir dir;
    AiosmtpdServer server;
    QString error;
    QVERIFY2(server.start(dir.filePath(QStringLiteral("smtp")), {}, &error), qPrintable(error));
    LetterFixture f;
    f.store.setSettings(ModelData::EmailSettings, {{"smtp_server", "127.0.0.1"},
                                                   {"smtp_port", server.port()},
                                                   {"email_user", "hotel@example.org"},
                                                   {"email_tls", false}});
    f.store.setSettings(ModelData::SenderSettings, {{"company", "Pension Seeblick"}});
    LetterDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    // The sender shown is the one the mail and the page carry.
    QCOMPARE(dialog.findChild<QComboBox *>()->currentText(), QStringLiteral("Pension Seeblick"));
    int opened = 0;
    dialog.setMailOpener([&opened](const QUrl &) {
        ++opened;
        return true;
    });
    dialog.findChild<QLineEdit *>()->setText(QStringLiteral("Ihre Anreise am 1. März"));
    dialog.findChild<QTextEdit *>()->setHtml(QStringLiteral("<p>wir freuen uns auf <b>Sie</b>.</p><p>Bis bald</p>"));
    entry(dialog, QStringLiteral("Im Mail-Programm öffnen..."))->trigger();

    QCOMPARE(f.boxes, QStringList{QStringLiteral("E-Mail|Brief per E-Mail gesendet.")});
    QCOMPARE(opened, 0);
    const QList<QJsonObject> messages = server.events(QStringLiteral("message"));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).value("recipients").toArray(), QJsonArray{QStringLiteral("anna@example.org")});
    const QJsonObject parsed = AiosmtpdServer::parse(messages.at(0).value("file").toString());
    QCOMPARE(parsed.value("subject").toString(), QStringLiteral("Ihre Anreise am 1. März"));
    QCOMPARE(parsed.value("defects").toArray(), QJsonArray());
    const QJsonArray parts = parsed.value("parts").toArray();
    QCOMPARE(parts.size(), 1);
    // The dialog puts salutation and closing around the body and signs with the company. The bold
    // mark is dropped and each paragraph becomes a line. Line ends are made equal first, as mail
    // travels with CRLF.
    QCOMPARE(parts.at(0)["text"].toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed(),
             QStringLiteral("Sehr geehrte/r Anna Berg,\n\nwir freuen uns auf Sie.\nBis bald\n\n"
                            "Mit freundlichen Grüßen\nPension Seeblick"));
    // Sending stores nothing; the dialog stays open.
    QVERIFY(f.store.records().correspondencesForBooking(f.booking.id).isEmpty());
    QVERIFY(dialog.result() != QDialog::Accepted);
}

// Cases in which the dialog's own sending does not happen or fails. An empty link says that the
// opener must not be called, although programOpens is true in those rows: a refusing server or a
// missing address must not end in the mail program.
void TestLetterDialog::mailNotSentByUs_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("serverSetUp"); // one that refuses nobody@example.org
    QTest::addColumn<bool>("programOpens");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("link"); // handed to the mail program, empty for none
    // The booking's id is known only once the fixture has stored it, so [ID] is replaced in the
    // test. %0A is a line break and %23 the # before the id; with no company set, the letter is
    // signed Ihr Gastgeber.
    const QString link = QStringLiteral("mailto:anna@example.org?subject=Brief%20zu%20Buchung%20%23[ID]"
                                        "&body=Sehr%20geehrte%2Fr%20Anna%20Berg%2C%0A%0ABis%20bald%0A%0A"
                                        "Mit%20freundlichen%20Gr%C3%BC%C3%9Fen%0AIhr%20Gastgeber%0A");
    QTest::newRow("no server: the mail program, and the user is told")
        << "anna@example.org" << false << true
        << "E-Mail|Es ist kein SMTP-Server eingerichtet (Einstellungen > E-Mail). Der Brief wurde an das "
           "Mail-Programm des Systems übergeben und wird erst von dort gesendet."
        << link;
    // The link is expected here too: the opener was asked and said no, so only the box differs
    // from the row before.
    QTest::newRow("no server, no mail program")
        << "anna@example.org" << false << false
        << "E-Mail|Es ist kein SMTP-Server eingerichtet (Einstellungen > E-Mail), und das Mail-Programm des "
           "Systems ließ sich nicht öffnen. Der Brief wurde nicht gesendet."
        << link;
    QTest::newRow("server refuses: no fall-back") << "nobody@example.org" << true << true
        << "E-Mail|SMTP-Versand fehlgeschlagen. Bitte die E-Mail-Einstellungen prüfen." << QString();
    QTest::newRow("no address") << QString() << false << true
        << "E-Mail|Gast hat keine E-Mail-Adresse hinterlegt." << QString();
}

void TestLetterDialog::mailNotSentByUs()
{
    QFETCH(QString, email);
    QFETCH(bool, serverSetUp);
    QFETCH(bool, programOpens);
    QFETCH(QString, box);
    QFETCH(QString, link);
    // Declared before the server, so the folder is removed only after the server object is gone.
    // Both exist in each row, but the server is started only where the row asks for it.
    QTemporaryDir dir;
    AiosmtpdServer server;
    LetterFixture f{email};
    if (serverSetUp) {
        QString error;
        QVERIFY2(server.start(dir.filePath(QStringLiteral("smtp")),
                              {QStringLiteral("--reject-rcpt"), QStringLiteral("nobody@example.org")}, &error),
                 qPrintable(error));
        f.store.setSettings(ModelData::EmailSettings, {{"smtp_server", "127.0.0.1"},
                                                       {"smtp_port", server.port()},
                                                       {"email_user", "hotel@example.org"},
                                                       {"email_tls", false}});
    } else {
        // A user alone is no server.
        f.store.setSettings(ModelData::EmailSettings, {{"email_user", "hotel@example.org"}});
    }
    LetterDialog dialog(&f.store, f.booking);
    f.answer(dialog);
    QStringList opened;
    dialog.setMailOpener([&](const QUrl &url) {
        // Compared in encoded form, as the table holds it; a decoded URL would hide differences in
        // the escaping.
        opened << url.toString(QUrl::FullyEncoded);
        return programOpens;
    });
    dialog.findChild<QTextEdit *>()->setPlainText(QStringLiteral("Bis bald"));
    entry(dialog, QStringLiteral("Im Mail-Programm öffnen..."))->trigger();
    QCOMPARE(f.boxes, QStringList{box});
    link.replace(QStringLiteral("[ID]"), QString::number(f.booking.id));
    QCOMPARE(opened, link.isEmpty() ? QStringList() : QStringList{link});
    if (serverSetUp)
        QCOMPARE(server.events(QStringLiteral("message")).size(), 0);
}

// Neither printing, previewing nor cancelling may store a letter; the last check looks at the
// store after all three.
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
    // The preview is modal, so the click below returns only once it is closed. The timer therefore
    // has to be armed first: it fires in the preview's own event loop, notes that the preview is
    // up and closes it.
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

// Printed (here into a PDF file, as the print dialog's PDF printer does)
// in the house's letter form, readable even when the body came from a
// dark screen in tiny light type.
void TestLetterDialog::printedLetterReadable()
{
    PDFTOOLS_REQUIRE("pdftotext");
    PDFTOOLS_REQUIRE("pdftoppm");
    LetterFixture f;
    f.store.setSettings(ModelData::SenderSettings, {{"company", "Pension Seeblick"},
                                                    {"street", "Uferweg 3"},
                                                    {"zip", "83700"},
                                                    {"city", "Bergdorf"}});
    LetterLayout layout;
    layout.id = QStringLiteral("HAUS");
    layout.name = QStringLiteral("Haus");
    layout.header_text = QStringLiteral("Ihr Haus am See");
    layout.footer_text = QStringLiteral("Sparkasse Bergdorf");
    // The print setting names the layout by its id HAUS; the number returned here only tells that
    // it was stored.
    QVERIFY(f.store.reference().addLetterLayout(layout) > 0);
    f.store.setSettings(ModelData::PrintSettings, {{"default_letter_layout_id", "HAUS"}});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("brief.pdf"));

    // Dark from before the dialog is built until it is gone. Light returns before the next check,
    // because a failing QVERIFY leaves the function at once.
    ThemeManager::instance()->setTheme(ThemeManager::Dark);
    {
        LetterDialog dialog(&f.store, f.booking);
        f.answer(dialog);
        // In place of the print dialog: sends the printer's output to a file and returns true to
        // let the printing go on.
        PromptAnswers::attach(&dialog)->print = [&pdf](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        dialog.findChild<QDateEdit *>()->setDate(QDate(2025, 4, 2));
        // The angle brackets must come out as typed; put into HTML unescaped, <am> would be taken
        // for a tag and vanish.
        dialog.findChild<QLineEdit *>()->setText(QStringLiteral("Ihre Anreise <am> 1. März"));
        dialog.findChild<QTextEdit *>()->setHtml(
            QStringLiteral("<p style='color:#f4f4f4; font-size:3px; font-family:Courier'>wir freuen uns auf "
                           "<b>Ihren Besuch</b> im Frühling.</p>"));
        entry(dialog, QStringLiteral("Drucken..."))->trigger();
    }
    ThemeManager::instance()->setTheme(ThemeManager::Light);
    QVERIFY(QFileInfo::exists(pdf));

    // Every part, in the order of a letter.
    const QString text = PdfTools::text(pdf).simplified();
    // Each search starts where the last hit ended, so the order is checked too, and the second
    // Pension Seeblick has to be the one under the closing, not the one in the letterhead.
    qsizetype at = 0;
    for (const QString &part : {QStringLiteral("Pension Seeblick"), QStringLiteral("Uferweg 3"),
                                QStringLiteral("83700 Bergdorf"), QStringLiteral("Ihr Haus am See"),
                                QStringLiteral("Anna Berg"), QStringLiteral("Lindenstraße 5"),
                                QStringLiteral("10115 Berlin"), QStringLiteral("Bergdorf, 02.04.2025"),
                                QStringLiteral("Ihre Anreise <am> 1. März"), QStringLiteral("Sehr geehrte/r Anna Berg,"),
                                QStringLiteral("wir freuen uns auf Ihren Besuch im Frühling."),
                                QStringLiteral("Mit freundlichen Grüßen Pension Seeblick"),
                                QStringLiteral("Sparkasse Bergdorf")}) {
        const qsizetype found = text.indexOf(part, at);
        QVERIFY2(found >= 0, qPrintable(part + QStringLiteral(" after ") + text.mid(at)));
        at = found + part.size();
    }

    // Body type of a letter's size, dark on the page where address and body stand.
    const QList<Word> words = wordsOf(pdf);
    // Joins the word boxes from the first word equal to `first` up to the next one equal to
    // `last`, or to the end if that never comes. Words are compared whole, with their punctuation,
    // hence the full stop in Frühling. If `first` is not found the box stays null, which is caught
    // below.
    const auto boxOf = [&words](const QString &first, const QString &last) {
        QRectF box;
        bool inside = false;
        for (const Word &word : words) {
            inside = inside || word.text == first;
            if (inside)
                box = box.isNull() ? word.box : box.united(word.box);
            if (inside && word.text == last)
                break;
        }
        return box;
    };
    // Anna occurs again in the salutation; the address comes earlier in the letter, so its Anna
    // starts the box.
    const QRectF address = boxOf(QStringLiteral("Anna"), QStringLiteral("Berlin"));
    const QRectF body = boxOf(QStringLiteral("wir"), QStringLiteral("Frühling."));
    QVERIFY(!address.isNull() && !body.isNull());
    // The body came in at 3 pixels; a word box of at least 8 points shows that this size was not
    // taken over.
    for (const Word &word : words) {
        if (word.text == QLatin1String("freuen"))
            QVERIFY2(word.box.height() >= 8.0, qPrintable(QString::number(word.box.height())));
    }
    const int dpi = 40;
    // At 40 dpi a pixel covers 1.8 points, coarse but enough to count ink. -singlefile keeps the
    // page number out of the name, so the file is page.png.
    QVERIFY(!PdfTools::run("pdftoppm", {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                        QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                        QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                        dir.filePath(QStringLiteral("page"))})
                 .isNull());
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    QVERIFY(!page.isNull());
    // Type left in the light grey of the source, 244 on the scale of qGray(), would give no pixel
    // below the limit of 110.
    QVERIFY2(darkPixels(page, address, dpi) > 20, qPrintable(QString::number(darkPixels(page, address, dpi))));
    QVERIFY2(darkPixels(page, body, dpi) > 20, qPrintable(QString::number(darkPixels(page, body, dpi))));
}

QUELMONT_TEST_MAIN(TestLetterDialog)
#include "TestLetterDialog.moc"
