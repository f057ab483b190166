/*
 * Drives a QuickStartWizard through its real widgets and checks its four steps, its refusals, the
 * ways out of it and the records written at the end. Helpers from wizardfill.h type a WizardInput
 * into the fields, while a PromptRecorder answers the message boxes and keeps them for comparison.
 * init() renews the recorder before each test and data row; a test then attaches it before any
 * step can raise a box. Modal tests post their input through runWizard() and read the result of
 * exec(), the others act on a shown wizard directly. A nextId() still at 1 means nothing was
 * written.
 */
#include "onboarding_ui/quickstartwizard.h"
#include "support/testmain.h"

#include "../booking_ui/promptrecorder.h"
#include "wizardfill.h"

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "ui/thememanager.h"
#include "support/testbuttons.h"

#include <QCheckBox>
#include <QCompleter>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace WizardFill;

namespace {

// Joins the heading and the step counter into one string, so that a single comparison catches a
// page whose title and number do not belong together.
QString title(QWidget *wizard)
{
    return child<QLabel>(wizard, "wizardTitle")->text() + QStringLiteral(" | ")
           + child<QLabel>(wizard, "wizardStep")->text();
}

using TestSupport::buttonWithText;

// Reads a row as the user sees it, formatting included. Every cell of the row must hold an item,
// because item() returns null for a cell that was never set.
QStringList rowCells(QTableWidget *table, int row)
{
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column)
        cells << table->item(row, column)->text();
    return cells;
}

// Runs the wizard modally; `drive` plays the user once the loop runs.
int runWizard(QuickStartWizard &wizard, const std::function<void()> &drive)
{
    // exec() blocks, so the input has to be queued first: the zero timer fires once the wizard's
    // own event loop is running. `drive` must end with something that closes the wizard, or exec()
    // does not return. A QCOMPARE that fails inside it leaves only the lambda, not the test
    // function.
    QTimer::singleShot(0, &wizard, drive);
    return wizard.exec();
}

} // namespace

using Arrange = std::function<void(QuickStartWizard *)>;
// Needed for addColumn<Arrange>() and QFETCH, which pass the value through the meta type system.
// The macro has to stand at global scope and before the first use as a column.
Q_DECLARE_METATYPE(Arrange)

class TestQuickStartWizard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void stepsAndNavigation();
    void refusedInput_data();
    void refusedInput();
    void bankAccountOfStepOne_data();
    void bankAccountOfStepOne();
    void tableRowsAndSelectors();
    void guestPanels();
    void skipChangesNothing_data();
    void skipChangesNothing();
    void leaveAsksWhenChanged_data();
    void leaveAsksWhenChanged();
    void escapeClosesCompletionFirst();
    void finishWritesWhatTheWidgetsHold();
    void finishWithoutModelRejects();

private:
    // On screen, its boxes answered by the recorder.
    bool show(QuickStartWizard &wizard)
    {
        // Attached before the window appears, so no box can come up without the recorder. The
        // tests that read QApplication::focusWidget() start the wizard through here; the result
        // has to be checked, as it is false when the window is not exposed in time.
        m_prompts->attach(&wizard);
        wizard.show();
        return QTest::qWaitForWindowExposed(&wizard);
    }

    // One recorder for each test run, made in init(). Recorded requests and queued answers
    // therefore never leak from one data row into the next.
    std::unique_ptr<PromptRecorder> m_prompts;
};

// Qt Test calls this before every test function and again before every data row, so each row
// begins with the light theme and an empty recorder.
void TestQuickStartWizard::init()
{
    ThemeManager::instance()->setTheme(ThemeManager::Light);
    m_prompts.reset(); // its end clears the handler: before the next one is set
    m_prompts = std::make_unique<PromptRecorder>();
}

