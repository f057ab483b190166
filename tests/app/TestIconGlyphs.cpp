/*
 * Opens the program's windows one per data row, fills them with sample records and has GlyphCheck
 * look for symbols that no font can draw. Each row builds a fresh MainWindow, seeds its data store
 * through fill(), and then shows either that window or one opened on the same store. The ids
 * returned by fill() tell the viewers which record to open. A last test feeds the checker a glyph
 * that must fail, so that an empty problem list carries weight.
 */
#include "app/guestwindows.h"
#include "app/mainwindow.h"
#include "booking_ui/bookingdetailwindow.h"
#include "documents_ui/confirmationviewerdialog.h"
#include "documents_ui/invoiceviewerdialog.h"
#include "documents_ui/offerviewerdialog.h"
#include "masterdata_ui/guestmanagementwindow.h"
#include "masterdata_ui/pricemanagementdialog.h"
#include "masterdata_ui/objectmanagementwindow.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/documentrecords.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "receivables_ui/paymenttrackingdialog.h"
#include "support/testmain.h"
#include "ui/iconfont.h"
#include "ui/thememanager.h"

#include "../booking_ui/promptrecorder.h"
#include "../fixtures/stays.h"
#include "../ui/glyphcheck.h"
#include "support/testappdata.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <memory>

// Every icon glyph and symbol the windows show is drawn from a font that
// has it: no empty boxes on a machine without the Windows fonts.
class TestIconGlyphs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noEmptyBoxes_data();
    void noEmptyBoxes();
    void checkFindsAMissingGlyph();

private:
    // Passed through the data table as int and cast back in noEmptyBoxes(), so a new window needs
    // an enumerator, a row and a case.
    enum Window { Main, Guests, Objects, BookingDetail, InvoiceViewer, Payments, OfferViewer, ConfirmationViewer, Prices };

    struct Ids {
        int guest = 0;
        int booking = 0;
        int invoice = 0;
        int offer = 0;
        int confirmation = 0;
    };
    static Ids fill(DataStore &store);
    std::unique_ptr<PromptRecorder> prompts;
};

void TestIconGlyphs::initTestCase()
{
    // Comes before init() first clears the app data, so that paths taken from QStandardPaths
    // already point to Qt's test locations.
    QStandardPaths::setTestModeEnabled(true);
    // The program's style sheet decides the fonts widgets draw with.
    ThemeManager::instance()->applyStyleSheet();
}

void TestIconGlyphs::init()
{
    TestSupport::clearAppData();
    // Names its store explicitly, so clearing the default QSettings would not reach it.
    QSettings(QStringLiteral("QuelmontOstrel"), QStringLiteral("WindowState")).clear();
    prompts = std::make_unique<PromptRecorder>();
}

void TestIconGlyphs::cleanup()
{
    // The windows are locals of the test function and are gone by now, so the recorder outlives
    // everything it was attached to.
    prompts.reset();
}

// The order matters: each record refers to the ones before it. Guest, offer, confirmation and
// invoice ids come from return values, while those of room type, room and booking are read from
// the passed object and so must be read after the add call.
TestIconGlyphs::Ids TestIconGlyphs::fill(DataStore &store)
{
    Ids ids;
    RoomType type;
    type.name = QStringLiteral("Doppelzimmer");
    store.reference().addRoomType(type);
    Room room;
    room.name = QStringLiteral("Zimmer 1");
    room.room_type_id = type.id;
    store.reference().addRoom(room);

    Guest guest = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Muster"));
    // Counting back from today makes the birthday fall on whatever day the test runs.
    guest.birthday = QDate::currentDate().addYears(-40); // the cake in list and card
    ids.guest = store.guestService().addGuest(guest);
    GuestCommunication phone;
    phone.guest_id = ids.guest;
    phone.type = QStringLiteral("Telefon");
    phone.value = QStringLiteral("0301");
    phone.is_primary = true;
    store.guestService().addGuestCommunication(phone);

    Booking booking = Fixtures::stay(room.id, QDate(2027, 6, 10), 2);
    booking.guest_id = ids.guest;
    store.bookingService().addBooking(booking);
    ids.booking = booking.id;
    Service service;
    service.booking_id = booking.id;
    service.description = QStringLiteral("Frühstück");
    store.records().addService(service);

    Offer offer;
    offer.booking_id = booking.id;
    offer.offer_number = QStringLiteral("AN-1");
    offer.status = 1;
    ids.offer = store.documents().addOffer(offer);
    Confirmation confirmation;
    confirmation.booking_id = booking.id;
    confirmation.confirmation_number = QStringLiteral("AB-1");
    ids.confirmation = store.documents().addConfirmation(confirmation);
    Invoice invoice;
    invoice.booking_id = booking.id;
    invoice.invoice_number = QStringLiteral("RE-1");
    invoice.setTotalAmount(100.0);
    ids.invoice = store.invoicing().addInvoice(invoice);
    // Pays 40 of 100, so the invoice is neither untouched nor settled.
    store.invoicing().addInvoicePayment(ids.invoice, 40.0, QDate(2027, 6, 12));
    // Copies the first invoice to stay on the same booking, then turns the total negative. Its id
    // is not kept, as no row opens it directly.
    Invoice correction = invoice;
    correction.invoice_number = QStringLiteral("RE-2");
    correction.setTotalAmount(-25.0);
    store.invoicing().addInvoice(correction);
    Correspondence letter;
    letter.booking_id = booking.id;
    letter.type = QStringLiteral("E-Mail");
    letter.date = QDateTime(QDate(2027, 6, 1), QTime(9, 0));
    store.records().addCorrespondence(letter);
    return ids;
}

