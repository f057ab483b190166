// Amounts, rates and dates in the windows in the German form: no decimal
// point next to € or %, no English day or month names, whatever the
// system locale says.

#include "support/testmain.h"
#include "textformatscan.h"

#include "app/archivedialog.h"
#include "app/bookingoverviewpanel.h"
#include "app/cashbookdialog.h"
#include "app/extrasdialog.h"
#include "booking_ui/bookingdetailwindow.h"
#include "fixtures/stays.h"
#include "masterdata_ui/guestmanagementwindow.h"
#include "masterdata_ui/pricemanagementdialog.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "receivables_ui/openinvoicesdialog.h"
#include "reports_ui/citytaxreportdialog.h"
#include "reports_ui/guestoriginreportdialog.h"
#include "reports_ui/occupancyreportdialog.h"
#include "reports_ui/paymentmethodreportdialog.h"
#include "reports_ui/revenuereportdialog.h"
#include "reports_ui/vatreportdialog.h"
#include "settings_ui/taxespage.h"
#include "ui/languagemanager.h"

#include <QLabel>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <memory>

// Checks that windows opened with German as the language show no English or point-decimal texts.
// QtTest runs initTestCase first, which fills the one DataStore and keeps the booking and guest
// ids that later rows need. Two tests then try the TextFormatScan helpers on known strings and on
// a small hand-made widget, so that an empty result from them means something. The last test goes
// through a table of factories, opens one window per row over the shared store and fails on any
// text the scan objects to.
class TestWindowTextFormats : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest treats a slot ending in _data as the source of rows for the slot of the same name,
    // not as a test of its own.
    void scanFindsTheFaults_data();
    void scanFindsTheFaults();
    void scanReadsCellsAndChoices();
    void windowsShowGermanForms_data();
    void windowsShowGermanForms();

private:
    // Shared by every row: windows receive a pointer to it, so a change made through one window
    // would still be there for the next.
    DataStore m_store;
    int m_bookingId = 0;
    int m_guestId = 0;
};

// The order follows the ids: the room needs the type's id, the booking the room's and the guest's,
// the payment and the invoice the booking's.
void TestWindowTextFormats::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
    // As at start-up on a machine whose system locale is C.
    QLocale::setDefault(QLocale::c());
    // A QSettings built without arguments finds its store through the application and organization
    // names, so both have to be set before this line.
    QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("de"));
    LanguageManager::instance()->initialize(qApp);

    // Amounts with cents and grouping, rates with and without decimals,
    // a stay in December so month and day names show.
    m_store.reference().ensureDefaultVatRates();
    VatRate reduced;
    reduced.name = QStringLiteral("Ermäßigt");
    reduced.abbreviation = QStringLiteral("E");
    // A rate with one decimal is caught only next to its sign: "1.6%" is a fault, while a bare
    // "1.6" passes because the pattern for unsigned numbers wants two decimals.
    reduced.rate = 1.6;
    m_store.reference().saveVatRate(reduced);
    RoomType type;
    type.name = QStringLiteral("Suite");
    // Large enough for a thousands separator: "1.304,50 €" passes, "1304.50 €" is a fault.
    type.setBasePrice(1304.5);
    const int typeId = m_store.reference().addRoomType(type);
    Room room;
    room.name = QStringLiteral("Zimmer 7");
    room.room_type_id = typeId;
    const int roomId = m_store.reference().addRoom(room);
    Guest guest = Fixtures::namedGuest(QStringLiteral("Jana"), QStringLiteral("Ott"));
    m_guestId = m_store.guestService().addGuest(guest);
    // December differs between the languages, so "Dec" is caught and "Dez." passes. A stay in
    // April would prove less, since "Apr." is accepted as German.
    Booking booking = Fixtures::stay(roomId, QDate(QDate::currentDate().year(), 12, 17), 3);
    booking.guest_id = m_guestId;
    booking.setPricePerNight(304.5);
    booking.vat_rate = 7.0;
    booking.child_discount_rate = 12.5;
    booking.created_at = QDateTime(QDate(QDate::currentDate().year(), 12, 1), QTime(9, 0));
    m_bookingId = m_store.bookingService().addBooking(booking);
    Payment payment;
    payment.booking_id = m_bookingId;
    payment.setAmount(89.0);
    payment.payment_date = QDateTime(QDate::currentDate(), QTime(10, 0));
    payment.method = QStringLiteral("Bar");
    m_store.records().addPayment(payment);
    Service extra;
    extra.description = QStringLiteral("Parkplatz");
    extra.setUnitPrice(7.5);
    m_store.records().addGlobalService(extra);
    Invoice invoice;
    invoice.invoice_number = QStringLiteral("R1");
    invoice.booking_id = m_bookingId;
    invoice.issue_date = QDateTime(QDate::currentDate(), QTime(9, 0));
    invoice.setTotalAmount(1913.5);
    const int invoiceId = m_store.invoicing().addInvoice(invoice);
    // Pays only part of the total, 1913.5 - 89.0 = 1824.5 remaining, so the invoice is still open.
    m_store.invoicing().addInvoicePayment(invoiceId, 89.0, QDate::currentDate());
}