// Walks to the last step, back to the first and forward again. At each stop the title, the buttons
// and the step index have to agree.
void TestQuickStartWizard::stepsAndNavigation()
{
    DataStore store;
    QuickStartWizard wizard(&store);
    m_prompts->attach(&wizard);
    wizard.show();
    QCOMPARE(wizard.windowTitle(), QStringLiteral("Erstkonfiguration"));
    QPushButton *back = buttonWithText(&wizard, "Zurück");
    QPushButton *skip = buttonWithText(&wizard, "Überspringen");
    QPushButton *main = button(&wizard, "nextButton");
    // As the default button it is also what Enter presses in the dialog.
    QVERIFY(main->isDefault());

    // Indexed by currentStep(), which counts from 0 while the label counts from 1: index 2 belongs
    // to "Schritt 3 von 4".
    const QStringList titles{"Objekt einrichten | Schritt 1 von 4", "Zimmertypen anlegen | Schritt 2 von 4",
                             "Zimmer anlegen | Schritt 3 von 4", "Erste Buchung erstellen | Schritt 4 von 4"};
    // Back is off only on the first step, skip is hidden only on the last, and the main button
    // changes its text there. A failing comparison returns from this lambda alone; the test is
    // marked as failed but goes on with the next call.
    const auto expectStep = [&](int step) {
        QCOMPARE(wizard.currentStep(), step);
        QCOMPARE(title(&wizard), titles.at(step));
        QCOMPARE(back->isEnabled(), step > 0);
        QCOMPARE(skip->isVisible(), step < 3);
        QCOMPARE(main->text(), step == 3 ? QStringLiteral("Fertigstellen") : QStringLiteral("Weiter"));
    };
    expectStep(0);
    // Presets of the last step, taken when the wizard is built.
    QCOMPARE(child<QDateEdit>(&wizard, "arrival")->date(), QDate::currentDate().addDays(1));
    // Tomorrow until four days from today makes a preset stay of three nights, so the untouched
    // dates already pass the check that departure lies after arrival.
    QCOMPARE(child<QDateEdit>(&wizard, "departure")->date(), QDate::currentDate().addDays(4));
    QCOMPARE(child<QSpinBox>(&wizard, "adults")->value(), 2);
    QCOMPARE(child<QLineEdit>(&wizard, "guestCountry")->text(), QStringLiteral("Deutschland"));
    QCOMPARE(child<QComboBox>(&wizard, "propertyTimezone")->currentData().toString(), QStringLiteral("Europe/Berlin"));

    fillToBooking(&wizard, WizardInput());
    expectStep(3);
    back->click();
    expectStep(2);
    back->click();
    back->click();
    expectStep(0);
    // Going back never validates, going forward again keeps every input.
    next(&wizard);
    // Each of these clicks validates its step again without anything being retyped, so arriving at
    // step index 3 shows that the earlier entries are still in place.
    next(&wizard);
    next(&wizard);
    expectStep(3);
    QVERIFY(m_prompts->requests.isEmpty());
    QCOMPARE(store.nextId(), 1); // nothing written before the finish
}

// Each row brings the wizard to the point just before a refusal; refusedInput() then makes the one
// click on the main button that has to be refused. The step column holds the index on which the
// wizard must stay.
void TestQuickStartWizard::refusedInput_data()
{
    QTest::addColumn<Arrange>("arrange");
    QTest::addColumn<QString>("warning");
    // Counted from 0 like currentStep(), so 3 is the booking step.
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("focused"); // object name, or empty

    const Arrange nothing = [](QuickStartWizard *) {};
    QTest::newRow("blank property name")
        << Arrange([](QuickStartWizard *w) { child<QLineEdit>(w, "propertyName")->setText("   "); })
        << "Bitte geben Sie einen Objektnamen ein." << 0 << "propertyName";
    // The name is filled in because it is checked before the city; left blank, it would bring up
    // the other warning. The single blank shows that the city is trimmed before the check.
    QTest::newRow("no city") << Arrange([](QuickStartWizard *w) {
        child<QLineEdit>(w, "propertyName")->setText("Hotel");
        child<QLineEdit>(w, "propertyCity")->setText(" ");
    }) << "Bitte geben Sie einen Ort ein." << 0 << "propertyCity";
    QTest::newRow("no room type") << Arrange([](QuickStartWizard *w) {
        child<QLineEdit>(w, "propertyName")->setText("Hotel");
        child<QLineEdit>(w, "propertyCity")->setText("Ort");
        next(w);
    }) << "Bitte legen Sie mindestens einen Zimmertyp an." << 1 << "";
    // Covers a list that was filled once and emptied later: step 2 has been passed already, so its
    // check must look at the table again and not remember the earlier success.
    QTest::newRow("every room type removed again") << Arrange([](QuickStartWizard *w) {
        WizardInput in;
        in.rooms.clear();
        fillToBooking(w, in); // stops on step 3: no room
        buttonWithText(w, "Zurück")->click();
        auto *table = child<QTableWidget>(w, "roomTypeTable");
        while (table->rowCount() > 0) {
            // The remove button works on the current row and does nothing without one, so a row
            // must be made current each time or the loop would not end.
            table->setCurrentCell(0, 0);
            button(w, "removeRoomType")->click();
        }
    }) << "Bitte legen Sie mindestens einen Zimmertyp an." << 1 << "";
    // The helper already runs into this warning once, when it tries to leave step 3. The wizard
    // then still stands on index 2, ready for the click that counts.
    QTest::newRow("no room") << Arrange([](QuickStartWizard *w) {
        WizardInput in;
        in.rooms.clear();
        fillToBooking(w, in);
    }) << "Bitte legen Sie mindestens ein Zimmer an." << 2 << "";
    // A stay that ends on or before its first day is refused.
    QTest::newRow("departure on the arrival day") << Arrange([](QuickStartWizard *w) {
        WizardInput in;
        // A stay of zero nights, the nearest case on the refused side: one day later would be
        // accepted.
        in.departure = in.arrival;
        fillToBooking(w, in);
        fillBooking(w, in);
    }) << "Die Abreise muss nach der Ankunft liegen." << 3 << "departure";
    QTest::newRow("departure before the arrival") << Arrange([](QuickStartWizard *w) {
        WizardInput in;
        in.departure = in.arrival.addDays(-3);
        fillToBooking(w, in);
        fillBooking(w, in);
    }) << "Die Abreise muss nach der Ankunft liegen." << 3 << "departure";
}

