// The tool windows of the command bar (extras, archive, cash book) and the
// booking overview of the calendar page, each pressed where the user
// presses it: dialogs are played by the modal driver, message boxes and
// file questions answered by the prompt recorder.

#include "app/archivedialog.h"
#include "app/bookingoverviewpanel.h"
#include "app/cashbookdialog.h"
#include "app/extrasdialog.h"
#include "app/globalsearchdialog.h"
#include "app/helpoverlay.h"
#include "app/mainwindow.h"
#include "booking_ui/bookingdialog.h"
#include "booking_ui/roomdialog.h"
#include "calendar_ui/calendarview.h"
#include "documents_ui/invoiceviewerdialog.h"
#include "masterdata_ui/guestmanagementwindow.h"
#include "fixtures/stays.h"
#include "model/bookingitems.h"
#include "model/bookingoverview.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"
#include "ui/iconfont.h"

#include "../onboarding_ui/modaldriver.h"
#include "../ui/promptrecorder.h"
#include "menulookup.h"
#include "support/testappdata.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTest>

namespace {

// Walks all descendants of the parent and returns the first button whose caption equals the text.
// A caption of one character is an icon glyph, so such a button is matched by its tooltip instead:
// a pencil with the tooltip "Bearbeiten" is found by that word. Returns null without a match, and
// the callers click the result directly, so the text must be the exact German caption.
QPushButton *buttonIn(QWidget *parent, const QString &text)
{
    for (QPushButton *button : parent->findChildren<QPushButton *>())
        if (button->text() == text || (button->text().length() == 1 && button->toolTip() == text))
            return button;
    return nullptr;
}

// The search is limited to the toolbar named "commandBar", so a button with the same caption
// elsewhere in the window is not picked by mistake.
QPushButton *commandBarButton(MainWindow &window, const QString &text)
{
    return buttonIn(window.findChild<QToolBar *>(QStringLiteral("commandBar")), text);
}

// Answers the next text and number questions in turn; an empty text or a
// negative number cancels.
void answerText(ModalDriver &driver, const QString &text)
{
    // The text is captured by value because the lambda runs later, when an input dialog opens, and
    // by then this function has returned. For the same reason the answers are queued before the
    // click that leads to the questions.
    driver.expect("QInputDialog", [text](QWidget *widget) {
        auto *dialog = static_cast<QInputDialog *>(widget);
        if (text.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setTextValue(text);
        dialog->accept();
    });
}

// The optional list receives the dialog's title and the number it was opened with, noted before
// the answer overwrites it, for instance "Preis=12.50". QString::number ignores the locale, so the
// point stays a point under German settings. The list must outlive the dialog, as only its address
// is captured.
void answerNumber(ModalDriver &driver, double value, QStringList *seen = nullptr)
{
    driver.expect("QInputDialog", [value, seen](QWidget *widget) {
        auto *dialog = static_cast<QInputDialog *>(widget);
        if (seen)
            *seen << dialog->windowTitle() + QLatin1Char('=') + QString::number(dialog->doubleValue(), 'f', 2);
        if (value < 0) {
            dialog->reject();
            return;
        }
        dialog->setDoubleValue(value);
        dialog->accept();
    });
}

// The rectangle from visualRect is in viewport coordinates, so the mouse events go to the viewport
// and not to the table itself. The cell must be laid out and scrolled into view; a hidden column
// has no area to hit.
void doubleClickRow(QTableView *table, int row, int column)
{
    const QRect cell = table->visualRect(table->model()->index(row, column));
    // The view takes a double click on the row it was first clicked on.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

// Reads the display texts through the view's own model, row by row in the order the model gives
// them, hidden columns included. An empty model gives an empty list, so comparing against an
// expected list checks the row count as well.
QStringList columnTexts(const QTableView *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        texts << table->model()->index(row, column).data().toString();
    return texts;
}

} // namespace

// Qt Test runs the private slots as tests: initTestCase once at the start, init and cleanup around
// each test function. Each test builds its own window or store, and what they share is the two
// members below and the application's settings.
class TestMainWindowTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void extrasAddEditDelete();
    void extrasFollowChangesMadeElsewhere();
    void archiveListsAndExports();
    void cashBookTotalsAndExport();
    void archiveAndCashBookFollowChanges();
    void overviewPagesFiltersAndOpens();
    void overviewPagingStaysOnItsBooking();
    void overviewFollowsEdits();
    void overviewButtonsAndExport();
    void globalSearchOpensWhatItFinds();
    void commandBarSearchFindsFromTheFirstLetter();
    void helpTourFromTheMenuAndAtStart();
    void helpTourShadeIsPaintedOverTheWindow();
    void aboutBox();

private:
    // Made anew for each test, so that answers left in the queue and requests already recorded do
    // not carry over into the next one.
    std::unique_ptr<PromptRecorder> m_prompts;
    // Lives as long as the test object, so files written by one test are still there in the next.
    // The tests therefore use different file names.
    QTemporaryDir m_dir;
};

// Sets up what must stand before the first window is built: test paths, the names the settings are
// stored under, and the language.
void TestMainWindowTools::initTestCase()
{
    // Redirects the standard paths to test locations, so the tests do not write into the data of
    // an installed program. It has to happen before anything asks for such a path.
    QStandardPaths::setTestModeEnabled(true);
    // A QSettings built without arguments takes its location from these two names, so they must be
    // set before the first value is written below.
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
    QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
    // No tour over the window in these tests.
    QSettings().setValue(QStringLiteral("helpOverlayShown"), true);
    // The German catalogue as the program loads it: it holds the plural forms.
    QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("de"));
    // Comes after the language has been written to the settings. The tests look up buttons and
    // labels by their German texts, and countText needs both "1 Buchung gefunden" and "51
    // Buchungen gefunden".
    LanguageManager::instance()->initialize(qApp);
}

// The tests compare exact row counts and totals, so each has to start from a store without
// leftovers from the one before.
void TestMainWindowTools::init()
{
    TestSupport::clearAppData();
    // Window state is kept under an organization and application name of its own. Clearing it
    // leaves the default settings alone, where the language and the help tour flag from
    // initTestCase are stored.
    QSettings(QStringLiteral("QuelmontOstrel"), QStringLiteral("WindowState")).clear();
    m_prompts = std::make_unique<PromptRecorder>();
}

// Runs after the test function has returned, also when a check failed. The windows are locals of
// the test, so they are gone before the recorder attached to them is destroyed.
void TestMainWindowTools::cleanup()
{
    m_prompts.reset();
}

