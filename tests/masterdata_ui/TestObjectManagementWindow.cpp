/*
 * Drives an ObjectManagementWindow over a real DataStore and checks that its lists, its forms and
 * the stored records agree. The tests act either on the window's widgets, as a user would, or on
 * store->reference() behind the window's back, and then read both sides. The dataChanged signal
 * separates the two paths: one signal is expected for an edit made in the window, none for loading
 * a record or for a change made elsewhere. Questions open modally inside a click, so their answers
 * have to be prepared before that click.
 */
#include "masterdata_ui/objectmanagementwindow.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include "../booking_ui/promptrecorder.h"
#include "dialogtesting.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

#include <memory>

namespace {

// Types `text` into the next name question and confirms it (or cancels).
void answerName(QObject *context, const QString &text, bool confirm = true, QString *title = nullptr)
{
    // The handler runs while the click that opened the question is still waiting, so it has to be
    // registered first. The string behind `title` must still exist at that moment; callers keep it
    // as a local that outlives the click.
    onNextModal<QInputDialog>(context, [text, confirm, title](QInputDialog *dialog) {
        // Title and label are joined with a bar so that one comparison covers both, as in "Neues
        // Objekt|Name des Objekts:".
        if (title)
            *title = dialog->windowTitle() + QLatin1Char('|') + dialog->labelText();
        dialog->setTextValue(text);
        // The text is entered even when cancelling. That way a cancelled "Haus C" shows that the
        // cancel itself counts, not an empty name.
        confirm ? dialog->accept() : dialog->reject();
    });
}

// Reads the model in row order, so the result is what the list displays, whatever is selected or
// filtered in the store.
QStringList itemTexts(const QListView *list)
{
    QStringList texts;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        texts << list->model()->index(row, 0).data().toString();
    return texts;
}

QString rowText(const QListView *list, int row)
{
    return list->model()->index(row, 0).data().toString();
}

// Changing the current index goes through the view's selection, so the window loads the row's
// record into its form as it does for a user's choice. Rows count from 0.
void chooseRow(QListView *list, int row)
{
    list->setCurrentIndex(list->model()->index(row, 0));
}

} // namespace

// Qt Test runs the private slots as tests, except init() and cleanup(), which surround them, and
// the _data slots, which supply the rows for the test of the same name. fill() is no slot, so it
// runs just where a test calls it.
class TestObjectManagementWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyModel();
    void layoutAndTabs();
    void addPropertyTrimsAndTakesDefaults();
    void propertyFormWritesEveryField();
    void renamingFollowsToItemAndBuildings();
    void typingKeepsTheCursor();
    void propertyWithUnitsIsNotDeleted();
    void deletingPropertyAsksAndSelectsFirst();
    void newUnitFollowsTheFilter();
    void unitFormWritesEveryField();
    void deactivateKeepsUnitAndActiveBringsItBack();
    void storedValuesTheListsLackAreKept_data();
    void storedValuesTheListsLackAreKept();
    void colourPickAndCancel();
    void followsChangesMadeElsewhere();
    void listsFollowSingleChangesRowByRow_data();
    void listsFollowSingleChangesRowByRow();
    void currentPropertyRemovedElsewhereChoosesTheFirst();
    void unitMovedOutOfTheFilterStaysUntilTheListIsRefreshed();

private:
    // Properties "Haus A" and "Haus B", room type "Doppelzimmer", units
    // "A1" (Haus A) and "B1" (Haus B).
    void fill();

    // Windows get this as a raw pointer. They are locals of the test functions, so they are
    // destroyed before cleanup() releases the store.
    std::unique_ptr<DataStore> store;
    std::unique_ptr<PromptRecorder> prompts;
    // Ids handed out by the store in fill(). The same test object serves all tests, so until
    // fill() runs they still hold the values of an earlier test, which mean nothing in the new
    // store.
    int houseA = 0;
    int houseB = 0;
    int typeId = 0;
    int unitA = 0;
    int unitB = 0;
};

// Runs before each test function and again before each data row, so no record or recorded prompt
// carries over from one row to the next.
void TestObjectManagementWindow::init()
{
    store = std::make_unique<DataStore>();
    prompts = std::make_unique<PromptRecorder>();
}

// Also runs after a failed comparison, which returns early from the test function.
void TestObjectManagementWindow::cleanup()
{
    prompts.reset();
    store.reset();
}

// Properties and the room type come first because the units need their ids. The order also fixes
// the rows the tests rely on: "Haus A" and "A1" are row 0, "Haus B" and "B1" are row 1. `building`
// is left unset here, although renamingFollowsToItemAndBuildings() expects it to hold the
// property's name.
void TestObjectManagementWindow::fill()
{
    Property a;
    a.name = QStringLiteral("Haus A");
    // The two properties have different colours, so a swatch tells which of them it was drawn for.
    a.color = QStringLiteral("#E91E8C");
    houseA = store->reference().addProperty(a);
    Property b;
    b.name = QStringLiteral("Haus B");
    b.color = QStringLiteral("#2196F3");
    houseB = store->reference().addProperty(b);
    RoomType type;
    type.name = QStringLiteral("Doppelzimmer");
    typeId = store->reference().addRoomType(type);
    Room roomA;
    roomA.name = QStringLiteral("A1");
    roomA.room_type_id = typeId;
    roomA.property_id = houseA;
    unitA = store->reference().addRoom(roomA);
    Room roomB;
    roomB.name = QStringLiteral("B1");
    roomB.room_type_id = typeId;
    roomB.property_id = houseB;
    unitB = store->reference().addRoom(roomB);
}