// Checks one refusal completely: exactly one warning box with the right text, the same step as
// before, the focus on the field at fault and an untouched store.
void TestQuickStartWizard::refusedInput()
{
    QFETCH(Arrange, arrange);
    QFETCH(QString, warning);
    QFETCH(int, step);
    QFETCH(QString, focused);

    DataStore store;
    QuickStartWizard wizard(&store);
    QVERIFY(show(wizard));
    arrange(&wizard);
    // Some arrangements raise a warning of their own on the way, such as the rows without rooms.
    // Only the box from the next click may count, otherwise titles() would hold two entries.
    m_prompts->requests.clear();
    next(&wizard);
    QCOMPARE(m_prompts->titles(), QStringList{"Eingabe fehlt"});
    QCOMPARE(m_prompts->lastText(), warning);
    QCOMPARE(m_prompts->requests.first().icon, QMessageBox::Warning);
    QCOMPARE(wizard.currentStep(), step);
    // Rows with an empty name concern a table and not a single field, so they make no statement
    // about the focus.
    if (!focused.isEmpty())
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    QVERIFY(!wizard.isCompleted());
    QCOMPARE(store.nextId(), 1);
}

// The bank account is optional, but once something is entered it has to be complete and well
// formed. Accepted rows give the IBAN as the field shows it afterwards, refused rows the message
// and the field that gets the focus.
void TestQuickStartWizard::bankAccountOfStepOne_data()
{
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("iban");
    QTest::addColumn<QString>("bic");
    QTest::addColumn<QString>("refusal");  // empty: step 2 follows
    QTest::addColumn<QString>("focused");  // the field refused, or the IBAN as then shown

    const QString wrongIban = QStringLiteral("Die IBAN ist nicht gültig: Länderkennung, Länge oder Prüfziffern "
                                             "stimmen nicht. Bitte prüfen Sie die Eingabe.");
    // With all three fields blank there is no account to check, and step 2 follows without a box.
    QTest::newRow("none at all") << "" << "" << "" << QString() << QString();
    // The blanks sit in the wrong places and the country code is in lower case. All blanks are
    // dropped, the letters raised and the 22 characters regrouped in fours, which leaves a last
    // group of two.
    QTest::newRow("blanks and lower case") << "Sparkasse" << " de89 3704004405320130 00" << "" << QString()
                                           << "DE89 3704 0044 0532 0130 00";
    // The BIC has 11 characters in lower case and is accepted like that. The 21 characters of the
    // IBAN make five groups of four and a single last digit.
    QTest::newRow("CH with BIC") << "" << "CH9300762011623852957" << "ubswchzh80a" << QString()
                                 << "CH93 0076 2011 6238 5295 7";
    // Dashes count as separators just as blanks do, so the result is the same as for the row
    // above.
    QTest::newRow("CH grouped by dashes") << "" << "CH93-0076-2011-6238-5295-7" << "" << QString()
                                          << "CH93 0076 2011 6238 5295 7";
    // The check digits go to the end of the number when the remainder by 97 is taken. A valid IBAN
    // leaves 1; with 88 in place of 89 the remainder falls to 0.
    QTest::newRow("wrong check digits") << "Sparkasse" << "DE88 3704 0044 0532 0130 00" << "" << wrongIban
                                        << "bankIban";
    // The opposite case: one more than the valid 93 raises the remainder from 1 to 2.
    QTest::newRow("CH94") << "" << "CH94 0076 2011 6238 5295 7" << "" << wrongIban << "bankIban";
    // German IBANs have 22 characters, and this one has 21.
    QTest::newRow("one place short") << "" << "DE89 3704 0044 0532 0130 0" << "" << wrongIban << "bankIban";
    // A lone blank in the IBAN field counts as empty, so the bank name stands without an account
    // number. The message asks for the IBAN instead of calling it invalid.
    QTest::newRow("bank without IBAN") << "Sparkasse" << " " << ""
                                       << "Bitte geben Sie zur Bankverbindung auch die IBAN ein." << "bankIban";
    // The IBAN is valid here, so the check gets as far as the BIC. Five characters are neither 8
    // nor 11, and the focus goes to the BIC field instead of the IBAN.
    QTest::newRow("BIC of the wrong form") << "" << "DE89370400440532013000" << "BYLA1"
                                           << "Die BIC hat nicht die Form einer BIC (8 oder 11 Buchstaben und "
                                              "Ziffern, z. B. BYLADEM1STA). Sie können das Feld auch leer lassen."
                                           << "bankBic";
}