// One opening of the extras window plays through all its buttons. The click on "Extraposten"
// returns after the dialog has closed, so the whole script is queued first: the lambda drives the
// window, and the input dialogs it brings up take the queued answers in order.
void TestMainWindowTools::extrasAddEditDelete()
{
    MainWindow window;
    m_prompts->attach(&window);
    DataStore *model = window.dataStore();
    Service kept;
    kept.description = QStringLiteral("Parkplatz");
    kept.setUnitPrice(8);
    kept.price_unit = QStringLiteral("Tag");
    model->records().addGlobalService(kept);

    ModalDriver driver;
    QStringList prices;
    QStringList rows;
    driver.expect("ExtrasDialog", [&](QWidget *dialog) {
        auto *table = dialog->findChild<QTableView *>();
        const auto text = [table](int row, int column) { return table->model()->index(row, column).data().toString(); };
        // The hidden first column holds the record's id, which extrasFollowChangesMadeElsewhere
        // reads back to tell which record a row stands for.
        QVERIFY(table->isColumnHidden(0));
        QCOMPARE(columnTexts(table, 1), QStringList{"Parkplatz"});
        // Added, then edited and deleted in the same opening.
        buttonIn(dialog, QStringLiteral("Hinzufügen"))->click();
        QCOMPARE(table->model()->rowCount(), 2);
        // Name and price are the only things asked, so this also records the defaults of a new
        // item: the unit "Stück" and the category "extra".
        rows << columnTexts(table, 2).join(QLatin1Char(' ')) + QLatin1Char('/') + text(1, 3) + '/'
                    + text(1, 4);
        // Cancelling the name ends the adding without a price question. The queue shows it: right
        // after the empty text comes "Sekt" for the next click, and a price question here would
        // find the wrong answer. The click after it takes "Sekt" and then cancels the price.
        // Neither leaves a row behind.
        buttonIn(dialog, QStringLiteral("Hinzufügen"))->click(); // name cancelled
        buttonIn(dialog, QStringLiteral("Hinzufügen"))->click(); // price cancelled
        QCOMPARE(table->model()->rowCount(), 2);
        table->setCurrentIndex(table->model()->index(1, 1));
        // Editing treats the two questions apart: a cancelled name keeps the old one and the price
        // is still asked. Row 1 goes from "Frühstück" at 12,50 € to "Frühstück" at 20,00 €.
        buttonIn(dialog, QStringLiteral("Bearbeiten"))->click(); // name cancelled, price taken
        rows << text(1, 1) + QLatin1Char('=') + text(1, 2);
        // Row 0 is "Parkplatz". The first press is answered with No and must keep both row and
        // selection, since the second press acts on the same row without choosing it again.
        table->setCurrentIndex(table->model()->index(0, 2));
        buttonIn(dialog, QStringLiteral("Löschen"))->click(); // answered No
        buttonIn(dialog, QStringLiteral("Löschen"))->click(); // answered Yes
        rows << columnTexts(table, 1).join(QLatin1Char(','));
        buttonIn(dialog, QStringLiteral("Schließen"))->click();
    });
    // The answers in the order the clicks above use them up: name and price for the first item, a
    // cancelled name, a name with a cancelled price, then a cancelled name and a new price for the
    // edit.
    answerText(driver, QStringLiteral("Frühstück"));
    answerNumber(driver, 12.5, &prices);
    answerText(driver, QString());
    answerText(driver, QStringLiteral("Sekt"));
    answerNumber(driver, -1);
    answerText(driver, QString());
    answerNumber(driver, 20, &prices);
    // Taken in turn by the two deletion questions, so the order matters: swapped, the row would be
    // gone at the first press.
    m_prompts->answers = {QMessageBox::No, QMessageBox::Yes};

    commandBarButton(window, QStringLiteral("Extraposten"))->click();
    // Together these two checks say that exactly the queued dialogs came up: none beyond them, and
    // none left waiting.
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(';')));
    QCOMPARE(driver.pending(), 0);
    QCOMPARE(rows, (QStringList{"8,00 € 12,50 €/Stück/extra", "Frühstück=20,00 €", "Frühstück"}));
    // A new item starts at 0.00 and an edited one at its present price. The price question that
    // was cancelled passes no list and is therefore missing here.
    QCOMPARE(prices, (QStringList{"Preis=0.00", "Preis=12.50"}));
    QCOMPARE(m_prompts->titles(), (QStringList{"Löschen", "Löschen"}));
    // Asked over the extras window, which is how the test's answers reach it.
    QWidget *asker = m_prompts->requests.first().parent;
    QVERIFY(asker && asker->inherits("ExtrasDialog"));

    const QList<Service> services = model->records().globalServices();
    QCOMPARE(services.size(), 1);
    QCOMPARE(services.first().description, QStringLiteral("Frühstück"));
    // Prices are stored in cents while setUnitPrice and the dialog work in euros: 20 becomes 2000.
    QCOMPARE(services.first().unit_price, 2000);
    QCOMPARE(services.first().price_unit, QStringLiteral("Stück"));
    QCOMPARE(services.first().category, QStringLiteral("extra"));
    // Booking 0 marks a service of the general list that belongs to no booking.
    QCOMPARE(services.first().booking_id, 0);
}

// Here the dialog is built directly and never run, so the test can change the store while the
// table is filled and look at the signals its model sends.
void TestMainWindowTools::extrasFollowChangesMadeElsewhere()
{
    MainWindow window;
    DataStore *model = window.dataStore();
    Service parking;
    parking.description = QStringLiteral("Parkplatz");
    parking.setUnitPrice(8);
    const int parkingId = model->records().addGlobalService(parking);
    Service towel;
    towel.description = QStringLiteral("Handtuch");
    towel.setUnitPrice(2);
    const int towelId = model->records().addGlobalService(towel);

    ExtrasDialog dialog(model, &window);
    auto *table = dialog.findChild<QTableView *>();
    QVERIFY(table);
    // The current row is "Handtuch", the one below the row that gets deleted, so that its move
    // from 1 to 0 can be seen.
    table->setCurrentIndex(table->model()->index(1, 1));
    // The spies are created after the dialog has filled its table, so the first filling is not
    // counted.
    QSignalSpy resets(table->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(table->model(), &QAbstractItemModel::dataChanged);

    // As the REST API writes: through the service, not the window.
    Service repriced = *model->records().globalServiceById(parkingId);
    // Works on a copy of the record; the table must not change before updateGlobalService hands it
    // back to the store.
    repriced.setUnitPrice(9.5);
    QVERIFY(model->records().updateGlobalService(repriced));
    QCOMPARE(columnTexts(table, 2), (QStringList{"9,50 €", "2,00 €"}));
    QCOMPARE(changed.size(), 1);
    // First and last row of the signal are both 0, so just the repriced row is announced.
    // Announcing the whole table would fail here.
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), 0);

    Service sauna;
    sauna.description = QStringLiteral("Sauna");
    model->records().addGlobalService(sauna);
    // One row added at the end and one removed at the top turn "Parkplatz, Handtuch" into
    // "Handtuch, Sauna". A reset would give the same texts but lose the current row, which is why
    // the resets are counted too.
    QVERIFY(model->records().deleteGlobalService(parkingId));
    QCOMPARE(columnTexts(table, 1), (QStringList{"Handtuch", "Sauna"}));
    QCOMPARE(resets.size(), 0);
    // The chosen row went up with its record, and the buttons act on it.
    QCOMPARE(table->currentIndex().row(), 0);
    QCOMPARE(table->model()->index(table->currentIndex().row(), 0).data().toInt(), towelId);
}