void TestObjectManagementWindow::emptyModel()
{
    // fill() is left out on purpose: with no records, the lists must be empty and the form fields
    // checked below disabled.
    ObjectManagementWindow window(store.get());
    prompts->attach(&window);
    QSignalSpy changed(&window, &ObjectManagementWindow::dataChanged);
    QCOMPARE(window.m_propertyList->model()->rowCount(), 0);
    QCOMPARE(window.m_roomList->model()->rowCount(), 0);
    QVERIFY(!window.m_nameEdit->isEnabled());
    QVERIFY(!window.m_colorButton->isEnabled());
    QVERIFY(!window.m_roomNameEdit->isEnabled());
    QVERIFY(!window.m_activeCheck->isEnabled());

    // "Objekt bearbeiten" without a property asks for a new one.
    QString asked;
    // The question is cancelled; it is opened just to read its title and label. The edit button
    // has nothing to edit here and falls back to the question for a new property.
    answerName(this, QString(), false, &asked);
    buttonWithTip(&window, QStringLiteral("Objekt bearbeiten"))->click();
    QCOMPARE(asked, QStringLiteral("Neues Objekt|Name des Objekts:"));
    QCOMPARE(store->properties().size(), 0);

    // Both buttons have to stop at the hint, since a new unit needs a property to belong to. No
    // name answer is prepared for them.
    for (const QString &tip : {QStringLiteral("Neue Mieteinheit"), QStringLiteral("Mieteinheit bearbeiten")}) {
        // Without clearing, the second round would find two titles and the comparison with a
        // single one would fail.
        prompts->requests.clear();
        buttonWithTip(&window, tip)->click();
        QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Hinweis")});
        QCOMPARE(prompts->lastText(), QStringLiteral("Bitte legen Sie zuerst ein Objekt an."));
    }
    QCOMPARE(store->rooms().size(), 0);
    QCOMPARE(changed.count(), 0);
}

void TestObjectManagementWindow::layoutAndTabs()
{
    ObjectManagementWindow window(store.get());
    prompts->attach(&window);
    QCOMPARE(window.windowTitle(), QStringLiteral("Objektverwaltung"));
    QCOMPARE(window.minimumSize(), QSize(780, 520));
    QCOMPARE(window.size(), QSize(860, 560));
    QCOMPARE(window.m_tabs->tabText(0), QStringLiteral("Objekte"));
    QCOMPARE(window.m_tabs->tabText(1), QStringLiteral("Mieteinheiten"));
    // Both counts are 7 because no property is loaded. A stored zone that the list lacks takes an
    // additional entry, which storedValuesTheListsLackAreKept() depends on.
    QCOMPARE(ObjectManagementWindow::timeZones().size(), 7);
    QCOMPARE(window.m_timezoneCombo->count(), 7);
    QCOMPARE(window.m_checkInEdit->displayFormat(), QStringLiteral("HH:mm:ss"));
    QCOMPARE(window.m_childAgeSpin->maximum(), 18);
    QCOMPARE(window.m_childDiscountSpin->suffix(), QStringLiteral(" %"));
    QCOMPARE(window.m_propertyFilter->itemText(0), QStringLiteral("Alle Objekte"));
    // The tooltips are how buttonWithTip() finds the buttons, so changing a text in the window
    // breaks the other tests as well. Conversion from UTF-8 is needed for the umlaut in "löschen".
    for (const char *tip : {"Neues Objekt", "Objekt bearbeiten", "Objekt löschen", "Neue Mieteinheit",
                            "Mieteinheit bearbeiten", "Mieteinheit löschen"}) {
        QPushButton *button = buttonWithTip(&window, QString::fromUtf8(tip));
        // The pointer is checked before the size is read, and the tooltip is given as the message
        // so that a failure names the button.
        QVERIFY2(button, tip);
        QCOMPARE(button->width(), 28);
        // The width is fixed, while the height may be larger than 28.
        QVERIFY(button->height() >= 28);
    }

    window.setCurrentTab(1);
    QCOMPARE(window.m_tabs->currentIndex(), 1);
    // An index past the tabs and a negative one must both be ignored, leaving tab 1 current.
    window.setCurrentTab(2);
    window.setCurrentTab(-1);
    QCOMPARE(window.m_tabs->currentIndex(), 1);

    // "Schließen" only closes.
    window.show();
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Schließen"))
            button->click();
    }
    // A dialog's result starts as Rejected (0), so Accepted shows that the click really closed it.
    QCOMPARE(window.result(), int(QDialog::Accepted));
}

