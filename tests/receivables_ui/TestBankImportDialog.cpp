/*
 * Drives the bank statement import dialog through its buttons, filter and table against a
 * DataStore, and checks what the user sees as well as what gets booked. A test fills a Fixture
 * with a guest, a stay and two invoices, builds the dialog on that store, feeds it a sample
 * statement and then reads the table, the detail pane, the parser's transactions or the stored
 * payments. Row numbers tie these together: while the filter shows everything, table row n is the
 * parser's transaction n. The expected amounts and counts depend on the sample statements and the
 * Fixture together, so a change to either moves them.
 */
#include "receivables_ui/bankimportdialog.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"

#include "../ui/promptrecorder.h"

#include "fixtures/stays.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testbuttons.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QBrush>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString statement(const char *name)
{
    // The directory macro has to expand to a quoted literal, since it is joined to the slash at
    // compile time.
    return QStringLiteral(QUELMONT_STATEMENT_DATA_DIR "/") + QLatin1String(name);
}

// What the semicolon fixture pays: RE-2024-001 (250.00, Müller), the stay
// of Weber (1234.00) and one invoice of 50.00 left for a manual match.
struct Fixture {
    // The dialogs take a pointer to this store, so the tests declare the Fixture before the
    // dialog; locals are destroyed in reverse order and the store outlives its user.
    DataStore store;
    int invoiceId = 0;
    int smallInvoiceId = 0;
    int bookingId = 0;

    // The guest goes in first because the booking needs the guest's id. The two invoices are added
    // in the order in which the dialog later lists them.
    Fixture()
    {
        Guest guest = Fixtures::namedGuest(QStringLiteral("Eva"), QStringLiteral("Weber"));
        const int guestId = store.guestService().addGuest(guest);
        // The stay runs two nights from 01.01.2024 to 03.01.2024 in room 1; the Fixture itself
        // adds no room record.
        Booking booking = Fixtures::stay(1, QDate(2024, 1, 1), 2);
        booking.guest_id = guestId;
        // Two nights at 617.00 make the 1234.00 that Weber's line pays.
        booking.setPricePerNight(617.0);
        bookingId = store.bookingService().addBooking(booking);
        invoiceId = addInvoice(QStringLiteral("RE-2024-001"), 250.0);
        smallInvoiceId = addInvoice(QStringLiteral("RE-2024-050"), 50.0);
    }
    // Stores an unpaid invoice and returns its id. The total is in whole currency units, not
    // cents, and no booking is linked, so these invoices can be told apart by number and amount
    // but not by a stay.
    int addInvoice(const QString &number, double total)
    {
        Invoice invoice;
        invoice.invoice_number = number;
        invoice.issue_date = QDateTime(QDate(2024, 1, 1), QTime(8, 0));
        invoice.setTotalAmount(total);
        return store.invoicing().addInvoice(invoice);
    }
};

// Display texts of one column from top to bottom. Comparing the whole list checks the number of
// rows and their order along with the texts.
QStringList column(const QAbstractItemModel *table, int c)
{
    QStringList result;
    for (int row = 0; row < table->rowCount(); ++row)
        result << table->index(row, c).data().toString();
    return result;
}

// The models hand out brushes for colour roles. A cell without one yields a default brush, which
// is black, so a missing tint fails the comparison instead of passing unnoticed.
QColor colour(const QAbstractItemModel *table, int row, int c, int role)
{
    return table->index(row, c).data(role).value<QBrush>().color();
}

// Display text of a single cell; an index outside the table gives an empty string.
QString text(const QAbstractItemModel *table, int row, int c)
{
    return table->index(row, c).data().toString();
}

// Moves the current row as a click would, which is what refreshes the detail pane and its invoice
// list. The row counts within the filtered table, so it equals the transaction number only while
// the filter is at 0.
void setCurrentRow(QTableView *table, int row)
{
    table->setCurrentIndex(table->model()->index(row, 0));
}

// Runs the whole import: set the chooser, pick the file, import. The order matters, as the import
// button stays disabled until a file is chosen and click() on a disabled button does nothing. The
// lambda copies the path because the dialog keeps the chooser after this function returns.
void importFile(BankStatementImportDialog &dialog, const QString &path)
{
    dialog.setFileChooser([path](QWidget *) { return path; });
    TestSupport::buttonWithText(&dialog, QStringLiteral("Datei auswählen..."))->click();
    TestSupport::buttonWithText(&dialog, QStringLiteral("Importieren"))->click();
}

} // namespace