void TestWindowTextFormats::scanFindsTheFaults_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("faulty");
    // Signed amounts and rates need a sign beside the number, before or after it, with or without
    // a space.
    QTest::newRow("amount with a point") << "304.50 €" << true;
    QTest::newRow("sign first") << "€ 0.00" << true;
    QTest::newRow("rate with a point") << "1.6%" << true;
    QTest::newRow("rate in a sentence") << "Auslastung: 66.7 %" << true;
    QTest::newRow("English day and month") << "Thu, 17. Dec 2026" << true;
    QTest::newRow("English long month") << "Heute Mittwoch, 16. December 2026" << true;
    // The point here groups thousands: three digits follow it, and both number patterns accept at
    // most two.
    QTest::newRow("German amount") << "1.234,50 €" << false;
    QTest::newRow("German rate") << "1,6 %" << false;
    QTest::newRow("German date") << "Do., 17. Dez. 2026" << false;
    QTest::newRow("abbreviations German shares") << "Jan., Apr., Aug., Nov." << false;
    QTest::newRow("numeric date") << "17.12.2026" << false;
    // Two decimals would normally count as a bare amount; the pattern leaves out numbers that
    // directly follow "Version " or "v".
    QTest::newRow("version") << "Version 1.20" << false;
    QTest::newRow("rates without a sign") << "7.00/19.00" << true;
    QTest::newRow("bare amount") << "Preis: 89.00" << true;
    QTest::newRow("stand-in umlaut") << "Zurueck" << true;
    QTest::newRow("stand-in sharp s") << "Strasse" << true;
    QTest::newRow("stand-in in a sentence") << "Bitte zunaechst waehlen" << true;
    QTest::newRow("real umlauts") << "Zurück zur Straße, Kapazität" << false;
    // The scan looks for particular stems such as "zurueck" or "waehl", not for the letter pairs,
    // so ordinary words containing ue or oe pass.
    QTest::newRow("words with ue and oe") << "Neue Steuer, Quelle, Dauer, Poesie" << false;
    QTest::newRow("English word") << "Archive" << true;
    QTest::newRow("German words") << "Archiv, Objekt, E-Mail, Abbrechen" << false;
}

void TestWindowTextFormats::scanFindsTheFaults()
{
    QFETCH(QString, text);
    QFETCH(bool, faulty);
    // Compares only whether a fault was found; the kind of fault is not checked, so a row may pass
    // through a different pattern than its name suggests.
    QCOMPARE(!TextFormatScan::fault(text).isEmpty(), faulty);
}

void TestWindowTextFormats::scanReadsCellsAndChoices()
{
    // Never shown, because the scan reads the widget tree whether or not it is visible.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fenster"));
    auto *table = new QTableWidget(1, 1, &window);
    table->setHorizontalHeaderLabels({QStringLiteral("Betrag (7.00%)")});
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("304.50 €")));
    auto *combo = new QComboBox(&window);
    combo->addItem(QStringLiteral("Thu, 17. Dec"));
    // The label's own text is correct and must stay out of the result, while its tool-tip is
    // faulty and must be in it.
    auto *label = new QLabel(QStringLiteral("12,50 €"), &window);
    label->setToolTip(QStringLiteral("19.00%"));
    const QStringList offending = TextFormatScan::offendingTexts(&window);
    // One each from header, cell, combo entry and tool-tip. The exact count also fails if the
    // window title or the label's text is reported.
    QCOMPARE(offending.size(), 4);
    for (const char *text : {"Betrag (7.00%)", "304.50 €", "Thu, 17. Dec", "19.00%"})
        QVERIFY2(offending.join('\n').contains(QString::fromUtf8(text)), text);
}