void TestObjectManagementWindow::addPropertyTrimsAndTakesDefaults()
{
    fill();
    ObjectManagementWindow window(store.get());
    prompts->attach(&window);
    QSignalSpy changed(&window, &ObjectManagementWindow::dataChanged);
    // Two blanks on either side: they must be gone from the stored name, the list and the form.
    answerName(this, QStringLiteral("  Haus am See  "));
    buttonWithTip(&window, QStringLiteral("Neues Objekt"))->click();

    // Adding also selects the new property and loads it into the form. That loading must not count
    // as an edit, so the signal comes once.
    QCOMPARE(changed.count(), 1);
    // New properties are appended, so the last one is the one just added.
    const Property added = store->properties().last();
    QCOMPARE(added.name, QStringLiteral("Haus am See"));
    QCOMPARE(added.color, QStringLiteral("#E91E8C"));
    QCOMPARE(added.timezone, QStringLiteral("Europe/Berlin"));
    QCOMPARE(added.check_in_from, QTime(15, 0));
    QCOMPARE(added.check_out_until, QTime(12, 0));
    QCOMPARE(window.m_currentPropertyId, added.id);
    QCOMPARE(window.m_propertyList->currentIndex().data().toString(), QStringLiteral("Haus am See"));
    QCOMPARE(window.m_nameEdit->text(), QStringLiteral("Haus am See"));
    // The unit page offers it at once.
    QVERIFY(window.m_propertyFilter->findData(added.id) > 0);

    // Blank names and cancelled questions add nothing.
    answerName(this, QStringLiteral("   "));
    buttonWithTip(&window, QStringLiteral("Neues Objekt"))->click();
    answerName(this, QStringLiteral("Haus C"), false);
    buttonWithTip(&window, QStringLiteral("Neues Objekt"))->click();
    // Two properties from fill() plus the one added above; neither of the later questions adds a
    // fourth.
    QCOMPARE(store->properties().size(), 3);
    QCOMPARE(changed.count(), 1);
}

void TestObjectManagementWindow::propertyFormWritesEveryField()
{
    fill();
    ObjectManagementWindow window(store.get());
    prompts->attach(&window);
    QSignalSpy changed(&window, &ObjectManagementWindow::dataChanged);
    // The first property is chosen as soon as the window opens, so the edits below go to houseA
    // without a click in the list.
    QCOMPARE(window.m_currentPropertyId, houseA);
    // The setters fire the same change signals as typing does, and each value is stored at once,
    // without a save step. Each new value has to differ from the loaded one, because a widget set
    // to the value it already has reports no change.
    window.m_timezoneCombo->setCurrentText(QStringLiteral("UTC"));
    window.m_checkInEdit->setTime(QTime(14, 30));
    window.m_checkOutEdit->setTime(QTime(10, 0));
    window.m_streetEdit->setText(QStringLiteral(" Seeweg 1 "));
    window.m_zipEdit->setText(QStringLiteral("12345"));
    window.m_cityEdit->setText(QStringLiteral("Seestadt"));
    window.m_stateEdit->setText(QStringLiteral("Bayern"));
    window.m_countryEdit->setText(QStringLiteral("Deutschland"));
    window.m_amenitiesEdit->setPlainText(QStringLiteral("Sauna"));
    window.m_childAgeSpin->setValue(10);
    window.m_childDiscountSpin->setValue(25.5);
    // Eleven fields were changed above, one signal each. A field added to this block raises the
    // number here and after the switch to the other property.
    QCOMPARE(changed.count(), 11);

    const Property stored = *store->reference().propertyById(houseA);
    QCOMPARE(stored.timezone, QStringLiteral("UTC"));
    QCOMPARE(stored.check_in_from, QTime(14, 30));
    QCOMPARE(stored.check_out_until, QTime(10, 0));
    QCOMPARE(stored.street, QStringLiteral(" Seeweg 1 ")); // address lines as typed
    QCOMPARE(stored.zip, QStringLiteral("12345"));
    QCOMPARE(stored.city, QStringLiteral("Seestadt"));
    QCOMPARE(stored.federal_state, QStringLiteral("Bayern"));
    QCOMPARE(stored.country, QStringLiteral("Deutschland"));
    QCOMPARE(stored.amenities, QStringLiteral("Sauna"));
    QCOMPARE(stored.child_discount_age, 10);
    QCOMPARE(stored.child_discount_percent, 25.5);

    // Choosing the other property loads it without writing anything.
    chooseRow(window.m_propertyList, 1);
    // Loading "Haus B" fills the very widgets that write on change. If those writes were not held
    // back, the count would rise above 11 or the street of "Haus A" would end up in "Haus B".
    QCOMPARE(window.m_currentPropertyId, houseB);
    QCOMPARE(window.m_streetEdit->text(), QString());
    QCOMPARE(changed.count(), 11);
    QCOMPARE(store->reference().propertyById(houseB)->street, QString());
}

