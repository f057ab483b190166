/*
 * Drives the iCal import dialog through its widgets, from choosing a file to the bookings in the
 * store. Each test builds its own Fixture, whose load() writes events to a temporary file and
 * clicks the browse button; the test then reads the preview table and status line, or presses
 * import and compares the recorded prompts, the dialog result and the store. The expected texts
 * are German, so initTestCase sets the language before the first dialog exists. The prompt
 * recorder is the state the test functions share, and it is renewed around each of them.
 */
#include "exchange_ui/icalimportdialog.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"

#include "../booking_ui/promptrecorder.h"
#include "../exchange/portalhouse.h"

#include "fixtures/idcounter.h"
#include "fixtures/stays.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Positions in the preview table, in the order of the headers that startsEmpty compares. A column
// moved in the dialog has to move here too.
enum Column { DateColumn, NameColumn, StatusColumn, SourceColumn, RoomColumn, DuplicateColumn };

// The portal house with one booking that an earlier import made.
struct House : PortalHouse {
    House()
    {
        Booking earlier = Fixtures::stay(seeblick, QDate(2024, 1, 5), 2);
        earlier.notes = QStringLiteral("Imported from Airbnb\nUID: old@airbnb.com");
        store.bookingService().addBooking(earlier);
    }
};

// A dialog on the house with its widgets, and a file the browse button
// "chooses".
struct Fixture {
    // Declared before the dialog because the dialog gets a pointer to this store. Members are
    // destroyed in reverse order, so the store outlives the dialog.
    House house;
    QTemporaryDir dir;
    QString chosen;
    ICalImportDialog dialog{&house.store};

    Fixture()
    {
        // Takes the place of the file dialog. It reads chosen at the moment of the click, so a
        // test can change the answer between clicks; an empty string counts as cancelled. The
        // lambda holds this, so a Fixture must stay where it was built.
        dialog.setFileAsker([this](QWidget *, const QString &title, const QString &filter) {
            asked << title + QStringLiteral(" | ") + filter;
            return chosen;
        });
    }

    // Looks a widget up by object name and type. The result is null when either does not match,
    // and the helpers below use it unchecked, so a renamed widget crashes the test instead of
    // failing it.
    template<typename T> T *child(const char *name) { return dialog.findChild<T *>(QLatin1String(name)); }
    QTableWidget *table() { return child<QTableWidget>("previewTable"); }
    QPushButton *importButton() { return child<QPushButton>("importButton"); }
    QString status() { return child<QLabel>("statusLabel")->text(); }
    QString roomShown(int row) { return table()->item(row, RoomColumn)->text(); }

    // Clicks into the row's room cell and picks the room in its combo box.
    void chooseRoom(int row, int roomId)
    {
        // The click needs the cell's place on screen, so the dialog must be shown before this is
        // called. The click opens the combo box as the cell's editor, and it is found under the
        // viewport.
        const QRect cell = table()->visualRect(table()->model()->index(row, RoomColumn));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cell.center());
        auto *editor = table()->viewport()->findChild<QComboBox *>(QStringLiteral("roomChoiceEditor"));
        // A failed check leaves only this helper, not the test that called it. The caller
        // therefore compares roomShown() afterwards.
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->count(), 3); // "(unbekannt)" and the active rooms
        // Picks by the room id stored with the entry, so the order of the rooms does not matter.
        editor->setCurrentIndex(editor->findData(roomId));
    }

    // Writes the events into a file and loads it through the browse button.
    void load(const QStringList &bodies, const QString &name = QStringLiteral("in.ics"))
    {
        // Each body comes without a final line break, since the CR LF before END:VEVENT is added
        // here. The file is closed before the click so that the dialog reads the complete text.
        QString text = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n");
        for (const QString &body : bodies)
            text += QStringLiteral("BEGIN:VEVENT\r\n") + body + QStringLiteral("\r\nEND:VEVENT\r\n");
        text += QStringLiteral("END:VCALENDAR\r\n");
        chosen = dir.filePath(name);
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();
        child<QPushButton>("browseButton")->click();
    }

    QStringList asked;
};