// Takes one of two paths, depending on whether the row names a refusal. Name and city are always
// filled, so that only the bank fields can hold the wizard on step 1.
void TestQuickStartWizard::bankAccountOfStepOne()
{
    QFETCH(QString, bank);
    QFETCH(QString, iban);
    QFETCH(QString, bic);
    QFETCH(QString, refusal);
    QFETCH(QString, focused);

    DataStore store;
    QuickStartWizard wizard(&store);
    QVERIFY(show(wizard));
    child<QLineEdit>(&wizard, "propertyName")->setText("Hotel");
    child<QLineEdit>(&wizard, "propertyCity")->setText("Ort");
    child<QLineEdit>(&wizard, "bankName")->setText(bank);
    child<QLineEdit>(&wizard, "bankIban")->setText(iban);
    child<QLineEdit>(&wizard, "bankBic")->setText(bic);
    next(&wizard);
    if (refusal.isEmpty()) {
        QVERIFY(m_prompts->requests.isEmpty());
        QCOMPARE(wizard.currentStep(), 1);
        // The field belongs to the page just left but can still be read. Its text is now the
        // grouped form, not what was typed.
        QCOMPARE(child<QLineEdit>(&wizard, "bankIban")->text(), focused);
        return;
    }
    QCOMPARE(m_prompts->titles(), QStringList{"Bankverbindung prüfen"});
    QCOMPARE(m_prompts->lastText(), refusal);
    QCOMPARE(wizard.currentStep(), 0);
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    // Nothing typed is lost to the refusal.
    QCOMPARE(child<QLineEdit>(&wizard, "bankIban")->text(), iban);
    QCOMPARE(child<QLineEdit>(&wizard, "bankBic")->text(), bic);
}

// Follows rows from the table of one step into the selector of the next. A removed row must be
// missing there, and an added one must appear with the text the user gave it.
void TestQuickStartWizard::tableRowsAndSelectors()
{
    DataStore store;
    QuickStartWizard wizard(&store);
    m_prompts->attach(&wizard);
    wizard.show();
    child<QLineEdit>(&wizard, "propertyName")->setText("Hotel");
    child<QLineEdit>(&wizard, "propertyCity")->setText("Ort");
    next(&wizard);

    auto *types = child<QTableWidget>(&wizard, "roomTypeTable");
    auto *name = child<QLineEdit>(&wizard, "roomTypeName");
    name->setText("  Doppelzimmer ");
    button(&wizard, "addRoomType")->click();
    // The name is trimmed, the other three cells come from the presets of the input fields, and
    // the price is written in the German form with a comma and two decimals.
    QCOMPARE(rowCells(types, 0), (QStringList{"Doppelzimmer", "2", "2", "99,00 €"}));
    QVERIFY(name->text().isEmpty());
    QCOMPARE(child<QDoubleSpinBox>(&wizard, "basePrice")->value(), 99.0); // kept for the next row
    button(&wizard, "addRoomType")->click(); // no name
    QCOMPARE(m_prompts->lastText(), QStringLiteral("Bitte geben Sie einen Namen für den Zimmertyp ein."));
    // The refused click must not leave an empty row behind.
    QCOMPARE(types->rowCount(), 1);
    // The price is given with a point and one decimal, yet the table has to show 189,50 €.
    addRoomType(&wizard, {"Suite", "2", "4", "189.5"});
    QCOMPARE(rowCells(types, 1), (QStringList{"Suite", "2", "4", "189,50 €"}));

    // Remove without a current row does nothing.
    types->setCurrentCell(-1, -1);
    button(&wizard, "removeRoomType")->click();
    QCOMPARE(types->rowCount(), 2);
    next(&wizard);

    // Step 3 offers the room types of step 2.
    auto *choice = child<QComboBox>(&wizard, "roomTypeChoice");
    QCOMPARE(choice->count(), 2);
    QCOMPARE(choice->itemText(1), QStringLiteral("Suite"));
    auto *rooms = child<QTableWidget>(&wizard, "roomTable");
    // An empty third entry is shown as a dash, while the next room shows its value unchanged.
    addRoom(&wizard, {"101", "Suite", ""});
    addRoom(&wizard, {"102", "Doppelzimmer", "1"});
    QCOMPARE(rowCells(rooms, 0), (QStringList{"101", "Suite", "-"}));
    QCOMPARE(rowCells(rooms, 1), (QStringList{"102", "Doppelzimmer", "1"}));
    // The name field is blank again after the previous room was added, so a second click cannot
    // add the same room twice by accident; it asks for a name.
    button(&wizard, "addRoom")->click();
    QCOMPARE(m_prompts->lastText(), QStringLiteral("Bitte geben Sie einen Namen für das Zimmer ein."));
    // Removing row 0 moves the second room up, which is why room 102 is then expected at row 0.
    rooms->setCurrentCell(0, 0);
    button(&wizard, "removeRoom")->click();
    QCOMPARE(rooms->rowCount(), 1);
    QCOMPARE(rooms->item(0, 0)->text(), QStringLiteral("102"));
    next(&wizard);

    // Step 4 offers the rooms of step 3.
    auto *bookingRoom = child<QComboBox>(&wizard, "bookingRoom");
    // Only the room still in the table may be offered. Its label carries the room type in
    // brackets, taken from the row itself.
    QCOMPARE(bookingRoom->count(), 1);
    QCOMPARE(bookingRoom->itemText(0), QStringLiteral("102 (Doppelzimmer)"));
}