// The test functions each build their own Fixture, so none relies on bookings made by another.
// They read the dialog's members such as m_table, m_details and m_invoiceCombo directly, and the
// indexes into them are part of what is tested.
class TestBankImportDialog : public QObject
{
    Q_OBJECT

private slots:
    // Counted texts take their plural forms from the catalogue.
    void initTestCase() { LanguageManager::instance()->initialize(qApp); }
    void importProposesMatches();
    void filters_data();
    void filters();
    void manualMatchClearAndAutoMatch();
    void selectionButtons();
    void applyBooksOnceAndReimportShowsImported();
    void importErrors();
    void structuredStatementAndAlreadyPaid();
    void transferMethodNumbersAndBookingsByHand();
};

// Steps through the import by hand instead of using importFile(), so that the button states
// between the steps can be checked.
void TestBankImportDialog::importProposesMatches()
{
    Fixture f;
    PromptRecorder prompts;
    BankStatementImportDialog dialog(&f.store);
    prompts.attach(&dialog);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Kontoauszug importieren"));
    QVERIFY(!TestSupport::buttonWithText(&dialog, QStringLiteral("Importieren"))->isEnabled());
    QVERIFY(!TestSupport::buttonWithText(&dialog, QStringLiteral("Zahlungen übernehmen"))->isEnabled());

    // An empty path stands for a cancelled file choice and must leave nothing to import.
    dialog.setFileChooser([](QWidget *) { return QString(); });
    TestSupport::buttonWithText(&dialog, QStringLiteral("Datei auswählen..."))->click();
    QVERIFY(!TestSupport::buttonWithText(&dialog, QStringLiteral("Importieren"))->isEnabled());

    dialog.setFileChooser([](QWidget *) { return statement("statement_semicolon.csv"); });
    TestSupport::buttonWithText(&dialog, QStringLiteral("Datei auswählen..."))->click();
    // The label shows the bare file name although the chooser returned a full path.
    QVERIFY(dialog.m_fileLabel->text() == QStringLiteral("statement_semicolon.csv"));
    QCOMPARE(dialog.m_summaryLabel->text(), QStringLiteral("Bereit zum Importieren"));
    TestSupport::buttonWithText(&dialog, QStringLiteral("Importieren"))->click();
    QVERIFY(prompts.requests.isEmpty());

    const QAbstractItemModel *table = dialog.m_table->model();
    QCOMPARE(table->rowCount(), 4);
    // Column 5 holds the state and column 6 the target. Weber's line in row 2 was matched to a
    // booking by the import, yet it reads "Manuell"; "Auto" appears here for the invoice match
    // alone.
    QCOMPARE(column(table, 5), (QStringList{"Auto", "Offen", "Manuell", "Offen"}));
    QCOMPARE(column(table, 6),
             (QStringList{QStringLiteral("Rechnung RE-2024-001"), "",
                          QStringLiteral("Buchung #%1").arg(f.bookingId), ""}));
    // The automatic invoice match is tinted green, while the proposed booking match in row 2 stays
    // white. Row 1 is the outgoing line, with red text in column 1.
    QCOMPARE(colour(table, 0, 5, Qt::BackgroundRole), QColor(232, 245, 233));
    QCOMPARE(colour(table, 2, 5, Qt::BackgroundRole), QColor(255, 255, 255));
    QCOMPARE(colour(table, 1, 1, Qt::ForegroundRole), QColor(198, 40, 40));
    QCOMPARE(text(table, 0, 0), QStringLiteral("02.01.2024"));
    QCOMPARE(dialog.m_statusLabel->text(), QStringLiteral("4 Transaktionen angezeigt"));
    QVERIFY(dialog.m_summaryLabel->text().startsWith(QStringLiteral("Zeitraum: 02.01.2024 – 05.01.2024 | Transaktionen: 4 |")));
    // Rows 0 and 2 have a target, rows 1 and 3 have none, hence 2 of 4.
    QVERIFY(dialog.m_summaryLabel->text().contains(QStringLiteral("Zuordnung: 2/4")));
    QVERIFY(TestSupport::buttonWithText(&dialog, QStringLiteral("Zahlungen übernehmen"))->isEnabled());

    // The detail pane follows the current row; the invoice list is made
    // when the first line is shown.
    QCOMPARE(dialog.m_invoiceCombo->count(), 0);
    setCurrentRow(dialog.m_table, 0);
    // Four entries: "none" with the data 0, the two open invoices, and Weber's booking at index 3.
    QCOMPARE(dialog.m_invoiceCombo->count(), 4);
    QCOMPARE(dialog.m_invoiceCombo->itemData(0).toInt(), 0);
    QVERIFY(dialog.m_invoiceCombo->itemText(1).startsWith(QStringLiteral("#RE-2024-001 — ")));
    QVERIFY(dialog.m_invoiceCombo->itemText(3).startsWith(QStringLiteral("Buchung #%1 — ").arg(f.bookingId)));
    QCOMPARE(dialog.m_details.at(2)->text(), QStringLiteral("Müller, Jürgen"));
    QVERIFY(dialog.m_details.at(6)->text().startsWith(QStringLiteral("Automatisch: ")));
    QVERIFY(dialog.m_details.at(6)->text().endsWith(QStringLiteral(" → Rechnung RE-2024-001")));
    setCurrentRow(dialog.m_table, 1);
    QCOMPARE(dialog.m_details.at(6)->text(), QStringLiteral("Nicht zugeordnet"));
}