// The inside of one VEVENT: "a", "Gast" and "20240610" give UID:a, SUMMARY:Gast and
// DTSTART;VALUE=DATE:20240610 on three lines. An empty uid leaves its line out, and more is
// appended as it is, with CR LF between its own lines. Nothing is escaped here, so a test that
// wants an escaped comma writes the backslash itself.
QString vevent(const QString &uid, const QString &summary, const QString &start, const QString &more = QString())
{
    QString body = QStringLiteral("SUMMARY:%1\r\nDTSTART;VALUE=DATE:%2").arg(summary, start);
    if (!uid.isEmpty())
        body = QStringLiteral("UID:%1\r\n").arg(uid) + body;
    return more.isEmpty() ? body : body + QStringLiteral("\r\n") + more;
}

} // namespace

class TestICalImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The German catalogue as the program loads it: it holds the plural forms.
        QStandardPaths::setTestModeEnabled(true);
        QSettings().setValue(QStringLiteral("ui/language"), QStringLiteral("de"));
        LanguageManager::instance()->initialize(qApp);
    }
    // Qt Test calls init before and cleanup after each test function, and again for each data row.
    // The titles compared in a test therefore come from that one run.
    void init();
    void cleanup();
    void startsEmpty();
    void previewShowsEveryEvent();
    void browseCancelledAndParseErrors();
    void onlyDuplicatesCannotBeImported();
    void importBooksTheChosenEvents_data();
    void importBooksTheChosenEvents();
    void importWithoutBookingIsNotRepeated();
    void partialImportReportsTheFailures();
    void eventsThatCannotBeBookedAreReported();
    void cancelRejects();

private:
    std::unique_ptr<PromptRecorder> prompts;
};

void TestICalImportDialog::init()
{
    prompts = std::make_unique<PromptRecorder>();
}

void TestICalImportDialog::cleanup()
{
    // Runs after the test function has returned, so its dialog is already gone when the recorder
    // is deleted.
    prompts.reset();
}

void TestICalImportDialog::startsEmpty()
{
    Fixture f;
    prompts->attach(&f.dialog);
    QCOMPARE(f.dialog.windowTitle(), QStringLiteral("iCal-Import"));
    QCOMPARE(f.dialog.size(), QSize(800, 500));
    auto *path = f.child<QLineEdit>("pathEdit");
    QVERIFY(path->isReadOnly());
    QCOMPARE(path->placeholderText(), QStringLiteral(".ics-Datei auswählen..."));
    QVERIFY(f.child<QCheckBox>("skipDuplicatesCheck")->isChecked());
    QCOMPARE(f.child<QCheckBox>("skipDuplicatesCheck")->text(), QStringLiteral("Dubletten überspringen"));
    auto *rooms = f.child<QComboBox>("defaultRoomCombo");
    QStringList offered;
    for (int i = 0; i < rooms->count(); ++i)
        offered << rooms->itemText(i);
    // The room out of service is not offered.
    QCOMPARE(offered, QStringList({QStringLiteral("(Erstes verfügbares)"), QStringLiteral("Seeblick"),
                                   QStringLiteral("Garten")}));
    // Entry 0 stands for the first available room, so Seeblick is 1 and Garten is 2.
    QCOMPARE(rooms->itemData(2).toInt(), f.house.garten);
    QStringList headers;
    for (int c = 0; c < f.table()->columnCount(); ++c)
        headers << f.table()->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, QStringList({QStringLiteral("Datum"), QStringLiteral("Name"), QStringLiteral("Status"),
                                   QStringLiteral("Quelle"), QStringLiteral("Zimmer"), QStringLiteral("Dublette")}));
    QCOMPARE(f.status(), QStringLiteral("Keine Datei geladen."));
    QVERIFY(!f.importButton()->isEnabled());
}