void TestWindowTextFormats::windowsShowGermanForms_data()
{
    using Open = std::function<QWidget *(DataStore *, int booking, int guest)>;
    // The column type must match the type QFETCH asks for. Each lambda is therefore wrapped in
    // Open, as streaming it bare would store the lambda's own type.
    QTest::addColumn<Open>("open");
    QTest::newRow("booking list") << Open([](DataStore *store, int, int) {
        auto *panel = new BookingOverviewPanel;
        // The panel is built without a store, so it gets one before the refresh that reads from
        // it.
        panel->setDataStore(store);
        panel->refreshBookingOverview();
        return panel;
    });
    QTest::newRow("booking window") << Open([](DataStore *store, int booking, int) {
        // The pointer is dereferenced at once, so the id must belong to a booking that is in the
        // store.
        return new BookingDetailWindow(store, *store->bookingService().bookingById(booking));
    });
    QTest::newRow("guest window") << Open([](DataStore *store, int, int guest) {
        auto *window = new GuestManagementWindow(store);
        window->selectGuestById(guest);
        return window;
    });
    QTest::newRow("occupancy report") << Open([](DataStore *store, int, int) { return new OccupancyReportDialog(store); });
    QTest::newRow("revenue report") << Open([](DataStore *store, int, int) { return new RevenueReportDialog(store); });
    QTest::newRow("VAT report") << Open([](DataStore *store, int, int) { return new VatReportDialog(store); });
    QTest::newRow("city tax report") << Open([](DataStore *store, int, int) { return new CityTaxReportDialog(store); });
    QTest::newRow("payment method report")
        << Open([](DataStore *store, int, int) { return new PaymentMethodReportDialog(store); });
    QTest::newRow("guest origin report")
        << Open([](DataStore *store, int, int) { return new GuestOriginReportDialog(store); });
    QTest::newRow("cash book") << Open([](DataStore *store, int, int) {
        return new CashBookDialog(store, QDir::tempPath());
    });
    QTest::newRow("archive") << Open([](DataStore *store, int, int) { return new ArchiveDialog(store, QDir::tempPath()); });
    QTest::newRow("extras") << Open([](DataStore *store, int, int) { return new ExtrasDialog(store); });
    QTest::newRow("prices") << Open([](DataStore *store, int, int) { return new PriceManagementDialog(store); });
    QTest::newRow("open invoices") << Open([](DataStore *store, int, int) { return new OpenInvoicesDialog(store); });
    QTest::newRow("taxes settings") << Open([](DataStore *store, int, int) { return new TaxesPage(store); });
}

void TestWindowTextFormats::windowsShowGermanForms()
{
    using Open = std::function<QWidget *(DataStore *, int booking, int guest)>;
    QFETCH(Open, open);
    // The factories pass no parent, so the test owns the window. It is destroyed even when a
    // failed QVERIFY returns early, and always before m_store.
    std::unique_ptr<QWidget> window(open(&m_store, m_bookingId, m_guestId));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Lets work queued while showing the window finish before its texts are read.
    QCoreApplication::processEvents();
    // Includes texts on hidden pages and leaves out empty strings, so the size below counts real
    // texts only.
    const QStringList texts = TextFormatScan::visibleTexts(window.get());
    // The data reached the window, or the scan proves nothing.
    QVERIFY2(texts.join('\n').contains(QStringLiteral(",")) || texts.size() > 20, qPrintable(texts.join('\n')));
    // Each entry names the window's class, the kind of fault and the text, which makes the failure
    // message enough to find the spot.
    const QStringList offending = TextFormatScan::offendingTexts(window.get());
    QVERIFY2(offending.isEmpty(), qPrintable(offending.join('\n')));
}

QUELMONT_TEST_MAIN(TestWindowTextFormats)
#include "TestWindowTextFormats.moc"