// Index 0 of the mode box stands for a new guest and index 1 for a stored one. Only the panel of
// the chosen mode is visible, and only that panel may decide whose booking it becomes.
void TestQuickStartWizard::guestPanels()
{
    DataStore store;
    Guest known;
    known.last_name = QStringLiteral("Berg");
    known.first_name = QStringLiteral("Anna");
    store.guestService().addGuest(known);
    QuickStartWizard wizard(&store);
    m_prompts->attach(&wizard);
    wizard.show();
    fillToBooking(&wizard, WizardInput());

    auto *newPanel = child<QWidget>(&wizard, "newGuestPanel");
    auto *existingPanel = child<QWidget>(&wizard, "existingGuestPanel");
    auto *mode = child<QComboBox>(&wizard, "guestMode");
    QVERIFY(newPanel->isVisible());
    QVERIFY(!existingPanel->isVisible());
    mode->setCurrentIndex(1);
    QVERIFY(!newPanel->isVisible());
    QVERIFY(existingPanel->isVisible());
    auto *existing = child<QComboBox>(&wizard, "existingGuest");
    QCOMPARE(existing->currentText(), QStringLiteral("Berg, Anna"));
    // The entry carries the guest's id as its data, so the booking does not depend on the
    // displayed name, which two guests could share.
    QCOMPARE(existing->currentData().toInt(), known.id);
    mode->setCurrentIndex(0);
    QVERIFY(newPanel->isVisible());

    auto *company = child<QLineEdit>(&wizard, "guestCompanyName");
    // A company name can be typed only while the company box is ticked.
    QVERIFY(!company->isEnabled());
    child<QCheckBox>(&wizard, "guestIsCompany")->setChecked(true);
    QVERIFY(company->isEnabled());

    // The booking goes to the chosen guest; no new guest is made.
    mode->setCurrentIndex(1);
    // Nothing was entered for a new guest apart from the ticked company box, so the finish
    // succeeds only if the hidden panel is left out of the checks. The stay uses the preset dates.
    next(&wizard);
    QVERIFY(wizard.isCompleted());
    QCOMPARE(store.guestCount(), 1);
    QCOMPARE(store.bookings().first().guest_id, known.id);
}

// The steps column is the index the wizard must have reached before it is left: 0 is an untouched
// wizard, 2 has a property and a room type, 3 has everything filled in.
void TestQuickStartWizard::skipChangesNothing_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("escape");
    QTest::newRow("step 1") << 0 << false;
    QTest::newRow("step 3") << 2 << false;
    QTest::newRow("Escape on step 4") << 3 << true;
}