void TestICalImportDialog::previewShowsEveryEvent()
{
    Fixture f;
    prompts->attach(&f.dialog);
    // The first event has an escaped comma, an end and a status in lower case; the second repeats
    // the UID of the house's booking; the third has neither end nor status and starts with the
    // name of the closed room.
    f.load({vevent(QStringLiteral("a@airbnb.com"), QStringLiteral("Berg\\, Anna"), QStringLiteral("20240610"),
                   QStringLiteral("DTEND;VALUE=DATE:20240613\r\nSTATUS:cancelled")),
            vevent(QStringLiteral("old@airbnb.com"), QStringLiteral("Reserved"), QStringLiteral("20240701")),
            vevent(QStringLiteral("t1"), QStringLiteral("Turm Gast"), QStringLiteral("20240801"),
                   QStringLiteral("DESCRIPTION:via booking.com"))});
    QCOMPARE(f.asked, QStringList{QStringLiteral("iCal-Datei öffnen | iCal-Dateien (*.ics);;Alle Dateien (*)")});
    QCOMPARE(f.child<QLineEdit>("pathEdit")->text(), f.chosen);
    QTableWidget *table = f.table();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(0, DateColumn)->text(), QStringLiteral("10.06.2024 – 13.06.2024"));
    QCOMPARE(table->item(0, NameColumn)->text(), QStringLiteral("Berg, Anna"));
    QCOMPARE(table->item(0, StatusColumn)->text(), QStringLiteral("Storniert"));
    // This event has no STATUS line and is shown as confirmed.
    QCOMPARE(table->item(1, StatusColumn)->text(), QStringLiteral("Bestätigt"));
    QCOMPARE(table->item(0, SourceColumn)->text(), QStringLiteral("Airbnb"));
    // The UID "t1" names no portal, so the source can only come from the description.
    QCOMPARE(table->item(2, SourceColumn)->text(), QStringLiteral("Booking.com"));
    // The event names no room, so it gets the first one available.
    QCOMPARE(f.roomShown(0), QStringLiteral("Seeblick"));
    // The detected room is out of service: not offered, so unknown.
    QCOMPARE(f.roomShown(2), QStringLiteral("(unbekannt)"));

    QCOMPARE(table->item(0, DuplicateColumn)->text(), QStringLiteral("Nein"));
    QVERIFY(table->item(0, DuplicateColumn)->toolTip().isEmpty());
    QTableWidgetItem *duplicate = table->item(1, DuplicateColumn);
    QCOMPARE(duplicate->text(), QStringLiteral("Ja"));
    QCOMPARE(duplicate->foreground().color(), QColor(QStringLiteral("#d13438")));
    QCOMPARE(duplicate->toolTip(),
             QStringLiteral("Buchung mit gleicher UID oder Zeitraum bereits vorhanden.\nUID: old@airbnb.com"));
    QVERIFY(!(table->item(0, NameColumn)->flags() & Qt::ItemIsEditable));
    // Duplicates are skipped by default, so 3 events less 1 duplicate leave 2.
    QCOMPARE(f.status(), QStringLiteral("3 Events gefunden · 1 Dublette · 2 importierbar"));
    QVERIFY(f.importButton()->isEnabled());
}

void TestICalImportDialog::browseCancelledAndParseErrors()
{
    Fixture f;
    prompts->attach(&f.dialog);
    f.load({vevent(QStringLiteral("a"), QStringLiteral("Gast"), QStringLiteral("20240610"))});
    QCOMPARE(f.table()->rowCount(), 1);
    const QString loaded = f.chosen;

    f.chosen.clear(); // the file dialog is cancelled
    f.child<QPushButton>("browseButton")->click();
    QCOMPARE(f.table()->rowCount(), 1);
    QCOMPARE(f.child<QLineEdit>("pathEdit")->text(), loaded);
    QVERIFY(f.importButton()->isEnabled());

    // Without DTSTART the only event drops out and nothing is left to preview. The rows of the
    // file loaded before must go as well, or they could still be imported under the new path.
    f.load({QStringLiteral("SUMMARY:ohne Beginn")}, QStringLiteral("empty.ics"));
    // The event left out is named beside the error.
    QCOMPARE(f.status(), QStringLiteral("Fehler beim Parsen: Keine VEVENT-Einträge in der Datei gefunden.\n"
                                        "1 Event nicht importierbar:\nohne Beginn: Anreise fehlt oder ist nicht lesbar"));
    QCOMPARE(f.table()->rowCount(), 0);
    QVERIFY(!f.importButton()->isEnabled());
}