void TestIconGlyphs::noEmptyBoxes_data()
{
    QTest::addColumn<int>("window");
    QTest::newRow("main window, toolbar and docks") << int(Main);
    QTest::newRow("guest window") << int(Guests);
    QTest::newRow("Objektverwaltung") << int(Objects);
    QTest::newRow("booking detail") << int(BookingDetail);
    QTest::newRow("invoice viewer") << int(InvoiceViewer);
    QTest::newRow("payments") << int(Payments);
    QTest::newRow("offer viewer") << int(OfferViewer);
    QTest::newRow("confirmation viewer") << int(ConfirmationViewer);
    QTest::newRow("prices") << int(Prices);
}

void TestIconGlyphs::noEmptyBoxes()
{
    QFETCH(int, window);
    MainWindow main;
    prompts->attach(&main);
    DataStore &store = *main.dataStore();
    const Ids ids = fill(store);
    main.show();

    // Declared after main, so it is destroyed first, while the store its window points to still
    // exists.
    std::unique_ptr<QWidget> owned;
    QWidget *shown = nullptr;
    switch (Window(window)) {
    case Main:
        shown = &main;
        break;
    case Guests:
        // This window comes from GuestWindows and is deliberately kept out of owned, which would
        // delete it.
        shown = main.findChild<GuestWindows *>()->openGuestManagementWindow(ids.guest);
        break;
    case Objects:
        owned = std::make_unique<ObjectManagementWindow>(&store);
        break;
    case BookingDetail:
        owned = std::make_unique<BookingDetailWindow>(&store, *store.bookingService().bookingById(ids.booking));
        break;
    case InvoiceViewer:
        owned = std::make_unique<InvoiceViewerDialog>(&store, ids.invoice);
        break;
    case Payments:
        owned = std::make_unique<PaymentTrackingDialog>(&store, ids.invoice);
        break;
    case OfferViewer:
        owned = std::make_unique<OfferViewerDialog>(&store, ids.offer);
        break;
    case ConfirmationViewer:
        owned = std::make_unique<ConfirmationViewerDialog>(&store, ids.confirmation);
        break;
    case Prices: {
        auto prices = std::make_unique<PriceManagementDialog>(&store);
        // Attached ahead of the shared attach after the switch, because the click below happens
        // before that point.
        prompts->attach(prices.get());
        // The saved note carries a check mark.
        for (QPushButton *button : prices->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Speichern"))
                button->click();
        }
        owned = std::move(prices);
        break;
    }
    }
    if (owned) {
        shown = owned.get();
        prompts->attach(shown);
    }
    // Stays null if no window was opened for the row; checked before it is dereferenced.
    QVERIFY(shown);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));

    int symbols = 0;
    const QStringList problems = GlyphCheck::problems(shown, &symbols);
    // Without a single symbol the problem list would be empty too, and the row would pass without
    // testing anything.
    QVERIFY2(symbols > 0, "the window shows no symbol at all");
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// A glyph no font has is reported, so a pass above means something.
void TestIconGlyphs::checkFindsAMissingGlyph()
{
    QWidget window;
    auto *button = new QPushButton(&window);
    // The code point lies outside the 16-bit range, so QString stores it as a surrogate pair. The
    // report must still name it as one character, U+FFFFD, and count one problem.
    IconFont::setupButton(button, QString::fromUcs4(U"\U000FFFFD"), 28, 28, 11);
    window.show();
    const QStringList problems = GlyphCheck::problems(&window);
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.first().contains(QStringLiteral("U+FFFFD")), qPrintable(problems.first()));
}

QUELMONT_TEST_MAIN(TestIconGlyphs)
#include "TestIconGlyphs.moc"