void TestObjectManagementWindow::renamingFollowsToItemAndBuildings()
{
    fill();
    ObjectManagementWindow window(store.get());
    prompts->attach(&window);
    // Unlike the address lines, the name is trimmed on its way to the store and the list.
    window.m_nameEdit->setText(QStringLiteral("  Haus Nord "));
    QCOMPARE(rowText(window.m_propertyList, 0), QStringLiteral("Haus Nord"));
    QCOMPARE(store->reference().propertyById(houseA)->name, QStringLiteral("Haus Nord"));
    // `building` repeats the property's name inside each unit, so a rename has to reach the units
    // of that property and leave those of others alone.
    QCOMPARE(store->reference().roomById(unitA)->building, QStringLiteral("Haus Nord"));
    QCOMPARE(store->reference().roomById(unitB)->building, QStringLiteral("Haus B"));

    // Focus and the whole name selected for "Objekt bearbeiten".
    window.show();
    // Selecting through focus needs a window that is really on screen, hence the wait.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    buttonWithTip(&window, QStringLiteral("Objekt bearbeiten"))->click();
    // Compared with the field's own text, so the check holds whether or not the blanks typed above
    // are still in it. As that text is not empty, a missing selection fails.
    QCOMPARE(window.m_nameEdit->selectedText(), window.m_nameEdit->text());
}