// Leaves a modal wizard from different depths and expects a rejected result and an empty store,
// however much had been entered by then.
void TestQuickStartWizard::skipChangesNothing()
{
    QFETCH(int, steps);
    QFETCH(bool, escape);

    DataStore store;
    QuickStartWizard wizard(&store);
    m_prompts->attach(&wizard);
    m_prompts->answers = {QMessageBox::Yes}; // leave, when Escape asks
    const int result = runWizard(wizard, [&] {
        WizardInput in;
        if (steps == 3) {
            fillToBooking(&wizard, in);
            fillBooking(&wizard, in);
        } else if (steps == 2) {
            child<QLineEdit>(&wizard, "propertyName")->setText(in.name);
            child<QLineEdit>(&wizard, "propertyCity")->setText(in.city);
            next(&wizard);
            addRoomType(&wizard, in.roomTypes.first());
            next(&wizard);
        }
        // Guards the arrangement itself: a step that refused its input would otherwise leave the
        // wizard earlier than the row says.
        QCOMPARE(wizard.currentStep(), steps);
        if (escape)
            QTest::keyClick(&wizard, Qt::Key_Escape);
        else
            buttonWithText(&wizard, "Überspringen")->click();
    });
    QCOMPARE(result, int(QDialog::Rejected));
    // Escape asks once before it leaves, while the skip button leaves without a question even when
    // input exists.
    QCOMPARE(m_prompts->titles(), escape ? QStringList{"Einrichtung abbrechen"} : QStringList());
    QVERIFY(!wizard.isCompleted());
    // Ids are handed out from one counter, so a value of 1 also rules out records of a kind not
    // counted below.
    QCOMPARE(store.nextId(), 1);
    QCOMPARE(store.properties().size(), 0);
    QCOMPARE(store.roomTypes().size(), 0);
    QCOMPARE(store.roomCount(), 0);
}

// Each row pairs an arrangement with a way out. "asked" says whether the question must come up,
// "closed" whether the wizard is gone afterwards.
void TestQuickStartWizard::leaveAsksWhenChanged_data()
{
    QTest::addColumn<Arrange>("arrange");
    QTest::addColumn<QString>("leave"); // "escape", "close" or "skip"
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");

    const Arrange nothing = [](QuickStartWizard *) {};
    const Arrange address = [](QuickStartWizard *w) {
        QTest::keyClicks(child<QLineEdit>(w, "propertyName"), "Hotel Seeblick");
        QTest::keyClicks(child<QLineEdit>(w, "propertyStreet"), "Uferweg 3");
        QTest::keyClicks(child<QLineEdit>(w, "propertyZip"), "82211");
        QTest::keyClicks(child<QLineEdit>(w, "propertyCity"), "Herrsching");
        // Gives the later Escape a defined starting point: it is pressed inside a field, as it
        // would be while typing.
        child<QLineEdit>(w, "propertyZip")->setFocus();
    };
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    // The queued answer is No although no question is expected. Should a box come up after all, it
    // would keep the wizard open and the row would fail on that as well.
    QTest::newRow("untouched, Escape") << nothing << "escape" << no << false << true;
    QTest::newRow("untouched, close button") << nothing << "close" << no << false << true;
    // Two digits are typed and both erased, so the content equals the start again. The wizard has
    // to compare values here; a mere note that a key was pressed would make it ask.
    QTest::newRow("typed and erased again") << Arrange([](QuickStartWizard *w) {
        auto *zip = child<QLineEdit>(w, "propertyZip");
        QTest::keyClicks(zip, "82");
        QTest::keyClick(zip, Qt::Key_Backspace);
        QTest::keyClick(zip, Qt::Key_Backspace);
    }) << "escape" << no << false << true;
    QTest::newRow("typed, Escape, Nein") << address << "escape" << no << true << false;
    QTest::newRow("typed, Escape, Ja") << address << "escape" << yes << true << true;
    QTest::newRow("typed, close button, Nein") << address << "close" << no << true << false;
    QTest::newRow("typed, close button, Ja") << address << "close" << yes << true << true;
    // Index 2 must be an entry other than the preset time zone, otherwise nothing would have
    // changed and no question would come.
    QTest::newRow("time zone chosen, Escape, Nein") << Arrange([](QuickStartWizard *w) {
        child<QComboBox>(w, "propertyTimezone")->setCurrentIndex(2);
    }) << "escape" << no << true << false;
    // A room type typed on step 2 but not yet added counts as well.
    QTest::newRow("pending room type, Escape, Nein") << Arrange([](QuickStartWizard *w) {
        child<QLineEdit>(w, "propertyName")->setText("Hotel");
        child<QLineEdit>(w, "propertyCity")->setText("Ort");
        next(w);
        // The fields of step 1 had to be filled to get to step 2 and are emptied again afterwards,
        // so that they cannot be the reason for the question.
        child<QLineEdit>(w, "propertyName")->clear(); // only what step 2 holds differs
        child<QLineEdit>(w, "propertyCity")->clear();
        QTest::keyClicks(child<QLineEdit>(w, "roomTypeName"), "Suite");
    }) << "escape" << no << true << false;
    QTest::newRow("typed, Überspringen") << address << "skip" << no << false << true;
}