void TestICalImportDialog::onlyDuplicatesCannotBeImported()
{
    Fixture f;
    prompts->attach(&f.dialog);
    // A file of nothing but duplicates stays blocked even with the box unchecked, although an
    // unchecked box does let a duplicate through beside new events, as importBooksTheChosenEvents
    // shows.
    for (bool skip : {true, false}) {
        f.child<QCheckBox>("skipDuplicatesCheck")->setChecked(skip);
        f.load({vevent(QStringLiteral("old@airbnb.com"), QStringLiteral("Reserved"), QStringLiteral("20240701"))});
        QCOMPARE(f.status(), QStringLiteral("1 Event gefunden · 1 Dublette · 0 importierbar"));
        QVERIFY(!f.importButton()->isEnabled());
    }
}

void TestICalImportDialog::importBooksTheChosenEvents_data()
{
    QTest::addColumn<bool>("skip");
    // Three events are loaded and one of them is a duplicate, so 2 or 3 bookings follow.
    QTest::addColumn<int>("created");
    QTest::newRow("duplicates left out") << true << 2;
    QTest::newRow("duplicates imported too") << false << 3;
}

void TestICalImportDialog::importBooksTheChosenEvents()
{
    QFETCH(bool, skip);
    QFETCH(int, created);
    Fixture f;
    prompts->attach(&f.dialog);
    f.child<QCheckBox>("skipDuplicatesCheck")->setChecked(skip);
    f.load({vevent(QStringLiteral("a"), QStringLiteral("Berg, Anna"), QStringLiteral("20240610")),
            vevent(QStringLiteral("old@airbnb.com"), QStringLiteral("Reserved"), QStringLiteral("20240701")),
            vevent(QStringLiteral("t"), QStringLiteral("Turm Gast"), QStringLiteral("20240801"))});
    const int before = f.house.store.bookingCount();

    f.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
    // Row 0 would otherwise be booked into Seeblick, so Garten in the booking proves that the
    // choice in the table was used.
    f.chooseRoom(0, f.house.garten);
    QCOMPARE(f.roomShown(0), QStringLiteral("Garten"));
    f.importButton()->click();
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Import erfolgreich")});
    QCOMPARE(prompts->lastText(), QStringLiteral("%1 Buchungen erfolgreich importiert.").arg(created));
    QCOMPARE(f.dialog.result(), int(QDialog::Accepted));

    // The house starts with a booking of its own; skipping the old count leaves the new ones, in
    // the order of the events.
    const QList<Booking> bookings = f.house.store.bookings().toList().mid(before);
    QCOMPARE(bookings.size(), created);
    QCOMPARE(bookings.at(0).room_id, f.house.garten);        // the user's choice
    QCOMPARE(bookings.last().room_id, 0);                    // "(unbekannt)"
    // Only with duplicates imported is the second new booking the one with the old UID; otherwise
    // it is the Turm guest.
    if (!skip)
        QCOMPARE(bookings.at(1).notes, QStringLiteral("Imported from Airbnb\nUID: old@airbnb.com"));
}

void TestICalImportDialog::importWithoutBookingIsNotRepeated()
{
    Fixture f;
    prompts->attach(&f.dialog);
    f.load({vevent(QStringLiteral("a"), QStringLiteral("Neu Gast"), QStringLiteral("20240610"))});
    // With no ids left, the import cannot create the event's guest and so reaches no booking. This
    // comes after the house is built, which adds records of its own.
    Fixtures::leaveIds(f.house.store, 0);

    f.dialog.show();
    f.importButton()->click();
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Import")});
    QCOMPARE(prompts->lastText(),
             QStringLiteral("Keine Buchungen importiert.\nGast konnte nicht erstellt werden für: Neu Gast"));
    // With nothing booked the dialog stays open and keeps its preview, but the button is off until
    // a file is loaded again.
    QVERIFY(f.dialog.isVisible());
    QCOMPARE(f.table()->rowCount(), 1);
    QVERIFY(!f.importButton()->isEnabled());

    // Loading the file again allows another try.
    f.child<QPushButton>("browseButton")->click();
    QVERIFY(f.importButton()->isEnabled());
}