// Three bookings are set up: a finished stay, a cancelled one and one that must not show up in the
// archive. The dialog is then opened twice, once for the filters, the export and the double click,
// and once for an export that fails.
void TestMainWindowTools::archiveListsAndExports()
{
    MainWindow window;
    m_prompts->attach(&window);
    DataStore *model = window.dataStore();
    const int year = QDate::currentDate().year();
    // The semicolon is the separator of the CSV file and the quotes are its quoting character, so
    // this name breaks the columns unless it is escaped on export.
    Guest guest = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Weber;\"Nord\""));
    // The stay runs over New Year and belongs to both years: it is listed under the current year
    // together with the cancelled one, and alone under the year before.
    Booking turn = Fixtures::stay(0, QDate(year - 1, 12, 28), QDate(year, 1, 2), BookingStatus::CheckedOut);
    turn.guest_id = model->guestService().addGuest(guest);
    const int turnId = model->bookingService().addBooking(turn);
    Booking cancelled = Fixtures::stay(0, QDate(year, 1, 10), 2, BookingStatus::Cancelled);
    model->bookingService().addBooking(cancelled);
    Booking open = Fixtures::stay(0, QDate(year, 1, 20), 2);
    model->bookingService().addBooking(open);

    const QString written = m_dir.filePath(QStringLiteral("archiv.CSV"));
    m_prompts->savePath = written;
    ModalDriver driver;
    QStringList seen;
    driver.expect("ArchiveDialog", [&](QWidget *dialog) {
        auto *table = dialog->findChild<QTableView *>(QStringLiteral("archiveTable"));
        const QList<QComboBox *> combos = dialog->findChildren<QComboBox *>();
        // The combo boxes are told apart by their order in the dialog: years first, then statuses.
        // The years go from the current one at index 0 back to five years earlier at index 5.
        QComboBox *years = combos.at(0);
        QComboBox *statuses = combos.at(1);
        QCOMPARE(years->count(), 6);
        QCOMPARE(years->itemText(5), QString::number(year - 5));
        seen << columnTexts(table, 4).join(',');
        QCOMPARE(table->model()->index(1, 4).data(Qt::ForegroundRole).value<QColor>(), QColor(QStringLiteral("#f44336")));
        years->setCurrentIndex(1);
        seen << columnTexts(table, 0).join(',');
        // Last year has no cancelled booking, so the list is empty. The table then shows one row
        // with a message, and that row spans all 7 columns.
        statuses->setCurrentIndex(2); // Storniert
        seen << columnTexts(table, 0).join(',');
        QCOMPARE(table->columnSpan(0, 0), 7);
        // Back to the current year and to finished stays, which leaves one row. The export writes
        // this filtered list, and row 0 is sure to be the stay over New Year for the double click.
        years->setCurrentIndex(0);
        statuses->setCurrentIndex(1); // Abgereist
        buttonIn(dialog, QStringLiteral("CSV Export"))->click();
        // The booking of a row opens in the booking editor.
        doubleClickRow(table, 0, 3);
        buttonIn(dialog, QStringLiteral("Schließen"))->click();
    });
    // This dialog opens on top of the archive, while the lambda above is still running. Rejecting
    // it returns control there, so that "Schließen" can be pressed.
    driver.expect("BookingDialog", [&](QWidget *dialog) {
        seen << QString::number(static_cast<BookingDialog *>(dialog)->workingBooking().id);
        static_cast<QDialog *>(dialog)->reject();
    });
    commandBarButton(window, QStringLiteral("Archiv"))->click();
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(';')));
    QCOMPARE(driver.pending(), 0);
    QCOMPARE(seen, (QStringList{"Ausgecheckt,Storniert", QStringLiteral("#%1").arg(turnId),
                                "Keine archivierten Buchungen für diesen Zeitraum", QString::number(turnId)}));

    // The name in capitals gets the extension all the same.
    QFile file(written + QStringLiteral(".csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Lines end in carriage return and line feed. Splitting at the line feed leaves the carriage
    // return on each line, hence the one in the expected header.
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.first(), QByteArray("Buchung;Zeitraum;Gast;Zimmer;Status;Umsatz;Rechnung\r"));
    // The field is put in quotes because of its semicolon, and each quote inside is doubled:
    // Weber;"Nord" with the first name becomes "Weber;""Nord"", Anna".
    QVERIFY(lines.at(1).contains(";\"Weber;\"\"Nord\"\", Anna\";"));
    QCOMPARE(m_prompts->titles(), QStringList{"Erfolg"});
    QCOMPARE(m_prompts->fileRequests.first().title, QStringLiteral("Archiv exportieren"));

    // A file that cannot be written is reported.
    m_prompts->requests.clear();
    // A folder where the file should go.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("belegt.csv")));
    // Given without extension: the dialog adds ".csv" and so arrives at the folder just made,
    // which cannot be opened for writing.
    m_prompts->savePath = m_dir.filePath(QStringLiteral("belegt"));
    driver.expect("ArchiveDialog", [&](QWidget *dialog) {
        buttonIn(dialog, QStringLiteral("CSV Export"))->click();
        static_cast<QDialog *>(dialog)->accept();
    });
    commandBarButton(window, QStringLiteral("Archiv"))->click();
    QCOMPARE(m_prompts->titles(), QStringList{"Fehler"});
    QVERIFY(m_prompts->lastText().startsWith(QStringLiteral("Datei konnte nicht geschrieben werden.")));
}