// Qt Test calls this first and then runs filters() once per row. The filter number is the index in
// the filter box, so reordering that box breaks the table.
void TestBankImportDialog::filters_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("status");
    // Of the four lines, rows 1 and 3 are unmatched, row 0 is the automatic match, and row 1 is
    // the one outgoing line. Weber's booking match in row 2 falls under neither "auto" nor
    // "manual", so it shows up just in "all" and "incoming". A count of 1 also checks the singular
    // text.
    QTest::newRow("all") << 0 << 4 << "4 Transaktionen angezeigt";
    QTest::newRow("not matched") << 1 << 2 << "2 Transaktionen angezeigt";
    QTest::newRow("auto, no booking matches") << 2 << 1 << "1 Transaktion angezeigt";
    QTest::newRow("manual") << 3 << 0 << "0 Transaktionen angezeigt";
    QTest::newRow("partial") << 4 << 0 << "0 Transaktionen angezeigt";
    QTest::newRow("incoming") << 5 << 3 << "3 Transaktionen angezeigt";
    QTest::newRow("outgoing") << 6 << 1 << "1 Transaktion angezeigt";
}

void TestBankImportDialog::filters()
{
    QFETCH(int, filter);
    QFETCH(int, rows);
    Fixture f;
    BankStatementImportDialog dialog(&f.store);
    importFile(dialog, statement("statement_semicolon.csv"));
    dialog.m_filter->setCurrentIndex(filter);
    QCOMPARE(dialog.m_table->model()->rowCount(), rows);
    // QTEST compares with the "status" column of the current data row, so that column needs no
    // QFETCH.
    QTEST(dialog.m_statusLabel->text(), "status");
}

