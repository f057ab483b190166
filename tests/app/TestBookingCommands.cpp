// The booking commands without the main window: their entries, the
// question for a selection where none is, and the editor over the window.

#include "app/appcontext.h"
#include "app/bookingcommands.h"
#include "calendar_ui/calendarview.h"
#include "documents/invoicelinebuilder.h"
#include "fixtures/stays.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "model/referencerecords.h"
#include "support/testappdata.h"
#include "support/testmain.h"

#include "../ui/promptrecorder.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

// Members are destroyed in reverse order, so the commands go before the calendar they refer to,
// and the calendar before its parent window and the context. That order also lets the unique_ptr
// delete the calendar first; it then leaves the window's child list and is not deleted twice.
struct CommandsFixture {
    AppContext context;
    QWidget window;
    PromptRecorder prompts;
    std::unique_ptr<CalendarView> calendar;
    std::unique_ptr<BookingCommands> commands;
    int saves = 0;

    explicit CommandsFixture(bool withData = true)
    {
        // Without data the context keeps no store, which is the state stayWithoutData needs.
        if (withData)
            context.setModel(std::make_shared<DataStore>());
        prompts.attach(&window);
        calendar = std::make_unique<CalendarView>(context.model().get(), &window);
        WindowHooks hooks;
        hooks.window = &window;
        // Counts the calls and reports success, since the first call already gives 1 > 0. The hook
        // holds `this`, so the fixture has to stay where it was built.
        hooks.save = [this] { return ++saves > 0; };
        commands = std::make_unique<BookingCommands>(context, *calendar, hooks);
    }
};

} // namespace

class TestBookingCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode comes before the clearing, so that the standard paths already point to the
        // test folders by then.
        QStandardPaths::setTestModeEnabled(true);
        TestSupport::clearAppData();
    }

    void entries()
    {
        CommandsFixture f;
        using Command = BookingCommands::Command;
        // Text and shortcut are joined as "text|shortcut", so one comparison covers both; nothing
        // after the bar means the entry has no shortcut. PortableText keeps the key names the same
        // on every platform and in every language.
        QStringList texts;
        for (Command command : {Command::NewBooking, Command::List, Command::CheckIn, Command::CheckOut,
                                Command::Split, Command::Details, Command::Payment, Command::Invoice}) {
            QAction *action = f.commands->action(command);
            texts << action->text() + QLatin1Char('|') + action->shortcut().toString(QKeySequence::PortableText);
        }
        QCOMPARE(texts, (QStringList{"Neue Buchung|Ctrl+B", "Buchungsliste|", "Einchecken|Ctrl+Shift+I",
                                     "Auschecken|Ctrl+Shift+O", "Buchung teilen|", "Buchungsdetails|",
                                     "Zahlung hinzufügen|", "Rechnung erstellen|"}));
    }

    // A check-in or check-out before any data are there says so and saves
    // nothing.
    void stayWithoutData_data()
    {
        // The command travels as an int, which needs no metatype of its own, and is cast back in
        // stayWithoutData.
        QTest::addColumn<int>("command");
        QTest::newRow("check in") << int(BookingCommands::Command::CheckIn);
        QTest::newRow("check out") << int(BookingCommands::Command::CheckOut);
    }

    void stayWithoutData()
    {
        QFETCH(int, command);
        CommandsFixture f(false);
        // A disabled action ignores trigger(), so the entry has to stay enabled without data for
        // the message to appear.
        f.commands->action(BookingCommands::Command(command))->trigger();
        QCOMPARE(f.prompts.titles(), QStringList{QStringLiteral("Fehler")});
        QCOMPARE(f.prompts.lastText(), QStringLiteral("Daten nicht initialisiert."));
        QCOMPARE(f.saves, 0);
    }

    // A stay drawn over a change of season is stored at what its nights
    // cost, at the house's VAT rate, and billed night by night.
    void drawnStayKeepsItsPrice()
    {
        CommandsFixture f;
        DataStore &store = *f.context.model();
        VatRate reduced;
        reduced.name = QStringLiteral("ermäßigt");
        reduced.rate = 7.0;
        // The rate is stored first because the default is set from what saveVatRate returns, and
        // both happen before the stay is drawn, as the booking takes its rate when it is created.
        store.reference().setDefaultVatRate(store.reference().saveVatRate(reduced));
        const int room = Fixtures::seasonChangeRoom(store);
        f.commands->createFromDrawnRange(room, Fixtures::SeasonStayArrival, Fixtures::SeasonStayDeparture);

        // From midnight on the arrival day to 23:00 on the departure day, so the search does not
        // hang on the exact hours the new booking was given.
        const RecordSelection<Booking> stored = store.bookingService().bookingsInRange(
            QDateTime(Fixtures::SeasonStayArrival, QTime(0, 0)), QDateTime(Fixtures::SeasonStayDeparture, QTime(23, 0)));
        QCOMPARE(stored.size(), 1);
        const Booking &drawn = stored.first();
        // Three nights at 10500 and two at 14000 cents: 31500 + 28000 = 59500.
        QCOMPARE(drawn.stayPriceCents(), 59500);
        QCOMPARE(drawn.nightRuns(), (QList<NightRun>{{3, 10500}, {2, 14000}}));
        QCOMPARE(drawn.vat_rate, 7.0);
        const QList<InvoicePosition> lines = InvoiceLineBuilder::fromBooking(&store, drawn);
        // One invoice line for each run of equal nights, and the two totals add up to the stored
        // price of the stay.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).total_amount, 31500);
        QCOMPARE(lines.at(1).total_amount, 28000);
    }

    // A stored booking opens the editor over the window, one that is gone
    // nothing; the editor's save goes through the window.
    void editorOnAStoredBooking()
    {
        CommandsFixture f;
        Booking booking = Fixtures::stay(0, QDate(2026, 7, 1), 2);
        const int id = f.context.model()->bookingService().addBooking(booking);
        QString opened;
        QWidget *parent = nullptr;
        // The timer fires once an event loop runs, which here is the dialog's own loop inside
        // editBooking. The lambda notes what is open and rejects it, so that editBooking can
        // return. The findings go to outer variables because a failed QVERIFY in the lambda leaves
        // only the lambda.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            opened = QString::fromLatin1(dialog->metaObject()->className());
            parent = dialog->parentWidget();
            dialog->reject();
        });
        f.commands->editBooking(id);
        QCOMPARE(opened, QStringLiteral("BookingDialog"));
        QCOMPARE(parent, &f.window);

        // No timer waits to close a dialog this time, so one opened modally for the unknown id
        // would hold the test here.
        f.commands->editBooking(id + 100);
        QVERIFY(!QApplication::activeModalWidget());
        f.commands->bookingSaved();
        // Exactly one save in the whole test, so rejecting the editor did not save either.
        QCOMPARE(f.saves, 1);
    }
};

QUELMONT_TEST_MAIN(TestBookingCommands)
#include "TestBookingCommands.moc"