void TestMainWindowTools::cashBookTotalsAndExport()
{
    MainWindow window;
    m_prompts->attach(&window);
    DataStore *model = window.dataStore();
    Booking stay = Fixtures::stay(0, QDate::currentDate(), 1);
    const int bookingId = model->bookingService().addBooking(stay);
    const QDate today = QDate::currentDate();
    // The first two payments lie within today, one of them in its last second, and the third is at
    // midnight of tomorrow. The period shown ends with today as a whole day, so the third must be
    // left out: 120,00 € in and 50,00 € out leave 70,00 €.
    const QList<QPair<qint64, QDateTime>> payments = {{12000, QDateTime(today, QTime(23, 59, 59))},
                                                      {-5000, QDateTime(today, QTime(8, 0))},
                                                      {999, QDateTime(today.addDays(1), QTime(0, 0))}};
    for (const auto &[cents, when] : payments) {
        Payment payment;
        payment.booking_id = bookingId;
        payment.amount_cents = cents;
        payment.payment_date = when;
        payment.notes = QStringLiteral("Zweck");
        payment.method = QStringLiteral("Bar");
        model->records().addPayment(payment);
    }
    const QString written = m_dir.filePath(QStringLiteral("kasse"));
    m_prompts->savePath = written;
    ModalDriver driver;
    QStringList seen;
    driver.expect("CashBookDialog", [&](QWidget *dialog) {
        auto *table = dialog->findChild<QTableView *>(QStringLiteral("cashBookTable"));
        QAbstractItemModel *cells = table->model();
        QCOMPARE(cells->rowCount(), 2);
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(cells->index(1, 5).data().toString(), QStringLiteral("-50,00 €"));
        QCOMPARE(cells->index(1, 5).data(Qt::ForegroundRole).value<QColor>(), QColor(QStringLiteral("#f44336")));
        QCOMPARE(cells->index(0, 5).data(Qt::ForegroundRole).value<QColor>(), QColor(QStringLiteral("#4caf50")));
        // The three total labels are found by their object names: "success" is the income, "error"
        // the expenses and "accent" the balance.
        for (const char *name : {"success", "error", "accent"})
            seen << dialog->findChild<QLabel *>(QString::fromLatin1(name))->text();
        // The list cannot be edited; the export writes what the model holds.
        QVERIFY(!cells->setData(cells->index(0, 4), QStringLiteral("verändert")));
        buttonIn(dialog, QStringLiteral("CSV Export"))->click();
        // A start after the end lists nothing.
        dialog->findChildren<QDateEdit *>().at(0)->setDate(today.addDays(1));
        QCOMPARE(cells->rowCount(), 0);
        seen << dialog->findChild<QLabel *>(QStringLiteral("accent"))->text();
        buttonIn(dialog, QStringLiteral("Schließen"))->click();
    });
    commandBarButton(window, QStringLiteral("Kassenbuch"))->click();
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(';')));
    QCOMPARE(driver.pending(), 0);
    QCOMPARE(seen, (QStringList{QStringLiteral("Einnahmen: 120,00 €"), QStringLiteral("Ausgaben: 50,00 €"),
                                QStringLiteral("Saldo: 70,00 €"), QStringLiteral("Saldo: 0,00 €")}));
    QFile file(written + QStringLiteral(".csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QVERIFY(!data.contains("verändert"));
    QCOMPARE(data.count("Zweck"), 3); // the header and two payments
    QCOMPARE(m_prompts->titles(), QStringList{"Erfolg"});
    QCOMPARE(m_prompts->lastText(), QStringLiteral("CSV exportiert:\n%1.csv").arg(written));
}

namespace {

// The window is shown for real and made large, because the tests click at positions taken from the
// laid-out table. Returns null if the window does not come up in time, so callers check the panel
// before using it.
BookingOverviewPanel *shownPanel(MainWindow &window)
{
    window.resize(1500, 950);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return nullptr;
    return window.findChild<BookingOverviewPanel *>();
}

QTableView *overviewTable(BookingOverviewPanel *panel)
{
    return panel->findChild<QTableView *>();
}

QString cellText(const QTableView *table, int row, int column)
{
    return table->model()->index(row, column).data().toString();
}

// The label is recognized by the start of its text. If there is none, the empty result makes the
// caller's comparison fail with a readable message instead of crashing.
QString pageText(BookingOverviewPanel *panel)
{
    for (QLabel *label : panel->findChildren<QLabel *>())
        if (label->text().startsWith(QStringLiteral("Seite ")))
            return label->text();
    return QString();
}

// Matching the end of the text covers the singular as well as the plural form of the count.
QString countText(BookingOverviewPanel *panel)
{
    for (QLabel *label : panel->findChildren<QLabel *>())
        if (label->text().endsWith(QStringLiteral(" gefunden")))
            return label->text();
    return QString();
}

// So many bookings starting today, each in a room of its own name.
QList<int> addStays(DataStore *model, int count, BookingStatus status = BookingStatus::Confirmed)
{
    QList<int> ids;
    for (int i = 0; i < count; ++i) {
        // The starts are spread over twenty days and then begin again. With 50 bookings, days 0 to
        // 9 from today get three each and days 10 to 19 two each, and overviewPagesFiltersAndOpens
        // relies on these numbers. The ids are returned in the order of creation.
        Booking booking = Fixtures::stay(0, QDate::currentDate().addDays(i % 20), 1, status);
        ids << model->bookingService().addBooking(booking);
    }
    return ids;
}

} // namespace

// Both lists stay open while the bookings and payments change elsewhere:
// the row that changed is told, a row that came or went is inserted or
// removed, and the rows around keep their place without a reset.
void TestMainWindowTools::archiveAndCashBookFollowChanges()
{
    // No main window is needed here: both dialogs work on the same local store. It is declared
    // before them and so destroyed after them.
    DataStore store;
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), 1, 1);
    QList<int> ids;
    for (int i = 0; i < 3; ++i) {
        // The stays begin on the 1st, 4th and 7th of January of this year, so they fall into the
        // year the archive opens with, and their order is known. The first two are finished, the
        // third is not archived yet.
        Booking stay = Fixtures::stay(0, first.addDays(3 * i), 2,
                                      i < 2 ? BookingStatus::CheckedOut : BookingStatus::Confirmed);
        ids << store.bookingService().addBooking(stay);
    }
    QList<int> payments;
    for (qint64 cents : {1000, 2000}) {
        Payment payment;
        payment.booking_id = ids.first();
        payment.amount_cents = cents;
        payment.payment_date = QDateTime(today, QTime(9, 0));
        payment.method = QStringLiteral("Bar");
        payments << store.records().addPayment(payment);
    }

    ArchiveDialog archive(&store, m_dir.path());
    m_prompts->attach(&archive);
    CashBookDialog cashBook(&store, m_dir.path());
    m_prompts->attach(&cashBook);
    QAbstractItemModel *archived = archive.findChild<QTableView *>(QStringLiteral("archiveTable"))->model();
    QAbstractItemModel *paid = cashBook.findChild<QTableView *>(QStringLiteral("cashBookTable"))->model();
    QCOMPARE(archived->rowCount(), 2);
    QCOMPARE(paid->rowCount(), 2);
    QSignalSpy archiveResets(archived, &QAbstractItemModel::modelReset);
    QSignalSpy cashResets(paid, &QAbstractItemModel::modelReset);
    QSignalSpy archiveChanged(archived, &QAbstractItemModel::dataChanged);
    // A persistent index moves along when rows are inserted or removed, and turns invalid when its
    // own row goes. A reset would invalidate it too. That makes these two a check on how the
    // models report their changes, not just on the resulting texts.
    const QPersistentModelIndex firstStay(archived->index(0, 0));
    const QPersistentModelIndex secondPayment(paid->index(1, 0));

    // The second stay is cancelled, the third checked out.
    QVERIFY(store.bookingService().setBookingStatus(ids.at(1), BookingStatus::Cancelled));
    QCOMPARE(archived->index(1, 4).data().toString(), QStringLiteral("Storniert"));
    QCOMPARE(archiveChanged.size(), 1);
    QCOMPARE(archiveChanged.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(archiveChanged.first().at(1).toModelIndex().row(), 1);
    // With this status the third stay enters the archive and gets a row of its own behind the
    // other two.
    QVERIFY(store.bookingService().setBookingStatus(ids.at(2), BookingStatus::CheckedOut));
    QCOMPARE(columnTexts(archive.findChild<QTableView *>(), 0),
             (QStringList{QStringLiteral("#%1").arg(ids.at(0)), QStringLiteral("#%1").arg(ids.at(1)),
                          QStringLiteral("#%1").arg(ids.at(2))}));
    // Gone from the archive: the stay is open again.
    QVERIFY(store.bookingService().setBookingStatus(ids.at(0), BookingStatus::Confirmed));
    QCOMPARE(archived->rowCount(), 2);
    QVERIFY(!firstStay.isValid());

    // A payment removed and one booked, the totals with them.
    QVERIFY(store.records().deletePayment(payments.at(0)));
    Payment refund;
    refund.booking_id = ids.at(1);
    refund.amount_cents = -500;
    refund.payment_date = QDateTime(today, QTime(10, 0));
    refund.method = QStringLiteral("Bar");
    store.records().addPayment(refund);
    // One payment went and one came, so the count is the same as before. The second payment moved
    // up to row 0, and the balance is 20,00 € less the refund of 5,00 €, that is 15,00 €.
    QCOMPARE(paid->rowCount(), 2);
    QCOMPARE(secondPayment.row(), 0);
    QCOMPARE(paid->index(1, 5).data().toString(), QStringLiteral("-5,00 €"));
    QCOMPARE(cashBook.findChild<QLabel *>(QStringLiteral("accent"))->text(), QStringLiteral("Saldo: 15,00 €"));

    // Checked before the archive is emptied below, so the change to the message row is not covered
    // by the rule against resets.
    QVERIFY(archiveResets.isEmpty());
    QVERIFY(cashResets.isEmpty());
    // Everything archived is taken back: the line that says so spans the row.
    QVERIFY(store.bookingService().setBookingStatus(ids.at(1), BookingStatus::Confirmed));
    QVERIFY(store.bookingService().setBookingStatus(ids.at(2), BookingStatus::Confirmed));
    QCOMPARE(archived->index(0, 0).data().toString(), QStringLiteral("Keine archivierten Buchungen für diesen Zeitraum"));
    QCOMPARE(archive.findChild<QTableView *>()->columnSpan(0, 0), 7);
}