// Follows a match through its life: set by hand, refused for an outgoing line, cleared, and found
// again automatically. The steps build on each other, since row 3 must still hold its manual match
// at the end.
void TestBankImportDialog::manualMatchClearAndAutoMatch()
{
    Fixture f;
    BankStatementImportDialog dialog(&f.store);
    importFile(dialog, statement("statement_semicolon.csv"));

    // Schmidt's 89.90 goes to the 50.00 invoice for what is open on it.
    setCurrentRow(dialog.m_table, 3);
    // The row has to be current first, because that fills the list. findData() looks the invoice
    // up by id, so the test does not depend on its position.
    dialog.m_invoiceCombo->setCurrentIndex(dialog.m_invoiceCombo->findData(f.smallInvoiceId));
    TestSupport::buttonWithText(&dialog, QStringLiteral("Manuell zuordnen"))->click();
    const BankTransaction &manual = dialog.parser().transaction(3);
    QCOMPARE(manual.matchType, QStringLiteral("manual"));
    QCOMPARE(manual.matchedInvoiceId, f.smallInvoiceId);
    // The match is capped at the open amount: of 89.90 received, 50.00 goes to the invoice.
    QCOMPARE(manual.matchedAmount, 50.0);
    QCOMPARE(text(dialog.m_table->model(), 3, 5), QStringLiteral("Manuell"));
    QCOMPARE(colour(dialog.m_table->model(), 3, 5, Qt::BackgroundRole), QColor(227, 242, 253));
    // A match made by hand does count for this filter, which found no rows straight after the
    // import.
    dialog.m_filter->setCurrentIndex(3);
    QCOMPARE(dialog.m_table->model()->rowCount(), 1);
    // Back to all lines, so that table rows and transaction numbers agree again for the steps
    // below.
    dialog.m_filter->setCurrentIndex(0);

    // An outgoing line takes no invoice.
    setCurrentRow(dialog.m_table, 1);
    TestSupport::buttonWithText(&dialog, QStringLiteral("Manuell zuordnen"))->click();
    QVERIFY(!dialog.parser().transaction(1).isMatched);

    // Without a current row clearing does nothing.
    dialog.m_table->setCurrentIndex(QModelIndex());
    TestSupport::buttonWithText(&dialog, QStringLiteral("Zuordnung löschen"))->click();
    QVERIFY(dialog.parser().transaction(0).isMatched);

    setCurrentRow(dialog.m_table, 0);
    TestSupport::buttonWithText(&dialog, QStringLiteral("Zuordnung löschen"))->click();
    QVERIFY(!dialog.parser().transaction(0).isMatched);
    // Clearing also empties the detail pane, which falls back to a dash.
    QCOMPARE(dialog.m_details.at(0)->text(), QStringLiteral("-"));
    // Automatic matching finds the invoice for row 0 again but leaves the manual match on row 3 as
    // it was.
    TestSupport::buttonWithText(&dialog, QStringLiteral("Auto-Zuordnung"))->click();
    QCOMPARE(dialog.parser().transaction(0).matchType, QStringLiteral("auto"));
    QCOMPARE(dialog.parser().transaction(3).matchType, QStringLiteral("manual"));
}