void TestObjectManagementWindow::typingKeepsTheCursor()
{
    // The window's own writes come back as model changes; they must not
    // reload the form under the user's hands.
    fill();
    ObjectManagementWindow window(store.get());
    prompts->attach(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.m_nameEdit->setFocus();
    window.m_nameEdit->setCursorPosition(4); // "Haus| A"
    // Two keys are needed to catch a reload. After "-" the name is stored; if the form were then
    // reloaded, the cursor would jump to the end and "X" would give "Haus- AX". Left alone, the
    // cursor moves from 4 to 6 and the text becomes "Haus-X A".
    QTest::keyClicks(window.m_nameEdit, QStringLiteral("-X"));
    QCOMPARE(window.m_nameEdit->text(), QStringLiteral("Haus-X A"));
    QCOMPARE(window.m_nameEdit->cursorPosition(), 6);
    QCOMPARE(store->reference().propertyById(houseA)->name, QStringLiteral("Haus-X A"));

    // A field on a hidden tab cannot take the focus, so the unit page has to be shown first.
    window.setCurrentTab(1);
    window.m_roomNameEdit->setFocus();
    // Between "A" and "1", so typing "b" gives "Ab1".
    window.m_roomNameEdit->setCursorPosition(1);
    QTest::keyClicks(window.m_roomNameEdit, QStringLiteral("b"));
    QCOMPARE(window.m_roomNameEdit->text(), QStringLiteral("Ab1"));
    QCOMPARE(rowText(window.m_roomList, 0), QStringLiteral("Ab1"));
    QCOMPARE(store->reference().roomById(unitA)->name, QStringLiteral("Ab1"));
}

void TestObjectManagementWindow::propertyWithUnitsIsNotDeleted()
{
    fill();
    Room inactive = *store->reference().roomById(unitB);
    // Made inactive to show that such a unit still belongs to its property and blocks the deletion
    // just as an active one does.
    inactive.is_active = false;
    store->reference().updateRoom(inactive);
    ObjectManagementWindow window(store.get());
    prompts->attach(&window);
    QSignalSpy changed(&window, &ObjectManagementWindow::dataChanged);
    chooseRow(window.m_propertyList, 1);
    buttonWithTip(&window, QStringLiteral("Objekt löschen"))->click();
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Objekt löschen")});
    // Ok as the sole button makes this a notice; there is nothing to confirm and the property
    // stays.
    QCOMPARE(prompts->requests.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(prompts->lastText(),
             QStringLiteral("Das Objekt kann nicht gelöscht werden, solange Mieteinheiten zugeordnet sind."));
    QVERIFY(store->reference().propertyById(houseB));
    QCOMPARE(changed.count(), 0);
}

void TestObjectManagementWindow::deletingPropertyAsksAndSelectsFirst()
{
    fill();
    Property empty;
    // "Haus C" gets no units; with one, the deletion would be refused before the question is
    // asked.
    empty.name = QStringLiteral("Haus C");
    const int houseC = store->reference().addProperty(empty);
    ObjectManagementWindow window(store.get());
    prompts->attach(&window);
    QSignalSpy changed(&window, &ObjectManagementWindow::dataChanged);
    chooseRow(window.m_propertyList, 2);

    // Declining must change nothing and signal nothing, so the count of 1 further down stems from
    // the second click alone.
    prompts->answers = {QMessageBox::No};
    buttonWithTip(&window, QStringLiteral("Objekt löschen"))->click();
    QCOMPARE(prompts->lastText(), QStringLiteral("Möchten Sie das Objekt 'Haus C' wirklich löschen?"));
    QVERIFY(store->reference().propertyById(houseC));

    prompts->answers = {QMessageBox::Yes};
    buttonWithTip(&window, QStringLiteral("Objekt löschen"))->click();
    QVERIFY(!store->reference().propertyById(houseC));
    QCOMPARE(changed.count(), 1);
    // The additional parentheses keep the comma inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(itemTexts(window.m_propertyList), (QStringList{"Haus A", "Haus B"}));
    QCOMPARE(window.m_propertyList->currentIndex().row(), 0);
    QCOMPARE(window.m_currentPropertyId, houseA);
    // The filter on the unit page must lose the property too, or it could still be chosen there.
    QCOMPARE(window.m_propertyFilter->findData(houseC), -1);
}

void TestObjectManagementWindow::newUnitFollowsTheFilter()
{
    fill();
    ObjectManagementWindow window(store.get());
    prompts->attach(&window);
    QSignalSpy changed(&window, &ObjectManagementWindow::dataChanged);
    // Entries are looked up by id rather than by position, because index 0 is the entry for all
    // properties.
    window.m_propertyFilter->setCurrentIndex(window.m_propertyFilter->findData(houseB));
    QCOMPARE(itemTexts(window.m_roomList), QStringList{"B1"});

    QString asked;
    answerName(this, QStringLiteral(" B2 "), true, &asked);
    buttonWithTip(&window, QStringLiteral("Neue Mieteinheit"))->click();
    QCOMPARE(asked, QStringLiteral("Neue Mieteinheit|Name der Mieteinheit:"));
    const Room b2 = store->rooms().last();
    QCOMPARE(b2.name, QStringLiteral("B2"));
    // The question asks for a name only. The property comes from the filter, `building` follows
    // from that property, and the type is the only one that exists.
    QCOMPARE(b2.property_id, houseB);
    QCOMPARE(b2.building, QStringLiteral("Haus B"));
    QCOMPARE(b2.room_type_id, typeId);
    QVERIFY(b2.is_active);
    QCOMPARE(window.m_roomList->currentIndex().data().toString(), QStringLiteral("B2"));
    QCOMPARE(window.m_currentRoomId, b2.id);
    QCOMPARE(changed.count(), 1);

    window.m_propertyFilter->setCurrentIndex(0);
    QCOMPARE(itemTexts(window.m_roomList), (QStringList{"A1", "B1", "B2"}));
    QCOMPARE(window.m_currentRoomId, b2.id); // the choice survives the filter
    // Prepared before the first click but used by the second. The first click finds a chosen unit,
    // asks nothing and leaves the three units as they are, so the answer is still waiting when the
    // next one opens the question.
    answerName(this, QStringLiteral("X1"));
    buttonWithTip(&window, QStringLiteral("Mieteinheit bearbeiten"))->click(); // a unit is chosen: no question
    QCOMPARE(store->rooms().size(), 3);
    // Set directly, because 0 stands for no chosen unit and the list still has a current row.
    window.m_currentRoomId = 0;
    buttonWithTip(&window, QStringLiteral("Mieteinheit bearbeiten"))->click(); // none: a new one
    QCOMPARE(store->rooms().last().name, QStringLiteral("X1"));
    // With the filter on all properties the unit goes to houseA, which here is both the first
    // property and the one current on the property page.
    QCOMPARE(store->rooms().last().property_id, houseA);
}

void TestObjectManagementWindow::unitFormWritesEveryField()
{
    fill();
    RoomType suite;
    suite.name = QStringLiteral("Suite");
    // A second type is needed so that choosing it in the form is a real change.
    const int suiteId = store->reference().addRoomType(suite);
    ObjectManagementWindow window(store.get());
    prompts->attach(&window);
    QSignalSpy changed(&window, &ObjectManagementWindow::dataChanged);
    QCOMPARE(window.m_currentRoomId, unitA);
    window.m_roomTypeCombo->setCurrentIndex(window.m_roomTypeCombo->findData(suiteId));
    // Changes two stored fields, the property id and `building`, but signals once, so the four
    // edits give a count of 4.
    window.m_roomPropertyCombo->setCurrentIndex(window.m_roomPropertyCombo->findData(houseB));
    window.m_floorEdit->setText(QStringLiteral("2"));
    window.m_descriptionEdit->setPlainText(QStringLiteral("Seeblick"));
    QCOMPARE(changed.count(), 4);
    const Room stored = *store->reference().roomById(unitA);
    QCOMPARE(stored.room_type_id, suiteId);
    QCOMPARE(stored.property_id, houseB);
    QCOMPARE(stored.building, QStringLiteral("Haus B"));
    QCOMPARE(stored.floor, QStringLiteral("2"));
    QCOMPARE(stored.description, QStringLiteral("Seeblick"));
    // A unit moved to another property stays listed until the next refresh.
    window.m_propertyFilter->setCurrentIndex(window.m_propertyFilter->findData(houseA));
    // "A1" was the only unit of "Haus A". Once it has moved, filtering on that property leaves an
    // empty list, and the form has to be disabled because it no longer shows a unit.
    QCOMPARE(window.m_roomList->model()->rowCount(), 0);
    QVERIFY(!window.m_roomNameEdit->isEnabled());
}

void TestObjectManagementWindow::deactivateKeepsUnitAndActiveBringsItBack()
{
    fill();
    ObjectManagementWindow window(store.get());
    prompts->attach(&window);
    QSignalSpy changed(&window, &ObjectManagementWindow::dataChanged);
    chooseRow(window.m_roomList, 1);

    // The answer No has to leave the unit active.
    prompts->answers = {QMessageBox::No};
    buttonWithTip(&window, QStringLiteral("Mieteinheit löschen"))->click();
    QCOMPARE(prompts->requests.first().title, QStringLiteral("Mieteinheit löschen"));
    QCOMPARE(prompts->lastText(), QStringLiteral("Möchten Sie 'B1' wirklich deaktivieren?"));
    QVERIFY(store->reference().roomById(unitB)->is_active);

    prompts->answers = {QMessageBox::Yes};
    buttonWithTip(&window, QStringLiteral("Mieteinheit löschen"))->click();
    // The button says "löschen" but just clears is_active. The record stays, so the store still
    // has two units and the list still shows "B1".
    QVERIFY(!store->reference().roomById(unitB)->is_active);
    QCOMPARE(store->rooms().size(), 2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(itemTexts(window.m_roomList), (QStringList{"A1", "B1"}));
    // After the deactivation the first row is chosen again, which is why "B1" has to be picked
    // once more below.
    QCOMPARE(window.m_roomList->currentIndex().row(), 0);

    chooseRow(window.m_roomList, 1);
    QVERIFY(!window.m_activeCheck->isChecked());
    // click() toggles the box and writes at once: the second signal after the one for the
    // deactivation.
    window.m_activeCheck->click();
    QVERIFY(store->reference().roomById(unitB)->is_active);
    QCOMPARE(changed.count(), 2);
}

void TestObjectManagementWindow::storedValuesTheListsLackAreKept_data()
{
    // The text in this column selects the branches of the test by exact comparison or by its
    // ending, so a new row needs matching branches there.
    QTest::addColumn<QString>("what");
    QTest::newRow("time zone") << "timezone";
    QTest::newRow("unknown type") << "type";
    QTest::newRow("no type") << "no type";
    QTest::newRow("unknown property") << "property";
    QTest::newRow("no property") << "no property";
}

void TestObjectManagementWindow::storedValuesTheListsLackAreKept()
{
    QFETCH(QString, what);
    fill();
    Property house = *store->reference().propertyById(houseA);
    // Set for every row, not just the time zone one, because the check after the edit expects this
    // zone in all of them.
    house.timezone = QStringLiteral("Asia/Tokyo");
    store->reference().updateProperty(house);
    Room unit = *store->reference().roomById(unitA);
    if (what == "type")
        unit.room_type_id = 999;
    else if (what == "no type")
        unit.room_type_id = 0;
    else if (what == "property")
        unit.property_id = 998;
    else if (what == "no property")
        unit.property_id = 0;
    // Stored before the window exists, so the window meets the odd value when it first loads the
    // record.
    store->reference().updateRoom(unit);

    ObjectManagementWindow window(store.get());
    prompts->attach(&window);
    // "type" and "no type" share the ending and lead to the type box; both property rows fall
    // through to the last case.
    QComboBox *combo = what == "timezone"             ? window.m_timezoneCombo
                       : what.endsWith(QLatin1String("type")) ? window.m_roomTypeCombo
                                                      : window.m_roomPropertyCombo;
    // While such a record is shown, the box holds one entry more than it offers. For types that is
    // 1 offered plus 1 kept, so count() is 2 and `offered` is 1.
    const int offered = combo->count() - 1;
    // Read now, because the box changes once another record is chosen.
    const QString shown = combo->currentText();
    // An unrelated edit stores the form and keeps the value.
    if (what == "timezone")
        window.m_cityEdit->setText(QStringLiteral("Kyoto"));
    else
        window.m_floorEdit->setText(QStringLiteral("EG"));
    const Property storedHouse = *store->reference().propertyById(houseA);
    const Room storedUnit = *store->reference().roomById(unitA);
    // An edit writes the whole form back. Had the box fallen back to a listed entry, the edit of
    // the floor or the city would have stored that entry as well.
    QCOMPARE(storedHouse.timezone, QStringLiteral("Asia/Tokyo"));
    QCOMPARE(storedUnit.room_type_id, unit.room_type_id);
    QCOMPARE(storedUnit.property_id, unit.property_id);
    if (what == "timezone")
        QCOMPARE(shown, QStringLiteral("Asia/Tokyo"));
    else if (what == "type")
        QCOMPARE(shown, QStringLiteral("Unbekannter Typ (999)"));
    else if (what == "no type")
        QCOMPARE(shown, QStringLiteral("Kein Typ"));
    else if (what == "property")
        QCOMPARE(shown, QStringLiteral("Unbekanntes Objekt (998)"));
    else
        QCOMPARE(shown, QStringLiteral("Kein Objekt"));

    // The kept entry belongs to its record only.
    if (what == "timezone")
        chooseRow(window.m_propertyList, 1);
    else
        chooseRow(window.m_roomList, 1);
    // The second record has a listed value, so the additional entry must be gone; otherwise it
    // could be chosen for a record it never belonged to.
    QCOMPARE(combo->count(), offered);
    QCOMPARE(combo->findText(shown), -1);

    // Back on it, choosing an offered entry stores that.
    if (what == "timezone") {
        chooseRow(window.m_propertyList, 0);
        combo->setCurrentText(QStringLiteral("Europe/Paris"));
        QCOMPARE(store->reference().propertyById(houseA)->timezone, QStringLiteral("Europe/Paris"));
    } else {
        chooseRow(window.m_roomList, 0);
        combo->setCurrentIndex(0);
        const Room chosen = *store->reference().roomById(unitA);
        // Compared with the entry's own data, so the test does not depend on which type or
        // property comes first.
        QCOMPARE(what.endsWith(QLatin1String("type")) ? chosen.room_type_id : chosen.property_id,
                 combo->itemData(0).toInt());
    }
}

void TestObjectManagementWindow::colourPickAndCancel()
{
    fill();
    ObjectManagementWindow window(store.get());
    prompts->attach(&window);
    QSignalSpy changed(&window, &ObjectManagementWindow::dataChanged);
    QString title;
    onNextModal<QColorDialog>(this, [&title](QColorDialog *dialog) {
        title = dialog->windowTitle();
        // A colour is set before rejecting, so the test would notice if merely touching the dialog
        // changed the property.
        dialog->setCurrentColor(QColor(0x12, 0xAB, 0x34));
        dialog->reject();
    });
    window.m_colorButton->click();
    QCOMPARE(title, QStringLiteral("Objektfarbe"));
    QCOMPARE(store->reference().propertyById(houseA)->color, QStringLiteral("#E91E8C"));
    QCOMPARE(changed.count(), 0);

    onNextModal<QColorDialog>(this, [](QColorDialog *dialog) {
        // The dialog must open with the stored colour, which also shows that the cancelled choice
        // left no trace.
        QCOMPARE(dialog->currentColor(), QColor(QStringLiteral("#E91E8C")));
        dialog->setCurrentColor(QColor(0x12, 0xAB, 0x34));
        dialog->accept();
    });
    window.m_colorButton->click();
    // Stored in lower case, as QColor::name() writes it, unlike the literals in fill().
    QCOMPARE(store->reference().propertyById(houseA)->color, QStringLiteral("#12ab34"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(window.m_colorButton->styleSheet().contains(QLatin1String("background-color: #12ab34;")));
    const QImage swatch = qvariant_cast<QIcon>(window.m_propertyList->model()->index(0, 0).data(Qt::DecorationRole))
                             .pixmap(18, 18)
                             .toImage();
    // The middle of an 18 by 18 swatch, away from any border or rounded corner.
    QCOMPARE(swatch.pixelColor(9, 9), QColor(0x12, 0xAB, 0x34));
    QCOMPARE(window.m_currentPropertyId, houseA);
}

void TestObjectManagementWindow::followsChangesMadeElsewhere()
{
    fill();
    ObjectManagementWindow window(store.get());
    prompts->attach(&window);
    QSignalSpy changed(&window, &ObjectManagementWindow::dataChanged);
    // "B1" belongs to the property renamed below, so the form has to pick up the new name as well.
    chooseRow(window.m_roomList, 1);

    Room c1;
    c1.name = QStringLiteral("C1");
    c1.property_id = houseA;
    store->reference().addRoom(c1);
    Property renamed = *store->reference().propertyById(houseB);
    renamed.name = QStringLiteral("Haus Süd");
    store->reference().updateProperty(renamed);

    QCOMPARE(itemTexts(window.m_roomList), (QStringList{"A1", "B1", "C1"}));
    QCOMPARE(window.m_currentRoomId, unitB); // the chosen unit stays chosen
    QCOMPARE(itemTexts(window.m_propertyList), (QStringList{"Haus A", "Haus Süd"}));
    QCOMPARE(window.m_roomPropertyCombo->currentText(), QStringLiteral("Haus Süd"));
    QCOMPARE(changed.count(), 0); // nothing of this window's own
}

void TestObjectManagementWindow::listsFollowSingleChangesRowByRow_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("properties");
    QTest::addColumn<QStringList>("units");
    // Each row gives the full lists expected after the change, including the one that should stay
    // as it was.
    QTest::newRow("unit added") << "add unit" << QStringList{"Haus A", "Haus B"} << QStringList{"A1", "B1", "C1"};
    QTest::newRow("unit renamed") << "rename unit" << QStringList{"Haus A", "Haus B"}
                                  << QStringList{"A0", "B1"};
    QTest::newRow("property added") << "add property" << QStringList{"Haus A", "Haus B", "Haus C"}
                                    << QStringList{"A1", "B1"};
    // Recolouring alters no text, so here the lists stay equal and the swatch check at the end of
    // the test carries the proof.
    QTest::newRow("property recoloured") << "recolour" << QStringList{"Haus A", "Haus B"}
                                         << QStringList{"A1", "B1"};
}

void TestObjectManagementWindow::listsFollowSingleChangesRowByRow()
{
    QFETCH(QString, change);
    QFETCH(QStringList, properties);
    QFETCH(QStringList, units);
    fill();
    ObjectManagementWindow window(store.get());
    prompts->attach(&window);
    // Row 1 rather than 0 in both lists: a refresh that falls back to the first row would
    // otherwise go unnoticed.
    chooseRow(window.m_propertyList, 1);
    chooseRow(window.m_roomList, 1);
    // A model reset makes a view drop its current row and selection. Counting resets from here on
    // shows that the change came in as inserted or updated rows instead.
    QSignalSpy propertyResets(window.m_propertyList->model(), &QAbstractItemModel::modelReset);
    QSignalSpy unitResets(window.m_roomList->model(), &QAbstractItemModel::modelReset);

    if (change == "add unit") {
        Room c1;
        c1.name = QStringLiteral("C1");
        c1.property_id = houseA;
        store->reference().addRoom(c1);
    } else if (change == "rename unit") {
        Room renamed = *store->reference().roomById(unitA);
        renamed.name = QStringLiteral("A0");
        store->reference().updateRoom(renamed);
    } else if (change == "add property") {
        Property c;
        c.name = QStringLiteral("Haus C");
        store->reference().addProperty(c);
    } else {
        Property recoloured = *store->reference().propertyById(houseB);
        recoloured.color = QStringLiteral("#123456");
        store->reference().updateProperty(recoloured);
    }

    QCOMPARE(itemTexts(window.m_propertyList), properties);
    QCOMPARE(itemTexts(window.m_roomList), units);
    QCOMPARE(propertyResets.count(), 0);
    QCOMPARE(unitResets.count(), 0);
    // The chosen rows stay chosen, in the view as in the form.
    QCOMPARE(window.m_propertyList->currentIndex().row(), 1);
    // Qt keeps the current row and the selected rows apart, so both are checked.
    QVERIFY(window.m_propertyList->selectionModel()->isRowSelected(1, QModelIndex()));
    QCOMPARE(window.m_currentPropertyId, houseB);
    QCOMPARE(window.m_roomList->currentIndex().row(), 1);
    QVERIFY(window.m_roomList->selectionModel()->isRowSelected(1, QModelIndex()));
    QCOMPARE(window.m_currentRoomId, unitB);
    QCOMPARE(window.m_roomNameEdit->text(), QStringLiteral("B1"));
    // Unit B1 wears its property's colour.
    const QImage swatch = qvariant_cast<QIcon>(window.m_roomList->model()->index(1, 0).data(Qt::DecorationRole))
                              .pixmap(18, 18)
                              .toImage();
    // In the recolouring row the icon must turn to "#123456" although the unit itself was not
    // written; in the other rows it keeps the "#2196F3" from fill().
    QCOMPARE(swatch.pixelColor(9, 9), QColor(store->reference().propertyById(houseB)->color));
}

void TestObjectManagementWindow::currentPropertyRemovedElsewhereChoosesTheFirst()
{
    fill();
    Property c;
    c.name = QStringLiteral("Haus C");
    const int houseC = store->reference().addProperty(c);
    // "Haus D" stands after "Haus C" so that the view has a neighbour to move to. Without it the
    // check for the first row would prove less.
    Property d;
    d.name = QStringLiteral("Haus D");
    store->reference().addProperty(d);
    ObjectManagementWindow window(store.get());
    prompts->attach(&window);
    chooseRow(window.m_propertyList, 2);
    QCOMPARE(window.m_nameEdit->text(), QStringLiteral("Haus C"));

    // Goes straight to the store, so no question is asked and the window learns of it only through
    // the change.
    store->reference().deleteProperty(houseC);
    QCOMPARE(itemTexts(window.m_propertyList), (QStringList{"Haus A", "Haus B", "Haus D"}));
    // Not the neighbour the view would move to: the first, as after any refresh.
    QCOMPARE(window.m_propertyList->currentIndex().row(), 0);
    QCOMPARE(window.m_currentPropertyId, houseA);
    QCOMPARE(window.m_nameEdit->text(), QStringLiteral("Haus A"));
    QCOMPARE(window.m_propertyFilter->findData(houseC), -1);
}

void TestObjectManagementWindow::unitMovedOutOfTheFilterStaysUntilTheListIsRefreshed()
{
    fill();
    ObjectManagementWindow window(store.get());
    prompts->attach(&window);
    window.m_propertyFilter->setCurrentIndex(window.m_propertyFilter->findData(houseA));
    QCOMPARE(itemTexts(window.m_roomList), QStringList{"A1"});

    // The form moves the unit it shows; list and form keep it.
    window.m_roomPropertyCombo->setCurrentIndex(window.m_roomPropertyCombo->findData(houseB));
    // A second edit after the move shows that the form still writes to the same unit and that its
    // own writes do not refresh the filtered list.
    window.m_floorEdit->setText(QStringLiteral("1"));
    QCOMPARE(store->reference().roomById(unitA)->property_id, houseB);
    QCOMPARE(itemTexts(window.m_roomList), QStringList{"A1"});
    QCOMPARE(window.m_currentRoomId, unitA);
    QVERIFY(window.m_roomNameEdit->isEnabled());

    // A change made elsewhere refreshes the list: the unit leaves it.
    Room a2;
    // Belongs to the filtered property, so it stays in the list while "A1", now in "Haus B", drops
    // out.
    a2.name = QStringLiteral("A2");
    a2.property_id = houseA;
    const int unitA2 = store->reference().addRoom(a2);
    QCOMPARE(itemTexts(window.m_roomList), QStringList{"A2"});
    // The chosen unit has left the list, so the first remaining one takes its place in the form.
    QCOMPARE(window.m_currentRoomId, unitA2);
}

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included below; without
// it the meta-object code is missing and linking fails.
QUELMONT_TEST_MAIN(TestObjectManagementWindow)
#include "TestObjectManagementWindow.moc"
