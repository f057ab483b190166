/*
 * Drives BookingGroupDialog without showing it: each test fills a fresh DataStore, builds the
 * dialog with a model and a group or with null for either, clicks a button of its button box and
 * then reads the outcome. Field values are set directly on the dialog's widgets, and the results
 * come from group(), result() and the groupSaved signal. Guests have to be stored before the
 * dialog is built, because the tests compare the contact list with the guests present at that
 * moment.
 */
#include "booking_ui/bookinggroupdialog.h"
#include "fixtures/stays.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "support/testmain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>

#include <memory>

class TestBookingGroupDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Qt Test runs this before every data row as well as every test function, so no guest stored
    // for one row is left over in the next.
    void init() { store = std::make_unique<DataStore>(); }
    void cleanup() { store.reset(); }

    void newGroupTakesTheDefaults_data();
    void newGroupTakesTheDefaults();
    void editedGroupLoadsAndKeepsItsId();
    void unknownTypeAndContactFallBackToTheFirst();
    void cancelLeavesTheRecord();

private:
    // Returns the id the store gave the guest, which the tests later compare with
    // contact_guest_id.
    int storedGuest(const QString &first, const QString &last)
    {
        Guest guest = Fixtures::namedGuest(first, last);
        return store->guestService().addGuest(guest);
    }
    // Clicking the real button takes the same signal path as a user would, and the dialog's result
    // is set even though exec() is never called.
    static void press(QDialog &dialog, QDialogButtonBox::StandardButton which)
    {
        dialog.findChild<QDialogButtonBox *>()->button(which)->click();
    }

    std::unique_ptr<DataStore> store;
};

void TestBookingGroupDialog::newGroupTakesTheDefaults_data()
{
    QTest::addColumn<bool>("withModel");
    QTest::addColumn<bool>("withGuests");
    // The three rows separate an empty guest list from a missing model: both must leave the
    // contact list empty and the contact id at 0.
    QTest::newRow("guests") << true << true;
    QTest::newRow("no guests") << true << false;
    QTest::newRow("no model") << false << false;
}

void TestBookingGroupDialog::newGroupTakesTheDefaults()
{
    QFETCH(bool, withModel);
    QFETCH(bool, withGuests);
    // Stays 0 when no guest is stored, which is also the contact id expected from a dialog with
    // nothing to choose.
    int firstId = 0;
    if (withGuests) {
        firstId = storedGuest(QStringLiteral("Erika"), QStringLiteral("Muster"));
        storedGuest(QStringLiteral("Hans"), QStringLiteral("Beispiel"));
    }

    BookingGroupDialog dialog(withModel ? store.get() : nullptr, nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Neue Gruppe"));
    QCOMPARE(dialog.minimumWidth(), 400);
    QCOMPARE(dialog.m_contactCombo->count(), withGuests ? 2 : 0);
    QCOMPARE(dialog.m_typeCombo->count(), 4);
    QVERIFY(!dialog.m_typeCombo->isEditable());

    QSignalSpy saved(&dialog, &BookingGroupDialog::groupSaved);
    press(dialog, QDialogButtonBox::Ok);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(saved.count(), 1);
    const BookingGroup group = dialog.group();
    // The signal carries the group by value inside a QVariant, so it has to be unpacked before it
    // can be compared with what group() returns.
    QCOMPARE(saved.first().first().value<BookingGroup>().group_type, group.group_type);
    QCOMPARE(group.id, 0);
    QCOMPARE(group.group_type, QStringLiteral("Familiengruppe"));
    QCOMPARE(group.contact_guest_id, firstId);
    QCOMPARE(group.start_date, QDate::currentDate());
    // The default stay is one week counted from today, so a dialog opened on 1 June proposes 8
    // June as the end.
    QCOMPARE(group.end_date, QDate::currentDate().addDays(7));
}

void TestBookingGroupDialog::editedGroupLoadsAndKeepsItsId()
{
    storedGuest(QStringLiteral("Erika"), QStringLiteral("Muster"));
    const int hans = storedGuest(QStringLiteral("Hans"), QStringLiteral("Beispiel"));
    BookingGroup given;
    given.id = 42;
    given.name = QStringLiteral("Chor");
    given.description = QStringLiteral("Ausflug");
    given.group_type = QStringLiteral("Reisegruppe");
    given.contact_guest_id = hans;
    given.start_date = QDate(2027, 6, 1);
    given.end_date = QDate(2027, 5, 1); // before the start: taken as given
    given.notes = QStringLiteral("Bus");

    BookingGroupDialog dialog(store.get(), &given);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Gruppe bearbeiten"));
    QCOMPARE(dialog.m_contactCombo->currentText(), QStringLiteral("Beispiel, Hans"));
    // The surrounding spaces are deliberate: the name has to come back exactly as typed,
    // untrimmed.
    dialog.m_nameEdit->setText(QStringLiteral("  Chor 2 "));
    // Index 1 is "Firmengruppe", so the saved type must differ from the loaded "Reisegruppe" while
    // the untouched fields keep their values.
    dialog.m_typeCombo->setCurrentIndex(1);
    press(dialog, QDialogButtonBox::Ok);

    const BookingGroup group = dialog.group();
    QCOMPARE(group.id, 42);
    QCOMPARE(group.name, QStringLiteral("  Chor 2 "));
    QCOMPARE(group.description, given.description);
    QCOMPARE(group.group_type, QStringLiteral("Firmengruppe"));
    QCOMPARE(group.contact_guest_id, hans);
    QCOMPARE(group.start_date, given.start_date);
    QCOMPARE(group.end_date, given.end_date);
    QCOMPARE(group.notes, given.notes);
    QCOMPARE(given.name, QStringLiteral("Chor")); // the given record is left alone
}

void TestBookingGroupDialog::unknownTypeAndContactFallBackToTheFirst()
{
    const int erika = storedGuest(QStringLiteral("Erika"), QStringLiteral("Muster"));
    BookingGroup given;
    given.id = 7;
    given.group_type = QStringLiteral("Verein");
    // Only one guest is stored, so an id 100 higher belongs to nobody and the contact has to fall
    // back to the first entry.
    given.contact_guest_id = erika + 100;
    given.start_date = QDate(2027, 6, 1);
    given.end_date = QDate(2027, 6, 3);

    BookingGroupDialog dialog(store.get(), &given);
    QCOMPARE(dialog.m_typeCombo->currentText(), QStringLiteral("Familiengruppe"));
    press(dialog, QDialogButtonBox::Ok);
    QCOMPARE(dialog.group().group_type, QStringLiteral("Familiengruppe"));
    QCOMPARE(dialog.group().contact_guest_id, erika);
}

void TestBookingGroupDialog::cancelLeavesTheRecord()
{
    storedGuest(QStringLiteral("Erika"), QStringLiteral("Muster"));
    BookingGroupDialog dialog(store.get(), nullptr);
    QSignalSpy saved(&dialog, &BookingGroupDialog::groupSaved);
    dialog.m_nameEdit->setText(QStringLiteral("Chor"));
    press(dialog, QDialogButtonBox::Cancel);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(saved.count(), 0);
    // The typed "Chor" must not show up here: after Cancel, group() still has the empty name,
    // contact 0 and invalid date of an untouched record.
    QVERIFY(dialog.group().name.isEmpty());
    QCOMPARE(dialog.group().contact_guest_id, 0);
    QVERIFY(!dialog.group().start_date.isValid());
}

QUELMONT_TEST_MAIN(TestBookingGroupDialog)
#include "TestBookingGroupDialog.moc"