// "Select all" takes row 3 alone, the one incoming line without a match: rows 0 and 2 are matched
// and row 1 is outgoing.
void TestBankImportDialog::selectionButtons()
{
    Fixture f;
    BankStatementImportDialog dialog(&f.store);
    importFile(dialog, statement("statement_semicolon.csv"));
    TestSupport::buttonWithText(&dialog, QStringLiteral("Alle auswählen"))->click();
    QCOMPARE(dialog.m_table->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(dialog.m_table->selectionModel()->selectedRows().first().row(), 3);
    TestSupport::buttonWithText(&dialog, QStringLiteral("Auswahl aufheben"))->click();
    QVERIFY(dialog.m_table->selectionModel()->selectedRows().isEmpty());
}

// Books a statement, then imports the same file again over the same store. The second dialog has
// to recognise the booked lines from the stored data, as the first one is gone by then.
void TestBankImportDialog::applyBooksOnceAndReimportShowsImported()
{
    Fixture f;
    // Has to come before the dialog is built, so that its payment method box has a bank transfer
    // to offer.
    f.store.reference().ensureDefaultPaymentMethods();
    PromptRecorder prompts;
    int transfer = 0;
    {
        BankStatementImportDialog dialog(&f.store);
        prompts.attach(&dialog);
        importFile(dialog, statement("statement_semicolon.csv"));
        dialog.m_filter->setCurrentIndex(6); // hidden rows are booked too
        // The lines are booked with the house's bank-transfer method.
        auto *method = dialog.findChild<QComboBox *>(QStringLiteral("paymentMethod"));
        // findChild() returns null when no box has that object name; stopping here avoids using
        // the null pointer below.
        QVERIFY(method);
        QCOMPARE(method->currentText(), QStringLiteral("Überweisung"));
        // Keeps the method's id beyond the block, because the dialog and its box are destroyed at
        // the end of it.
        transfer = method->currentData().toInt();
        TestSupport::buttonWithText(&dialog, QStringLiteral("Zahlungen übernehmen"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    // An invoice payment records the method by id, a booking payment by name, so the two are
    // checked differently. value(0) gives an empty payment if none was booked, which fails the
    // comparison without reading past the list.
    QCOMPARE(f.store.invoicing().invoiceById(f.invoiceId)->payments.value(0).payment_method_id, transfer);
    QCOMPARE(f.store.records().paymentsForBooking(f.bookingId).value(0).method, QStringLiteral("Überweisung"));
    QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Zahlungen übernommen")});
    // The two payments are 250.00 and 1234.00, together 1484.00; only the text around the sum is
    // compared.
    QVERIFY2(prompts.lastText().startsWith(QStringLiteral("2 Zahlungen mit einem Gesamtbetrag von ")), qPrintable(prompts.lastText()));
    QVERIFY(prompts.lastText().endsWith(QStringLiteral(" wurden erfolgreich übernommen.")));
    QVERIFY(f.store.invoicing().invoiceById(f.invoiceId)->is_paid);
    QCOMPARE(f.store.records().paymentsForBooking(f.bookingId).size(), 1);

    BankStatementImportDialog again(&f.store);
    prompts.attach(&again);
    importFile(again, statement("statement_semicolon.csv"));
    // Both matched lines now show as imported, whether they went to an invoice or to a booking;
    // the open ones are unchanged.
    QCOMPARE(column(again.m_table->model(), 5), (QStringList{"Bereits importiert", "Offen", "Bereits importiert", "Offen"}));
    setCurrentRow(again.m_table, 0);
    QCOMPARE(again.m_details.at(6)->text(), QStringLiteral("Bereits importiert"));
    // With nothing left to book, the dialog says so and still closes as accepted. The counts below
    // stay at one payment each.
    TestSupport::buttonWithText(&again, QStringLiteral("Zahlungen übernehmen"))->click();
    QCOMPARE(prompts.requests.last().title, QStringLiteral("Keine Zahlungen"));
    QCOMPARE(prompts.lastText(), QStringLiteral("Es wurden keine zugeordneten Zahlungen gefunden."));
    QCOMPARE(again.result(), int(QDialog::Accepted));
    QCOMPARE(f.store.invoicing().invoiceById(f.invoiceId)->payments.size(), 1);
    QCOMPARE(f.store.records().paymentsForBooking(f.bookingId).size(), 1);
}

// Starts from a good import, so that the failures can be shown to leave the table alone.
void TestBankImportDialog::importErrors()
{
    Fixture f;
    PromptRecorder prompts;
    QTemporaryDir dir;
    BankStatementImportDialog dialog(&f.store);
    prompts.attach(&dialog);
    importFile(dialog, statement("statement_semicolon.csv"));

    // The extension decides as well as the content.
    const QString sta = dir.filePath(QStringLiteral("auszug.STA"));
    QVERIFY(QFile::copy(statement("statement_semicolon.csv"), sta));
    importFile(dialog, sta);
    QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Import-Fehler")});
    QCOMPARE(prompts.lastText(), QStringLiteral("Keine Transaktionen im MT940-Format gefunden"));
    // The four rows of the earlier import survive the failed one.
    QCOMPARE(dialog.m_table->model()->rowCount(), 4);

    importFile(dialog, dir.filePath(QStringLiteral("fehlt.csv")));
    QCOMPARE(prompts.lastText(), QStringLiteral("Datei kann nicht geöffnet werden: %1").arg(dir.filePath("fehlt.csv")));

    // An MT940 file without the extension is known by its fields.
    const QString mt = dir.filePath(QStringLiteral("auszug.txt"));
    QVERIFY(QFile::copy(statement("statement_lf.sta"), mt));
    importFile(dialog, mt);
    // This import succeeds, and its five lines replace the four shown before.
    QCOMPARE(dialog.m_table->model()->rowCount(), 5);
}

void TestBankImportDialog::structuredStatementAndAlreadyPaid()
{
    // The Volksbank statement: Özkan pays his stay of 312.00 by name, and
    // Strauss sends 95.00 again for an invoice already paid.
    Fixture f;
    PromptRecorder prompts;
    Guest guest = Fixtures::namedGuest(QStringLiteral("Ömer"), QStringLiteral("Özkan"));
    const int guestId = f.store.guestService().addGuest(guest);
    Booking booking = Fixtures::stay(2, QDate(2024, 12, 29), 3);
    booking.guest_id = guestId;
    // Three nights at 104.00 give the 312.00 that Özkan pays.
    booking.setPricePerNight(104.0);
    const int bookingId = f.store.bookingService().addBooking(booking);
    const int paidId = f.addInvoice(QStringLiteral("RE-2024-0830"), 95.0);
    // Settles the invoice in full before the import, so the 95.00 in the statement meets nothing
    // open.
    QVERIFY(f.store.invoicing().addInvoicePayment(paidId, 95.0, QDate(2024, 12, 20)));

    BankStatementImportDialog dialog(&f.store);
    prompts.attach(&dialog);
    importFile(dialog, statement("volksbank_utf8.mt940"));
    QVERIFY(prompts.requests.isEmpty());
    const QAbstractItemModel *table = dialog.m_table->model();
    QCOMPARE(column(table, 2), (QStringList{"Özkan, Ömer", "Strauss, Björn", "Özkan, Ömer"}));
    QCOMPARE(column(table, 3), (QStringList{"Buchung 4711 Zimmer 12 Özkan Silvester", "Restzahlung RE-2024-0830 Strauß",
                                            "Rueckgabe Konto erloschen"}));
    QCOMPARE(column(table, 4), (QStringList{"NONREF//2412310000123456", "NONREF//2501020000456789",
                                            "NONREF//2501030000789012"}));
    // The already paid line still names its invoice in column 6 but counts as no new payment. The
    // third line carries Özkan's name too, yet as a returned payment it stays open.
    QCOMPARE(column(table, 5), (QStringList{"Manuell", "Bereits bezahlt", "Offen"}));
    QCOMPARE(column(table, 6), (QStringList{QStringLiteral("Buchung #%1").arg(bookingId),
                                            QStringLiteral("Rechnung RE-2024-0830"), ""}));
    QCOMPARE(colour(table, 1, 5, Qt::BackgroundRole), QColor(238, 238, 238));

    setCurrentRow(dialog.m_table, 1);
    QCOMPARE(dialog.m_details.at(2)->text(), QStringLiteral("Strauss, Björn"));
    QCOMPARE(dialog.m_details.at(5)->text(), QStringLiteral("DE89370400440532013000"));
    QCOMPARE(dialog.m_details.at(6)->text(), QStringLiteral("Bereits bezahlt → Rechnung RE-2024-0830"));

    TestSupport::buttonWithText(&dialog, QStringLiteral("Zahlungen übernehmen"))->click();
    QCOMPARE(prompts.requests.last().title, QStringLiteral("Zahlungen übernommen"));
    // Still the one payment entered above: the second 95.00 was not booked, while Özkan's stay
    // received its payment.
    QCOMPARE(f.store.invoicing().invoiceById(paidId)->payments.size(), 1);
    QCOMPARE(f.store.records().paymentsForBooking(bookingId).size(), 1);
}

void TestBankImportDialog::transferMethodNumbersAndBookingsByHand()
{
    // A hand-written statement: MUELLER STEFAN pays Müller's invoice 2/2026
    // by name; Weber's down payment fits nothing and goes to her stay by hand.
    Fixture f;
    PromptRecorder prompts;
    // Cash is marked as the default, yet the dialog has to preselect the bank transfer. The first
    // element is spelled out as a std::pair to fix the type for the shorter ones after it.
    for (const auto &[name, isDefault] : {std::pair{"Barzahlung", true}, {"EC-Karte", false}, {"Überweisung", false}}) {
        PaymentMethod method;
        method.name = QString::fromUtf8(name);
        method.is_default = isDefault;
        QVERIFY(f.store.reference().addPaymentMethod(method) > 0);
    }
    Guest guest = Fixtures::namedGuest(QStringLiteral("Stefan"), QStringLiteral("Müller"));
    const int guestId = f.store.guestService().addGuest(guest);
    Booking booking = Fixtures::stay(2, QDate(2026, 12, 18), 3);
    booking.guest_id = guestId;
    // Three nights at 105.00 make 315.00, the same as the invoice below.
    booking.setPricePerNight(105.0);
    const int muellerBooking = f.store.bookingService().addBooking(booking);
    // A cancelled stay of the same guest, two nights at 80.00. Its price must not turn it into a
    // choice in the list.
    Booking cancelled = Fixtures::stay(3, QDate(2026, 11, 2), 2, BookingStatus::Cancelled);
    cancelled.guest_id = guestId;
    cancelled.setPricePerNight(80.0);
    QVERIFY(f.store.bookingService().addBooking(cancelled) > 0);
    Invoice invoice;
    invoice.invoice_number = QStringLiteral("2/2026");
    // The invoice belongs to the stay, so invoice and booking both fit the 315.00 line; the import
    // is expected to settle on the invoice.
    invoice.booking_id = muellerBooking;
    invoice.issue_date = QDateTime(QDate(2026, 12, 18), QTime(8, 0));
    invoice.setTotalAmount(315.0);
    const int muellerInvoice = f.store.invoicing().addInvoice(invoice);

    BankStatementImportDialog dialog(&f.store);
    prompts.attach(&dialog);
    auto *method = dialog.findChild<QComboBox *>(QStringLiteral("paymentMethod"));
    QCOMPARE(method->currentText(), QStringLiteral("Überweisung"));
    importFile(dialog, statement("handwritten_mueller.sta"));
    QVERIFY(prompts.requests.isEmpty());
    const QAbstractItemModel *table = dialog.m_table->model();
    QCOMPARE(column(table, 2), (QStringList{"MUELLER STEFAN", "WEBER EVA"}));
    QCOMPARE(column(table, 5), (QStringList{"Auto", "Offen"}));
    QCOMPARE(column(table, 6), (QStringList{"Rechnung 2/2026", ""}));
    setCurrentRow(dialog.m_table, 0);
    QCOMPARE(dialog.m_details.at(6)->text(), QStringLiteral("Automatisch: 315,00 € → Rechnung 2/2026"));

    // The choices: none, the open invoices, then the bookings with money
    // open; a cancelled one is none of them.
    setCurrentRow(dialog.m_table, 1);
    QStringList choices;
    for (int i = 0; i < dialog.m_invoiceCombo->count(); ++i)
        choices << dialog.m_invoiceCombo->itemText(i);
    // Index 0 is "none", 1 to 3 are invoices, 4 and 5 are bookings. Müller's stay is offered
    // beside its own invoice, with the full 315.00 open on both.
    QCOMPARE(choices, (QStringList{"-- Keine --", "#RE-2024-001 — 250,00 € (250,00 € offen)",
                                   "#RE-2024-050 — 50,00 € (50,00 € offen)", "#2/2026 — 315,00 € (315,00 € offen)",
                                   "Buchung #" + QString::number(f.bookingId) + " — Eva Weber, 01.01.2024 – 03.01.2024 (1.234,00 € offen)",
                                   "Buchung #" + QString::number(muellerBooking)
                                       + " — Stefan Müller, 18.12.2026 – 21.12.2026 (315,00 € offen)"}));
    // Index 4 is Weber's stay in the list just checked.
    dialog.m_invoiceCombo->setCurrentIndex(4);
    TestSupport::buttonWithText(&dialog, QStringLiteral("Manuell zuordnen"))->click();
    const BankTransaction &manual = dialog.parser().transaction(1);
    QCOMPARE(manual.matchType, QStringLiteral("manual"));
    QCOMPARE(manual.matchedBookingId, f.bookingId);
    // A match points to either an invoice or a booking; the id of the other stays 0.
    QCOMPARE(manual.matchedInvoiceId, 0);
    // 100.00 is less than the 1234.00 open on the stay, so nothing is cut off, unlike the match to
    // the 50.00 invoice in manualMatchClearAndAutoMatch().
    QCOMPARE(manual.matchedAmount, 100.0);
    QCOMPARE(column(table, 6), (QStringList{"Rechnung 2/2026", QStringLiteral("Buchung #%1").arg(f.bookingId)}));
    QCOMPARE(dialog.m_details.at(6)->text(), QStringLiteral("Manuell: 100,00 € → Buchung #%1").arg(f.bookingId));

    TestSupport::buttonWithText(&dialog, QStringLiteral("Zahlungen übernehmen"))->click();
    QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Zahlungen übernommen")});
    // The box can still be read here, since accepting closes the dialog but does not destroy it.
    const int transfer = method->currentData().toInt();
    QCOMPARE(f.store.invoicing().invoiceById(muellerInvoice)->payments.value(0).payment_method_id, transfer);
    QVERIFY(f.store.invoicing().invoiceById(muellerInvoice)->is_paid);
    const QList<Payment> payments = f.store.records().paymentsForBooking(f.bookingId);
    QCOMPARE(payments.size(), 1);
    // Stored payments are in cents: 100.00 becomes 10000.
    QCOMPARE(payments.first().amount_cents, 10000);
    QCOMPARE(payments.first().method, QStringLiteral("Überweisung"));
}

// The moc include after this supplies the meta-object code that a Q_OBJECT class declared in a
// .cpp file needs to link.
QUELMONT_TEST_MAIN(TestBankImportDialog)
#include "TestBankImportDialog.moc"