// Leaves a shown, non-modal wizard in one of three ways and checks the question, the visibility,
// the kept input and the store.
void TestQuickStartWizard::leaveAsksWhenChanged()
{
    QFETCH(Arrange, arrange);
    QFETCH(QString, leave);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);

    DataStore store;
    QuickStartWizard wizard(&store);
    QVERIFY(show(wizard));
    arrange(&wizard);
    // Taken before the attempt to leave, to be compared with the fields if the wizard stays open.
    const QStringList typed{child<QLineEdit>(&wizard, "propertyName")->text(),
                            child<QLineEdit>(&wizard, "propertyZip")->text()};
    m_prompts->answers = {QMessageBox::StandardButton(answer)};
    // The key goes to the focused field when there is one and climbs from there to the dialog,
    // because a line edit does not handle Escape itself. Without a focused widget the wizard
    // receives it directly.
    if (leave == QLatin1String("escape"))
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &wizard, Qt::Key_Escape);
    else if (leave == QLatin1String("close"))
        wizard.close();
    else
        buttonWithText(&wizard, "Überspringen")->click();

    if (asked) {
        QCOMPARE(m_prompts->requests.size(), 1);
        const MessagePrompt::Request &question = m_prompts->requests.first();
        QCOMPARE(question.title, QStringLiteral("Einrichtung abbrechen"));
        QCOMPARE(question.text, QStringLiteral("Die Einrichtung abbrechen? Ihre Eingaben werden nicht übernommen."));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        // With No as the default, pressing Enter by reflex keeps the input.
        QCOMPARE(question.defaultButton, QMessageBox::No);
    } else {
        QVERIFY(m_prompts->requests.isEmpty());
    }
    QCOMPARE(wizard.isVisible(), !closed);
    QVERIFY(!wizard.isCompleted());
    if (closed) {
        QCOMPARE(wizard.result(), int(QDialog::Rejected));
    } else {
        // Staying keeps every input where it was.
        QCOMPARE(child<QLineEdit>(&wizard, "propertyName")->text(), typed.at(0));
        QCOMPARE(child<QLineEdit>(&wizard, "propertyZip")->text(), typed.at(1));
    }
    QCOMPARE(store.nextId(), 1);
    QCOMPARE(store.properties().size(), 0);
    QCOMPARE(store.roomTypes().size(), 0);
}

// Escape on an open completion list closes the list, not the wizard.
void TestQuickStartWizard::escapeClosesCompletionFirst()
{
    DataStore store;
    QuickStartWizard wizard(&store);
    QVERIFY(show(wizard));
    auto *zip = child<QLineEdit>(&wizard, "propertyZip");
    // The test installs its own completer, so it does not depend on any suggestions the wizard may
    // offer. Both entries begin with 822, which makes the list open; the field owns the completer.
    auto *completer = new QCompleter(QStringList{"82211", "82229"}, zip);
    zip->setCompleter(completer);
    zip->setFocus();
    QTest::keyClicks(zip, "822");
    QTRY_VERIFY(completer->popup()->isVisible());

    // Sent to the popup, since an open popup is the widget that receives the keys.
    QTest::keyClick(completer->popup(), Qt::Key_Escape);
    QTRY_VERIFY(!completer->popup()->isVisible());
    QVERIFY(wizard.isVisible());
    QVERIFY(m_prompts->requests.isEmpty());
    // Closing the list takes over none of its entries: the field still holds the three digits
    // typed.
    QCOMPARE(zip->text(), QStringLiteral("822"));

    // The next Escape is the wizard's, and asks.
    QTest::keyClick(zip, Qt::Key_Escape);
    // This is the first and only box, and the wizard has to remain open after it.
    QCOMPARE(m_prompts->titles(), QStringList{"Einrichtung abbrechen"});
    QVERIFY(wizard.isVisible());
}