// With 51 bookings and 50 to a page, the second page holds a single row, which is enough to try
// paging, clamping, filters, search, sorting and the ways to open a booking on one window.
void TestMainWindowTools::overviewPagesFiltersAndOpens()
{
    MainWindow window;
    m_prompts->attach(&window);
    DataStore *model = window.dataStore();
    Guest guest = Fixtures::namedGuest(QStringLiteral("Hanna"), QStringLiteral("Kurz"));
    const int guestId = model->guestService().addGuest(guest);
    Booking hers = Fixtures::stay(0, QDate::currentDate().addDays(2), 3, BookingStatus::Tentative);
    hers.guest_id = guestId;
    const int hersId = model->bookingService().addBooking(hers);
    const QList<int> ids = addStays(model, 50);
    BookingOverviewPanel *panel = shownPanel(window);
    QVERIFY(panel);
    QTableView *table = overviewTable(panel);
    // The list may be filled after the window is shown, so this check keeps the event loop running
    // until the count is right. The checks after it can then compare at once.
    QTRY_COMPARE(countText(panel), QStringLiteral("51 Buchungen gefunden"));
    QCOMPARE(pageText(panel), QStringLiteral("Seite 1 von 2"));
    QCOMPARE(table->model()->rowCount(), 50);
    const QList<QPushButton *> buttons = panel->findChildren<QPushButton *>();
    QPushButton *prev = nullptr;
    QPushButton *next = nullptr;
    // The paging buttons carry icon glyphs as text and are recognized by them. At either end of
    // the pages the button leading further is disabled.
    for (QPushButton *button : buttons) {
        if (button->text() == IconFont::glyph(IconFont::Icon::ChevronLeft))
            prev = button;
        if (button->text() == IconFont::glyph(IconFont::Icon::ChevronRight))
            next = button;
    }
    QVERIFY(prev && next);
    QVERIFY(!prev->isEnabled());
    QVERIFY(next->isEnabled());
    next->click();
    QCOMPARE(pageText(panel), QStringLiteral("Seite 2 von 2"));
    QCOMPARE(table->model()->rowCount(), 1);
    QVERIFY(prev->isEnabled());
    QVERIFY(!next->isEnabled());
    prev->click();
    QCOMPARE(pageText(panel), QStringLiteral("Seite 1 von 2"));

    // The status filter keeps the page and clamps it.
    next->click();
    // The filter is set while page 2 is shown. One booking is left, so page 2 no longer exists and
    // the panel has to fall back to page 1 of 1.
    panel->findChildren<QComboBox *>().at(0)->setCurrentIndex(1); // Vorgemerkt
    QCOMPARE(pageText(panel), QStringLiteral("Seite 1 von 1"));
    QCOMPARE(columnTexts(table, 0), QStringList{"Vorläufig"});
    panel->findChildren<QComboBox *>().at(0)->setCurrentIndex(0);

    // The search runs on Return or the button, trimmed and in any case.
    auto *search = panel->findChild<QLineEdit *>();
    // Typing alone changes nothing. Blanks and capitals are there on purpose: the search must
    // still find the guest "Kurz".
    search->setText(QStringLiteral("  KURZ "));
    QCOMPARE(countText(panel), QStringLiteral("51 Buchungen gefunden")); // not yet
    buttonIn(panel, QStringLiteral("Suchen"))->click();
    QCOMPARE(countText(panel), QStringLiteral("1 Buchung gefunden"));
    search->clear();
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(countText(panel), QStringLiteral("51 Buchungen gefunden"));

    // The date window applies once "Filtern" is pressed, and is reset.
    QList<QDateEdit *> dates = panel->findChildren<QDateEdit *>();
    dates.at(0)->setDate(QDate::currentDate().addDays(10));
    QCOMPARE(countText(panel), QStringLiteral("51 Buchungen gefunden"));
    buttonIn(panel, QStringLiteral("Filtern"))->click();
    // A stay counts if it reaches the first day of the window. The 20 stays starting on days 10 to
    // 19 are in, and so are the three from day 9, which end on day 10: 23 in all. Hanna's stay
    // ends before that.
    QCOMPARE(countText(panel), QStringLiteral("23 Buchungen gefunden"));
    buttonIn(panel, QStringLiteral("Filter zurücksetzen"))->click();
    QCOMPARE(dates.at(0)->date(), QDate::currentDate().addMonths(-1));
    QCOMPARE(countText(panel), QStringLiteral("51 Buchungen gefunden"));

    // After sorting by "Name", a double click opens the booking shown in
    // the row clicked, whatever column.
    table->sortByColumn(8, Qt::DescendingOrder);
    QCOMPARE(cellText(table, 0, 8), QStringLiteral("Kurz, Hanna"));
    ModalDriver driver;
    // Collects the ids of the bookings the editor was opened with. The dialogs are rejected, so
    // nothing is saved and the list stays as it is for the steps that follow.
    QList<int> opened;
    const auto record = [&opened](QWidget *dialog) {
        opened << static_cast<BookingDialog *>(dialog)->workingBooking().id;
        static_cast<QDialog *>(dialog)->reject();
    };
    driver.expect("BookingDialog", record);
    doubleClickRow(table, 0, 5);
    // "Auswählen" opens the selected row; without a selection nothing.
    driver.expect("BookingDialog", record);
    // The press without a selection must not use up the queued answer. If it opened an editor, the
    // id list would not come out as the two expected entries.
    table->clearSelection();
    buttonIn(panel, QStringLiteral("Auswählen"))->click();
    table->selectRow(1);
    // The first column carries the booking's id under the user role. It is read before the press,
    // so that the test knows which booking has to open.
    const int second = table->model()->index(1, 0).data(Qt::UserRole).toInt();
    buttonIn(panel, QStringLiteral("Auswählen"))->click();
    QTRY_COMPARE(driver.pending(), 0);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(';')));
    QCOMPARE(opened, (QList<int>{hersId, second}));
    QVERIFY(ids.contains(second));

    // A click moves the calendar to the booking's start.
    QSignalSpy focused(panel, &BookingOverviewPanel::dateFocused);
    buttonIn(panel, QStringLiteral("Aktualisieren"))->click();
    const QRect cell = table->visualRect(table->model()->index(0, 4));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(focused.size(), 1);
    QCOMPARE(focused.first().first().toDate(), QDate::currentDate().addDays(2));
}

// The 120 bookings make pages of 50, 50 and 20, in the order they were added. The last page is
// therefore headed by the booking at index 100, and the test follows that one.
void TestMainWindowTools::overviewPagingStaysOnItsBooking()
{
    MainWindow window;
    m_prompts->attach(&window);
    DataStore *model = window.dataStore();
    const QList<int> ids = addStays(model, 120);
    BookingOverviewPanel *panel = shownPanel(window);
    QVERIFY(panel);
    QTableView *table = overviewTable(panel);
    QTRY_COMPARE(pageText(panel), QStringLiteral("Seite 1 von 3"));
    panel->onBookingNextPage();
    panel->onBookingNextPage();
    QCOMPARE(table->model()->rowCount(), 20);
    // Bookings before the page go while it is shown (another client, a
    // bulk action): the page follows the booking that headed it instead
    // of sliding on to others.
    for (int i = 0; i < 10; ++i)
        model->bookingService().deleteBooking(ids.at(i));
    // With ten bookings gone, the one that was at index 100 is at index 90, which lies on page 2
    // of now 110 bookings. Staying on page 3 would show the wrong rows.
    QTRY_COMPARE(pageText(panel), QStringLiteral("Seite 2 von 3"));
    QVERIFY(columnTexts(table, 2).contains(QString::number(ids.at(100))));
    // That booking gone as well, the page is clamped into what is left.
    for (int i = 10; i < 101; ++i)
        model->bookingService().deleteBooking(ids.at(i));
    QTRY_COMPARE(pageText(panel), QStringLiteral("Seite 1 von 1"));
    // Deleting the indexes 10 to 100 leaves 101 to 119, 19 bookings on one page.
    QCOMPARE(table->model()->rowCount(), 19);
    // Sorting must still be switched on after the list has been refilled this often.
    QVERIFY(table->isSortingEnabled());
}