void TestICalImportDialog::partialImportReportsTheFailures()
{
    Fixture f;
    prompts->attach(&f.dialog);
    // The guest exists beforehand, so neither event needs an id for a new one. The single id left
    // goes to the first booking and the second event fails.
    Guest anna = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Berg"));
    f.house.store.guestService().addGuest(anna);
    f.load({vevent(QStringLiteral("a"), QStringLiteral("Berg, Anna"), QStringLiteral("20240610")),
            vevent(QStringLiteral("b"), QStringLiteral("Berg, Anna"), QStringLiteral("20240710"))});
    Fixtures::leaveIds(f.house.store, 1); // room for one booking

    f.dialog.show();
    f.importButton()->click();
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Import")});
    QCOMPARE(prompts->lastText(),
             QStringLiteral("1 Buchung erfolgreich importiert.\n\nNicht importiert:\n"
                            "Buchung konnte nicht erstellt werden für: Berg, Anna"));
    // One booking is enough for the dialog to close as accepted, even with failures in the report.
    QCOMPARE(f.dialog.result(), int(QDialog::Accepted));
}

void TestICalImportDialog::eventsThatCannotBeBookedAreReported()
{
    Fixture f;
    prompts->attach(&f.dialog);
    // Only the first event can be booked: the second has no start, and the third ends on 1 July,
    // before its start on 10 July. Both are left out on loading, so the table and the event count
    // show 1.
    f.load({vevent(QStringLiteral("a"), QStringLiteral("Gast"), QStringLiteral("20240610")),
            QStringLiteral("UID:x\r\nSUMMARY:Ohne Datum"),
            vevent(QStringLiteral("b"), QStringLiteral("Rückwärts"), QStringLiteral("20240710"),
                   QStringLiteral("DTEND;VALUE=DATE:20240701"))});
    const QString unreadable = QStringLiteral("2 Events nicht importierbar:\n"
                                              "Ohne Datum: Anreise fehlt oder ist nicht lesbar\n"
                                              "Rückwärts: Abreise liegt nicht nach der Anreise");
    QCOMPARE(f.table()->rowCount(), 1);
    QCOMPARE(f.status(), QStringLiteral("1 Event gefunden · 0 Dubletten · 1 importierbar\n") + unreadable);

    f.dialog.show();
    f.importButton()->click();
    // The reasons found on loading are repeated after the import, though these events never
    // reached the table.
    QCOMPARE(prompts->lastText(),
             QStringLiteral("1 Buchung erfolgreich importiert.\n\nNicht importiert:\n"
                            "Ohne Datum: Anreise fehlt oder ist nicht lesbar\n"
                            "Rückwärts: Abreise liegt nicht nach der Anreise"));
    QCOMPARE(f.dialog.result(), int(QDialog::Accepted));
}

void TestICalImportDialog::cancelRejects()
{
    Fixture f;
    prompts->attach(&f.dialog);
    f.load({vevent(QStringLiteral("a"), QStringLiteral("Gast"), QStringLiteral("20240610"))});
    // Counted after loading, so the comparison below covers the cancelling alone.
    const int before = f.house.store.bookingCount();
    f.dialog.show();
    f.child<QPushButton>("cancelButton")->click();
    QCOMPARE(f.dialog.result(), int(QDialog::Rejected));
    QVERIFY(!f.dialog.isVisible());
    QCOMPARE(f.house.store.bookingCount(), before);
}

QUELMONT_TEST_MAIN(TestICalImportDialog)
#include "TestICalImportDialog.moc"