// Runs the whole wizard once and compares the stored records with the widgets, including values
// changed after their step had been passed.
void TestQuickStartWizard::finishWritesWhatTheWidgetsHold()
{
    DataStore store;
    QuickStartWizard wizard(&store);
    m_prompts->attach(&wizard);
    const int result = runWizard(wizard, [&] {
        WizardInput in;
        // Picks the third room instead of the first, so a booking that ignored the selection would
        // show up in the room id below.
        in.bookingRoomRow = 2;
        // These four fields belong to step 1 and must be filled before the helper moves on from
        // it.
        child<QLineEdit>(&wizard, "propertyVatId")->setText(QStringLiteral("DE123456789"));
        child<QLineEdit>(&wizard, "bankName")->setText(QStringLiteral("Raiffeisenbank Ammersee"));
        child<QLineEdit>(&wizard, "bankIban")->setText(QStringLiteral("AT611904300234573201"));
        child<QLineEdit>(&wizard, "bankBic")->setText(QStringLiteral("RZOOAT2L303"));
        fillToBooking(&wizard, in);
        // Cells edited in place are read in their edited form.
        auto *types = child<QTableWidget>(&wizard, "roomTypeTable");
        // The wizard already stands on the last step here, so the finish has to read the table
        // itself. A price text without a number is expected to become 0.
        types->item(1, 3)->setText(QStringLiteral("kostenlos"));
        // The third column is the maximum capacity of the room type.
        types->item(0, 2)->setText(QStringLiteral("3"));
        fillBooking(&wizard, in);
        child<QSpinBox>(&wizard, "children")->setValue(1);
        next(&wizard);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(wizard.isCompleted());

    QCOMPARE(store.properties().first().name, QStringLiteral("Hotel Seeblick"));
    QCOMPARE(store.properties().first().street, QStringLiteral("Uferweg 3"));
    QCOMPARE(store.properties().first().timezone, QStringLiteral("Europe/Vienna"));
    // The house is the sender of its invoices, with the VAT id asked for.
    const QVariantMap sender = store.settings(ModelData::SenderSettings);
    QCOMPARE(sender.value("company").toString(), QStringLiteral("Hotel Seeblick"));
    QCOMPARE(sender.value("zip").toString(), QStringLiteral("82211"));
    QCOMPARE(sender.value("city").toString(), QStringLiteral("Herrsching"));
    QCOMPARE(sender.value("tax_id").toString(), QStringLiteral("DE123456789"));
    // The account as the invoices print it.
    const QVariantMap invoices = store.settings(ModelData::InvoiceSettings);
    // One line for each part of the account. The IBAN was typed without blanks and is stored in
    // groups of four, its 20 characters making five full groups.
    QCOMPARE(invoices.value("bank_details").toString(),
             QStringLiteral("Bank: Raiffeisenbank Ammersee\nIBAN: AT61 1904 3002 3457 3201\nBIC: RZOOAT2L303"));
    QVERIFY(invoices.value("show_bank_details").toBool());
    const QList<RoomType> types = store.roomTypes();
    QCOMPARE(types.size(), 2);
    QCOMPARE(types.at(0).max_capacity, 3);
    QCOMPARE(types.at(0).base_price, qint64(8900));
    QCOMPARE(types.at(1).base_price, qint64(0));
    // A room without a floor is stored with an empty text, not with the dash that the table shows.
    QCOMPARE(store.rooms().at(1).floor, QString());
    QCOMPARE(store.guests().first().last_name, QStringLiteral("Muster"));
    const Booking booking = store.bookings().first();
    // Property, room types, rooms, guest and booking share one id counter: 1 property, 2 room
    // types, 3 rooms and 1 guest use up the ids 1 to 7, so the booking gets 8 and nextId() ends at
    // 9.
    QCOMPARE(booking.id, 8);
    QCOMPARE(booking.room_id, store.rooms().at(2).id);
    QCOMPARE(booking.children, 1);
    // The date fields hold only days. The times are added on writing: arrival at 15:00, departure
    // at 11:00.
    QCOMPARE(booking.start_date.time(), QTime(15, 0));
    QCOMPARE(booking.end_date, QDateTime(QDate::currentDate().addDays(4), QTime(11, 0)));
    QCOMPARE(store.nextId(), 9);
}

// Without a store the steps can still be filled in, but there is nowhere to write. The finish then
// has to close the wizard as rejected, so the caller does not take the setup for done.
void TestQuickStartWizard::finishWithoutModelRejects()
{
    QuickStartWizard wizard(nullptr);
    m_prompts->attach(&wizard);
    const int result = runWizard(wizard, [&] { fillAndFinish(&wizard); });
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(!wizard.isCompleted());
}

// The test class is declared in a .cpp file, so the moc output has to be included here, after the
// class, for its meta object to be built.
QUELMONT_TEST_MAIN(TestQuickStartWizard)
#include "TestQuickStartWizard.moc"