void TestMainWindowTools::overviewFollowsEdits()
{
    MainWindow window;
    m_prompts->attach(&window);
    DataStore *model = window.dataStore();
    BookingService &bookings = model->bookingService();
    Guest guest = Fixtures::namedGuest(QStringLiteral("Hanna"), QStringLiteral("Kurz"));
    const int guestId = model->guestService().addGuest(guest);
    // Of the 60 bookings the first 50 are on the page shown. Index 55 is thus a booking off the
    // page, and index 50 is the first to move up when one leaves.
    const QList<int> ids = addStays(model, 60);
    Booking hers = *bookings.bookingById(ids.at(0));
    hers.guest_id = guestId;
    QVERIFY(bookings.updateBooking(hers));
    BookingOverviewPanel *panel = shownPanel(window);
    QVERIFY(panel);
    QTableView *table = overviewTable(panel);
    QTRY_COMPARE(countText(panel), QStringLiteral("60 Buchungen gefunden"));
    // Finds a booking's row by the id stored under the user role, as its position can change with
    // every edit. Gives -1 when the booking is not on the page shown.
    const auto rowOf = [table](int id) {
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            if (table->model()->index(row, BookingOverview::StatusName).data(Qt::UserRole).toInt() == id)
                return row;
        }
        return -1;
    };

    // A change off the page leaves the rows alone.
    QSignalSpy resets(table->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(table->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy layouts(table->model(), &QAbstractItemModel::layoutChanged);
    Booking offPage = *bookings.bookingById(ids.at(55));
    offPage.adults = 4;
    QVERIFY(bookings.updateBooking(offPage));
    // Any of the three signals would mean that the shown rows were touched for a booking that is
    // not among them.
    QCOMPARE(changed.size() + resets.size() + layouts.size(), 0);

    // Changes of shown bookings and of their guests reach the rows.
    QVERIFY(bookings.setBookingStatus(ids.at(3), BookingStatus::CheckedIn));
    Booking more = *bookings.bookingById(ids.at(4));
    more.adults = 3;
    more.children = 2;
    QVERIFY(bookings.updateBooking(more));
    guest = *model->guestService().guestById(guestId);
    guest.last_name = QStringLiteral("Lang");
    QVERIFY(model->guestService().updateGuest(guest));
    QCOMPARE(cellText(table, rowOf(ids.at(0)), BookingOverview::GuestName), QStringLiteral("Lang, Hanna"));
    const QModelIndex status = table->model()->index(rowOf(ids.at(3)), BookingOverview::StatusName);
    QCOMPARE(status.data().toString(), bookingStatusDisplayName(BookingStatus::CheckedIn));
    QCOMPARE(status.data(Qt::ForegroundRole).value<QBrush>().color(), bookingStatusColor(BookingStatus::CheckedIn));
    // The column shows adults and children together: 3 and 2 give 5.
    QCOMPARE(cellText(table, rowOf(ids.at(4)), BookingOverview::Persons), QStringLiteral("5"));
    // Without a reset: the rows changed are told, each on its own.
    QCOMPARE(resets.size(), 0);
    // Three edits give at least three signals, but an edit may send more than one. What counts is
    // the check below: a signal's first and last row are the same, so none covers a range.
    QVERIFY(changed.size() >= 3);
    for (const QList<QVariant> &signal : changed)
        QCOMPARE(signal.at(0).toModelIndex().row(), signal.at(1).toModelIndex().row());

    // Moved out of the date window, a booking leaves the list and the next
    // one moves up onto the page; moved back, it returns.
    Booking moved = *bookings.bookingById(ids.at(1));
    // A year later the stay lies outside the dates the panel shows. The page stays full at 50 rows
    // because the booking at index 50 takes the free place, and it has to leave again when the
    // moved one returns.
    moved.start_date = moved.start_date.addYears(1);
    moved.end_date = moved.end_date.addYears(1);
    QVERIFY(bookings.updateBooking(moved));
    QTRY_COMPARE(countText(panel), QStringLiteral("59 Buchungen gefunden"));
    QCOMPARE(rowOf(ids.at(1)), -1);
    QVERIFY(rowOf(ids.at(50)) >= 0);
    QCOMPARE(table->model()->rowCount(), 50);
    moved.start_date = moved.start_date.addYears(-1);
    moved.end_date = moved.end_date.addYears(-1);
    QVERIFY(bookings.updateBooking(moved));
    QTRY_COMPARE(countText(panel), QStringLiteral("60 Buchungen gefunden"));
    QVERIFY(rowOf(ids.at(1)) >= 0);
    QCOMPARE(rowOf(ids.at(50)), -1);
}

void TestMainWindowTools::overviewButtonsAndExport()
{
    MainWindow window;
    m_prompts->attach(&window);
    DataStore *model = window.dataStore();
    // A leading equals sign would make a spreadsheet read the name as a formula, and comma and
    // quotes need escaping. The export puts an apostrophe in front, doubles the quotes and
    // encloses the field: "'=Weber, ""A"", Anna".
    Guest guest = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("=Weber, \"A\""));
    Booking booking = Fixtures::stay(0, QDate::currentDate(), 2);
    booking.guest_id = model->guestService().addGuest(guest);
    model->bookingService().addBooking(booking);
    addStays(model, 19);
    BookingOverviewPanel *panel = shownPanel(window);
    QVERIFY(panel);
    QTRY_COMPARE(countText(panel), QStringLiteral("20 Buchungen gefunden"));

    // The name already ends in ".csv" and the file is read back under exactly this name, so no
    // second extension may be added.
    const QString written = m_dir.filePath(QStringLiteral("seite.csv"));
    m_prompts->savePath = written;
    buttonIn(panel, QStringLiteral("CSV Export"))->click();
    QCOMPARE(m_prompts->fileRequests.first().title, QStringLiteral("Buchungsübersicht exportieren"));
    QCOMPARE(m_prompts->fileRequests.first().proposedName, QDir::homePath() + QStringLiteral("/buchungen.csv"));
    QCOMPARE(m_prompts->titles(), QStringList{"Export"});
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    // One line for the header and one for each of the 20 bookings, each ended by carriage return
    // and line feed.
    QCOMPARE(data.count("\r\n"), 21);
    QVERIFY(data.contains("\"'=Weber, \"\"A\"\", Anna\""));

    m_prompts->requests.clear();
    // A folder of the same name again keeps the file from being opened, so the export has to
    // report an error.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("ordner.csv")));
    m_prompts->savePath = m_dir.filePath(QStringLiteral("ordner.csv"));
    buttonIn(panel, QStringLiteral("CSV Export"))->click();
    QCOMPARE(m_prompts->titles(), QStringList{"Fehler"});
    QCOMPARE(m_prompts->lastText(), QStringLiteral("Datei konnte nicht geschrieben werden."));

    // "Neue Buchung" opens the booking editor for a new booking, and
    // "Einstellungen" the settings window, through its right.
    ModalDriver driver;
    // Starts as false, so the final check also fails if the booking editor never opened.
    bool isNew = false;
    driver.expect("BookingDialog", [&](QWidget *dialog) {
        isNew = !static_cast<BookingDialog *>(dialog)->isEditMode();
        static_cast<QDialog *>(dialog)->reject();
    });
    driver.expect("SettingsWindow", [](QWidget *dialog) { static_cast<QDialog *>(dialog)->reject(); });
    buttonIn(panel, QStringLiteral("Neue Buchung"))->click();
    buttonIn(panel, QStringLiteral("Einstellungen"))->click();
    QTRY_COMPARE(driver.pending(), 0);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(';')));
    QVERIFY(isNew);
}

