/*
 * Triggers the main window's menu entries for the statement import and the open invoices, works
 * their dialogs as a user would and checks the result in the window's data store. The dialogs are
 * modal, so trigger() returns only after they close; a ModalPlayer must therefore exist before the
 * entry is triggered and does its clicking from a timer inside the dialog's event loop. Each test
 * seeds its own window's store directly and attaches a PromptRecorder to catch message boxes.
 */
#include "app/mainwindow.h"
#include "booking_ui/bookingdetailwindow.h"
#include "model/bookingservice.h"
#include "model/referencedata.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "receivables_ui/bankimportdialog.h"
#include "receivables_ui/openinvoicesdialog.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"

#include "../ui/promptrecorder.h"
#include "menulookup.h"
#include "support/testbuttons.h"
#include "support/testappdata.h"
#include "../fixtures/stays.h"

#include <QApplication>
#include <QTableView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Plays the user in the first modal dialog of type T that comes up.
template<typename T>
class ModalPlayer
{
public:
    // Polls the active modal widget every 20 ms and hands the first one of type T to `play`.
    // Widgets of other types are passed over. The timer is a member, so polling ends with the
    // player and the captured `this` stays valid.
    ModalPlayer(QObject *context, std::function<void(T *)> play)
    {
        QObject::connect(&m_timer, &QTimer::timeout, context, [this, play] {
            auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!dialog || m_played)
                return;
            // Set before play() runs: a click in it may open a further event loop, where this
            // timer fires again and would otherwise start a second play on the same dialog.
            m_played = true;
            play(dialog);
        });
        m_timer.start(20);
    }
    bool played() const { return m_played; }

private:
    QTimer m_timer;
    bool m_played = false;
};

} // namespace

// The statement import and the open invoices as the main window's menus
// run them.
class TestMainWindowBank : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void importEntryBooksPayments();
    void openInvoicesEntryListsInvoices();
    void openInvoicesOpenTheBookingWindow();
};

void TestMainWindowBank::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    TestSupport::clearAppData();
    QSettings(QStringLiteral("QuelmontOstrel"), QStringLiteral("WindowState")).clear();
    // The German catalogue as the program loads it: it holds the plural forms.
    QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("de"));
    LanguageManager::instance()->initialize(qApp);
}

void TestMainWindowBank::importEntryBooksPayments()
{
    PromptRecorder prompts;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("auszug.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The purpose text carries RE-77 and the amount 120,00 equals the total of the invoice added
    // below, so the import can match the two.
    file.write("Buchungstag;Betrag;Verwendungszweck;Name\n02.01.2024;120,00;Rechnung RE-77;Kurz\n");
    file.close();

    MainWindow window;
    prompts.attach(&window);
    Invoice invoice;
    invoice.invoice_number = QStringLiteral("RE-77");
    invoice.setTotalAmount(120.0);
    const int id = window.dataStore()->invoicing().addInvoice(invoice);

    ModalPlayer<BankStatementImportDialog> player(this, [path](BankStatementImportDialog *dialog) {
        // Takes the place of the file dialog and must be set before the button that asks for a
        // file is clicked.
        dialog->setFileChooser([path](QWidget *) { return path; });
        TestSupport::buttonWithText(dialog, QStringLiteral("Datei auswählen..."))->click();
        // The clicks build on each other: the file is chosen, then read, then its matched payments
        // are booked.
        TestSupport::buttonWithText(dialog, QStringLiteral("Importieren"))->click();
        TestSupport::buttonWithText(dialog, QStringLiteral("Zahlungen übernehmen"))->click();
    });
    QAction *entry = menuEntry(window, QStringLiteral("Verwaltung"), QStringLiteral("Kontoauszug importieren..."));
    QVERIFY(entry);
    entry->trigger();

    QVERIFY(player.played());
    QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Zahlungen übernommen")});
    // Looked up again by id, because `invoice` is a local object that the import does not touch.
    QVERIFY(window.dataStore()->invoicing().invoiceById(id)->is_paid);
}

void TestMainWindowBank::openInvoicesEntryListsInvoices()
{
    PromptRecorder prompts;
    MainWindow window;
    prompts.attach(&window);
    Invoice invoice;
    invoice.invoice_number = QStringLiteral("RE-78");
    invoice.issue_date = QDateTime::currentDateTime();
    invoice.setTotalAmount(80.0);
    window.dataStore()->invoicing().addInvoice(invoice);

    // Copied out while the dialog is open, for checking after it has closed.
    QString summary;
    ModalPlayer<OpenInvoicesDialog> player(this, [&summary](OpenInvoicesDialog *dialog) {
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            // The summary label is recognised by its style property, not by an object name.
            if (label->property("variant") == QStringLiteral("subtitle"))
                summary = label->text();
        }
        TestSupport::buttonWithText(dialog, QStringLiteral("Schließen"))->click();
    });
    QAction *entry = menuEntry(window, QStringLiteral("Listen"), QStringLiteral("Offene Rechnungen"));
    QVERIFY(entry);
    entry->trigger();
    QVERIFY(player.played());
    // The singular "Rechnung" depends on the plural forms loaded in initTestCase().
    QCOMPARE(summary, QStringLiteral("1 offene Rechnung · Offener Betrag: 80,00 €"));
    QVERIFY(prompts.requests.isEmpty());
}

void TestMainWindowBank::openInvoicesOpenTheBookingWindow()
{
    PromptRecorder prompts;
    MainWindow window;
    prompts.attach(&window);
    Room room;
    room.name = QStringLiteral("Zimmer 7");
    const int roomId = window.dataStore()->reference().addRoom(room);
    Booking booking = Fixtures::stay(roomId, QDate::currentDate(), 2);
    const int bookingId = window.dataStore()->bookingService().addBooking(booking);
    Invoice invoice;
    invoice.invoice_number = QStringLiteral("RE-79");
    // Ties the invoice to the stay, which gives "Buchung öffnen" a booking to open.
    invoice.booking_id = bookingId;
    invoice.issue_date = QDateTime::currentDateTime();
    invoice.setTotalAmount(80.0);
    window.dataStore()->invoicing().addInvoice(invoice);

    // The list asks; the main window's opener puts the window over it.
    int openedId = 0;
    bool childOfList = false;
    ModalPlayer<OpenInvoicesDialog> player(this, [&](OpenInvoicesDialog *dialog) {
        auto *table = dialog->findChild<QTableView *>();
        // The button works on the table's current row; row 0 is the invoice added above.
        table->setCurrentIndex(table->model()->index(0, 0));
        TestSupport::buttonWithText(dialog, QStringLiteral("Buchung öffnen"))->click();
        const auto windows = window.findChildren<BookingDetailWindow *>();
        // Results are stored, not asserted, in here: a failed QVERIFY would leave just the lambda,
        // with the dialog still open and the test blocked in trigger().
        if (windows.size() == 1) {
            openedId = windows.first()->workingBooking().id;
            childOfList = windows.first()->parent() == dialog;
            windows.first()->close();
        }
        TestSupport::buttonWithText(dialog, QStringLiteral("Schließen"))->click();
    });
    menuEntry(window, QStringLiteral("Listen"), QStringLiteral("Offene Rechnungen"))->trigger();
    QVERIFY(player.played());
    QCOMPARE(openedId, bookingId);
    QVERIFY(childOfList);
}

QUELMONT_TEST_MAIN(TestMainWindowBank)
#include "TestMainWindowBank.moc"