// The guest "Hanna" and the room "Hannover" share their first letters on purpose: "hann" gives a
// hit for the guest, the booking and the room. The invoice needs a search of its own.
void TestMainWindowTools::globalSearchOpensWhatItFinds()
{
    MainWindow window;
    m_prompts->attach(&window);
    DataStore *model = window.dataStore();
    Guest guest = Fixtures::namedGuest(QStringLiteral("Hanna"), QStringLiteral("Kurz"));
    const int guestId = model->guestService().addGuest(guest);
    Room room;
    room.name = QStringLiteral("Hannover");
    const int roomId = model->reference().addRoom(room);
    Booking booking = Fixtures::stay(roomId, QDate::currentDate(), 2);
    booking.guest_id = guestId;
    const int bookingId = model->bookingService().addBooking(booking);
    Invoice invoice;
    invoice.booking_id = bookingId;
    invoice.invoice_number = QStringLiteral("RE-9");
    model->invoicing().addInvoice(invoice);

    // Each tab's hit opens its record: the guest window on the guest, the
    // booking editor, the room dialog (modal, in front of the search) and
    // the invoice viewer.
    ModalDriver driver;
    QStringList opened;
    // Just the booking editor and the room dialog are queued, in the order of their tabs. The
    // guest window and the invoice viewer are not modal and are looked up in the window after the
    // loop.
    driver.expect("BookingDialog", [&](QWidget *dialog) {
        opened << QStringLiteral("booking %1").arg(static_cast<BookingDialog *>(dialog)->workingBooking().id);
        static_cast<QDialog *>(dialog)->reject();
    });
    driver.expect("RoomDialog", [&](QWidget *dialog) {
        bool shown = false;
        // The room dialog is identified by its content: one of its fields has to hold the name of
        // the room found. The flag is written out as a number, so "room 1" stands for a match.
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
            shown = shown || edit->text() == QLatin1String("Hannover");
        opened << QStringLiteral("room %1").arg(shown);
        static_cast<QDialog *>(dialog)->reject();
    });
    for (int tab = 0; tab < 4; ++tab) {
        QAction *entry = menuEntry(window, QStringLiteral("Bearbeiten"), QStringLiteral("Suchen..."));
        QVERIFY(entry);
        entry->trigger();
        GlobalSearchDialog *dialog = nullptr;
        // A closed search can still be a child of the window until it is deleted, so only a
        // visible one is taken.
        for (GlobalSearchDialog *open : window.findChildren<GlobalSearchDialog *>())
            if (open->isVisible())
                dialog = open;
        QVERIFY(dialog);
        QVERIFY(!dialog->isModal());
        // Searched in small letters although the invoice is "RE-9": case must not matter.
        dialog->findChild<QLineEdit *>()->setText(tab == 3 ? QStringLiteral("re-9") : QStringLiteral("hann"));
        // Called directly, so the test does not have to wait for the pause after typing.
        dialog->performSearch();
        dialog->findChild<QTabWidget *>()->setCurrentIndex(tab);
        // The pointer turns null when the dialog is destroyed. Waiting for that ensures the next
        // round starts with a fresh search and does not pick up the old one.
        QPointer<GlobalSearchDialog> guard(dialog);
        doubleClickRow(dialog->table(tab), 0, 1);
        QTRY_VERIFY(!guard); // deleted once closed
    }
    QTRY_COMPARE(driver.pending(), 0);
    QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(';')));
    QCOMPARE(opened, (QStringList{QStringLiteral("booking %1").arg(bookingId), "room 1"}));
    auto *guests = window.findChild<GuestManagementWindow *>();
    QVERIFY(guests);
    QCOMPARE(guests->currentGuest(), guestId);
    guests->close();
    InvoiceViewerDialog *viewer = window.findChild<InvoiceViewerDialog *>();
    QVERIFY(viewer && viewer->isVisible());
    viewer->close();

    // A new model closes an open search.
    menuEntry(window, QStringLiteral("Bearbeiten"), QStringLiteral("Suchen..."))->trigger();
    QPointer<GlobalSearchDialog> open = window.findChild<GlobalSearchDialog *>();
    QVERIFY(open);
    // The open search belongs to the store that is being replaced, so it must be gone afterwards
    // and not show hits from a model that no longer applies.
    window.replaceDataStore(std::make_unique<DataStore>());
    QTRY_VERIFY(!open);
}

void TestMainWindowTools::commandBarSearchFindsFromTheFirstLetter()
{
    MainWindow window;
    m_prompts->attach(&window);
    Guest guest;
    guest.first_name = QStringLiteral("Hanna");
    guest.last_name = QStringLiteral("Berg");
    window.dataStore()->guestService().addGuest(guest);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The field is recognized by its placeholder. It is looked up while no search is open, because
    // search dialogs are children of the window and their own input fields would be found as well.
    QLineEdit *field = nullptr;
    for (QLineEdit *edit : window.findChildren<QLineEdit *>())
        if (edit->placeholderText() == QStringLiteral("Suchen..."))
            field = edit;
    QVERIFY(field);
    const auto openSearches = [&window] {
        QList<GlobalSearchDialog *> open;
        for (GlobalSearchDialog *dialog : window.findChildren<GlobalSearchDialog *>())
            if (dialog->isVisible())
                open << dialog;
        return open;
    };

    // Blanks alone search nothing and open nothing.
    QTest::keyClicks(field, QStringLiteral(" "));
    // Waits a little longer than the search's own pause, so a search started by the blank would
    // have shown itself by now.
    QTest::qWait(GlobalSearchDialog::DebounceMs + 50);
    QVERIFY(openSearches().isEmpty());
    field->clear();

    // The first letter opens the search with it; the hits follow the pause.
    QTest::keyClicks(field, QStringLiteral("h"));
    // The dialog has to be there as soon as the key is handled, so this check does not wait. The
    // tab still reads "Gäste" without a number, and the count appears once the pause is over.
    QCOMPARE(openSearches().size(), 1);
    GlobalSearchDialog *dialog = openSearches().first();
    auto *tabs = dialog->findChild<QTabWidget *>();
    QCOMPARE(dialog->findChild<QLineEdit *>()->text(), QStringLiteral("h"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Gäste"));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->tabText(0), QStringLiteral("Gäste (1)"), 2000);
    QCOMPARE(dialog->table(0)->model()->rowCount(), 1);

    // Further letters go to the same dialog.
    QTest::keyClicks(field, QStringLiteral("anx"));
    QVERIFY(openSearches() == QList<GlobalSearchDialog *>{dialog});
    QCOMPARE(dialog->findChild<QLineEdit *>()->text(), QStringLiteral("hanx"));
    QTRY_COMPARE_WITH_TIMEOUT(tabs->tabText(0), QStringLiteral("Gäste (0)"), 2000);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTRY_COMPARE_WITH_TIMEOUT(tabs->tabText(0), QStringLiteral("Gäste (1)"), 2000);

    // Once closed, the next letter opens a fresh one.
    QPointer<GlobalSearchDialog> guard(dialog);
    dialog->close();
    QTRY_VERIFY(!guard);
    // Emptying the field must not open a search: the count after the next letter is still one.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("b"));
    QCOMPARE(openSearches().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(openSearches().first()->findChild<QTabWidget *>()->tabText(0),
                              QStringLiteral("Gäste (1)"), 2000);
}

// Two windows in blocks of their own play the two cases: a user who has already ended the tour and
// one who never did. The first relies on the flag set in initTestCase, and the second removes it.
void TestMainWindowTools::helpTourFromTheMenuAndAtStart()
{
    // An overlay that was closed may remain as a hidden child of the window, so the tours are
    // counted by visibility and not by existence.
    const auto visibleTours = [](MainWindow &window) {
        QList<HelpOverlay *> tours;
        for (HelpOverlay *tour : window.findChildren<HelpOverlay *>())
            if (tour->isVisible())
                tours << tour;
        return tours;
    };
    {
        MainWindow window;
        m_prompts->attach(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The tour was ended before: the start shows none, the menu does.
        window.scheduleRefreshAllViews();
        // The refresh is only scheduled, so the event loop has to run for a moment before the
        // absence of a tour says anything.
        QTest::qWait(50);
        QVERIFY(visibleTours(window).isEmpty());
        QAction *entry = menuEntry(window, QStringLiteral("Hilfe"), QStringLiteral("Hilfe-Overlay anzeigen"));
        entry->trigger();
        QCOMPARE(visibleTours(window).size(), 1);
        HelpOverlay *tour = visibleTours(window).first();
        QCOMPARE(tour->stepCount(), 8);
        QCOMPARE(tour->findChild<QLabel *>(QStringLiteral("helpOverlayTitle"))->text(),
                 QStringLiteral("<b>Auswahl-Modus</b> (1/8)"));
        // Seven clicks lead from the first of the eight steps to the last.
        for (int step = 0; step < 7; ++step)
            tour->findChild<QPushButton *>(QStringLiteral("helpOverlayNext"))->click();
        QCOMPARE(tour->findChild<QLabel *>(QStringLiteral("helpOverlayTitle"))->text(),
                 QStringLiteral("<b>Navigation</b> (8/8)"));
        tour->findChild<QPushButton *>(QStringLiteral("helpOverlayClose"))->click();
        QVERIFY(visibleTours(window).isEmpty());
        // F1 starts it as well.
        QCOMPARE(entry->shortcut(), QKeySequence(Qt::Key_F1));
        QTest::keyClick(&window, Qt::Key_F1);
        QTRY_COMPARE(visibleTours(window).size(), 1);
    }
    // Never ended: the window's first refresh starts it by itself.
    QSettings().remove(QStringLiteral("helpOverlayShown"));
    {
        MainWindow window;
        m_prompts->attach(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.scheduleRefreshAllViews();
        QTRY_COMPARE(visibleTours(window).size(), 1);
        // A further refresh while it runs does not stack a second one.
        window.scheduleRefreshAllViews();
        QTest::qWait(50);
        QCOMPARE(visibleTours(window).size(), 1);
        for (QPushButton *button : visibleTours(window).first()->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Überspringen"))
                button->click();
        // Skipping counts as ending the tour. It also puts the flag back that was removed above,
        // so no tour comes up over the windows of the tests that follow.
        QCOMPARE(QSettings().value(QStringLiteral("helpOverlayShown")).toBool(), true);
    }
}

// Compares pixels of the window with and without the tour to see that the shade is really blended
// over the content, then works the tour with mouse clicks and a changed window size.
void TestMainWindowTools::helpTourShadeIsPaintedOverTheWindow()
{
    MainWindow window;
    m_prompts->attach(&window);
    window.resize(1200, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    QPushButton *select = nullptr;
    for (QPushButton *button : window.findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Auswählen") && button->isVisible())
            select = button;
    // This button is the one the first step of the tour puts its frame around, which makes it the
    // reference for the lighter part of the shade.
    QVERIFY(select);

    menuEntry(window, QStringLiteral("Hilfe"), QStringLiteral("Hilfe-Overlay anzeigen"))->trigger();
    auto *tour = window.findChild<HelpOverlay *>();
    QVERIFY(tour && tour->isVisible());
    // Drawn by a child of the window, not by a translucent window of its
    // own that a desktop without compositor would show black.
    QVERIFY(!tour->isWindow());
    QCOMPARE(tour->geometry(), window.rect());
    const QImage after = window.grab().toImage();
    // The same window a moment later without the tour, to compare with.
    tour->hide();
    const QImage before = window.grab().toImage();
    tour->show();

    // Shade alpha 160: each pass keeps 95/255 of what lies beneath.
    const auto shaded = [](QRgb beneath, int passes) {
        double keep = 1.0;
        for (int i = 0; i < passes; ++i)
            keep *= 95.0 / 255.0;
        return qRgb(int(qRed(beneath) * keep + 0.5), int(qGreen(beneath) * keep + 0.5),
                    int(qBlue(beneath) * keep + 0.5));
    };
    // Each pass rounds to whole numbers when it is painted, so a difference of up to 3 per channel
    // is accepted.
    const auto near = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) <= 3 && qAbs(qGreen(a) - qGreen(b)) <= 3 && qAbs(qBlue(a) - qBlue(b)) <= 3;
    };
    const qreal dpr = before.devicePixelRatio();
    // The grabbed image is measured in device pixels while the points are in window coordinates.
    // At a ratio of 2 the point 100, 50 is read at 200, 100.
    const auto pixel = [dpr](const QImage &image, QPoint p) { return image.pixel(int(p.x() * dpr), int(p.y() * dpr)); };
    // The framed button shows through under one pass; the window elsewhere
    // under two, a blend that is not black.
    const QPoint inFrame = select->mapTo(&window, QPoint(3, select->height() / 2));
    // Near the lower right corner, and the next check makes sure that the tour's card does not
    // cover it.
    const QPoint outside(window.width() - 120, window.height() - 60);
    QVERIFY(!tour->card()->geometry().contains(outside));
    for (const auto &[point, passes] : {std::pair{inFrame, 1}, std::pair{outside, 2}}) {
        const QRgb under = pixel(before, point);
        const QRgb seen = pixel(after, point);
        // The background must be bright enough to judge the blend. A gray value of 41 is still
        // about 6 after two passes, just above the limit of 5 below; with a darker one the shade
        // could not be told from black.
        QVERIFY2(qGray(under) > 40 && under != seen,
                 qPrintable(QStringLiteral("%1 passes over %2").arg(passes).arg(under, 0, 16)));
        QVERIFY2(near(seen, shaded(under, passes)),
                 qPrintable(QStringLiteral("%1 passes: %2 for %3").arg(passes).arg(seen, 0, 16).arg(under, 0, 16)));
        QVERIFY(qGray(seen) > 5); // a blend, not black
    }

    // The card's buttons take real clicks.
    auto *title = tour->findChild<QLabel *>(QStringLiteral("helpOverlayTitle"));
    // Sent as a mouse event instead of a call to click, so it goes through the button's own mouse
    // handling.
    QTest::mouseClick(tour->findChild<QPushButton *>(QStringLiteral("helpOverlayNext")), Qt::LeftButton);
    QCOMPARE(tour->currentStep(), 1);
    QVERIFY(title->text().endsWith(QStringLiteral("(2/8)")));
    QPushButton *back = nullptr;
    QPushButton *skip = nullptr;
    for (QPushButton *button : tour->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("← Zurück"))
            back = button;
        if (button->text() == QStringLiteral("Überspringen"))
            skip = button;
    }
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(tour->currentStep(), 0);
    // A larger window stays covered.
    window.resize(1260, 710);
    // The overlay is a child widget and must be resized along with the window, which may take a
    // turn of the event loop.
    QTRY_COMPARE(tour->geometry(), window.rect());
    // Removed first, so that the value found at the end can only come from the skip button.
    QSettings().remove(QStringLiteral("helpOverlayShown"));
    QTest::mouseClick(skip, Qt::LeftButton);
    QVERIFY(!tour->isVisible());
    QCOMPARE(QSettings().value(QStringLiteral("helpOverlayShown")).toBool(), true);
}

void TestMainWindowTools::aboutBox()
{
    MainWindow window;
    m_prompts->attach(&window);
    ModalDriver driver;
    // Queued before the menu entry is triggered, because the box is modal and the trigger does not
    // return until it is answered.
    driver.expectBox(QMessageBox::Ok);
    menuEntry(window, QStringLiteral("Hilfe"), QStringLiteral("Über"))->trigger();
    QCOMPARE(driver.pending(), 0);
    QCOMPARE(driver.boxes.size(), 1);
    // The recorded text of a box is its title, a colon and its message, so this one check covers
    // the window title as well as the first lines.
    QVERIFY(driver.boxes.first().startsWith(QStringLiteral("Über Quelmont Ostrel: Quelmont - Belegungsplanung\n\n"
                                                            "Version 1.0")));
    QVERIFY(driver.boxes.first().endsWith(QStringLiteral("- Cloud-Sicherung")));
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// meta-object code has to be included below it.
QUELMONT_TEST_MAIN(TestMainWindowTools)
#include "TestMainWindowTools.moc"
