/*
 * Tests the form for a single season on its own, without the price dialog or a store. The form is
 * built from a season or from null, and its fields are set directly before OK is pressed. OK first
 * runs the form's own checks, then the check supplied by the caller, and only if both pass does
 * season() return the typed values. Message boxes go to a recorder, so a refusal can be verified
 * by its text.
 */
#include "masterdata_ui/seasondialog.h"
#include "support/testmain.h"

#include "../booking_ui/promptrecorder.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <memory>

class TestSeasonDialog : public QObject
{
    Q_OBJECT

private slots:
    // A new recorder for each test and data row keeps prompts of earlier cases out of the counts.
    void init() { prompts = std::make_unique<PromptRecorder>(); }
    void cleanup() { prompts.reset(); }

    void titleAndFieldsFromTheSeason();
    void ownChecks_data();
    void ownChecks();
    void acceptedValuesAsTyped();
    void callersCheckKeepsTheFormOpen();

private:
    // Clicks OK directly. The form needs no exec(), since the checks have finished by the time
    // click() returns.
    static void pressOk(SeasonDialog &dialog)
    {
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    }

    std::unique_ptr<PromptRecorder> prompts;
};

void TestSeasonDialog::titleAndFieldsFromTheSeason()
{
    // Null selects the mode for a new season; the title and the presets follow from that.
    SeasonDialog fresh(nullptr);
    prompts->attach(&fresh);
    QCOMPARE(fresh.windowTitle(), QStringLiteral("Saison hinzufügen"));
    QCOMPARE(fresh.minimumWidth(), 350);
    QCOMPARE(fresh.m_minNightsSpin->value(), 1);
    QCOMPARE(fresh.m_fromEdit->displayFormat(), QStringLiteral("dd.MM.yyyy"));
    QVERIFY(fresh.m_fromEdit->calendarPopup());

    SeasonalPrice stored;
    stored.id = 3;
    stored.name = QStringLiteral("Sommer");
    stored.start_date = QDate(2027, 7, 1);
    stored.end_date = QDate(2027, 7, 31);
    stored.price = 8950;
    stored.weekend_price = 9900;
    stored.min_nights = 4;
    stored.notes = QStringLiteral("Hauptsaison");
    // The form is given a stored season and shows its cents as euros: 8950 becomes 89.5 and 9900
    // becomes 99.0.
    SeasonDialog editing(&stored);
    prompts->attach(&editing);
    QCOMPARE(editing.windowTitle(), QStringLiteral("Saison bearbeiten"));
    QCOMPARE(editing.m_nameEdit->text(), QStringLiteral("Sommer"));
    QCOMPARE(editing.m_fromEdit->date(), QDate(2027, 7, 1));
    QCOMPARE(editing.m_toEdit->date(), QDate(2027, 7, 31));
    QCOMPARE(editing.m_priceSpin->value(), 89.5);
    QCOMPARE(editing.m_weekendPriceSpin->value(), 99.0);
    QCOMPARE(editing.m_minNightsSpin->value(), 4);
    QCOMPARE(editing.m_notesEdit->text(), QStringLiteral("Hauptsaison"));
    // Before OK, season() returns the season exactly as given, including the id.
    QCOMPARE(editing.season(), stored);

    // Cancel leaves the season as given.
    editing.m_nameEdit->setText(QStringLiteral("Anders"));
    editing.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(editing.result(), int(QDialog::Rejected));
    QCOMPARE(editing.season(), stored);
}

void TestSeasonDialog::ownChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("message");
    const QDate day(2027, 5, 1);
    // A name of spaces alone counts as empty, although spaces around a real name are accepted and
    // kept.
    QTest::newRow("blank name") << "   " << day << day << "Bitte einen Namen eingeben.";
    QTest::newRow("start after end") << "Mai" << day.addDays(1) << day
                                     << "Startdatum muss vor oder gleich dem Enddatum sein.";
}

void TestSeasonDialog::ownChecks()
{
    QFETCH(QString, name);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, message);
    SeasonDialog dialog(nullptr);
    prompts->attach(&dialog);
    int asked = 0;
    // Counts its calls and would accept every season, so a refusal here can only come from the
    // form itself.
    dialog.setCheck([&asked](const SeasonalPrice &, QWidget *) { return ++asked > 0; });
    // The form has to be shown first, or isVisible() would be false whether or not OK closed it.
    dialog.show();
    dialog.m_nameEdit->setText(name);
    dialog.m_fromEdit->setDate(from);
    dialog.m_toEdit->setDate(to);
    pressOk(dialog);
    QVERIFY(dialog.isVisible());
    QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Validierung")});
    QCOMPARE(prompts->lastText(), message);
    QCOMPARE(asked, 0); // the caller's check comes after the form's own
    QCOMPARE(dialog.m_nameEdit->text(), name);
    QCOMPARE(dialog.m_fromEdit->date(), from);
}

void TestSeasonDialog::acceptedValuesAsTyped()
{
    // The room type id is never typed in this test. It has to travel from the given season through
    // to the result.
    SeasonalPrice given;
    given.room_type_id = 4;
    SeasonDialog dialog(&given);
    prompts->attach(&dialog);
    dialog.m_nameEdit->setText(QStringLiteral(" Ostern "));
    dialog.m_fromEdit->setDate(QDate(2027, 3, 20));
    dialog.m_toEdit->setDate(QDate(2027, 3, 20)); // one day passes
    dialog.m_priceSpin->setValue(75.25);
    dialog.m_weekendPriceSpin->setValue(80.0);
    dialog.m_minNightsSpin->setValue(2);
    dialog.m_notesEdit->setText(QStringLiteral("Feiertage"));
    // No caller's check is set, so passing the form's own checks is enough to accept.
    pressOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(prompts->requests.size(), 0);
    const SeasonalPrice entered = dialog.season();
    // The name is taken over with its surrounding spaces; 75.25 becomes 7525 cents.
    QCOMPARE(entered.name, QStringLiteral(" Ostern "));
    QCOMPARE(entered.start_date, QDate(2027, 3, 20));
    QCOMPARE(entered.end_date, QDate(2027, 3, 20));
    QCOMPARE(entered.price, 7525);
    QCOMPARE(entered.weekend_price, 8000);
    QCOMPARE(entered.min_nights, 2);
    QCOMPARE(entered.notes, QStringLiteral("Feiertage"));
    QCOMPARE(entered.room_type_id, 4);
    QVERIFY(entered.is_active);
}

void TestSeasonDialog::callersCheckKeepsTheFormOpen()
{
    SeasonDialog dialog(nullptr);
    prompts->attach(&dialog);
    SeasonalPrice checked;
    QWidget *messageParent = nullptr;
    bool pass = false;
    // Captures by reference, so the test can read what was passed in and can change the verdict
    // through `pass` between two presses of OK.
    dialog.setCheck([&](const SeasonalPrice &season, QWidget *parent) {
        checked = season;
        messageParent = parent;
        return pass;
    });
    dialog.show();
    dialog.m_nameEdit->setText(QStringLiteral("Sommer"));
    dialog.m_fromEdit->setDate(QDate(2027, 7, 1));
    dialog.m_toEdit->setDate(QDate(2027, 7, 31));
    pressOk(dialog);
    QVERIFY(dialog.isVisible());
    QCOMPARE(checked.name, QStringLiteral("Sommer"));
    QCOMPARE(checked.end_date, QDate(2027, 7, 31));
    // The check receives the form as the parent for its messages, so they appear over the form and
    // not behind it.
    QCOMPARE(messageParent, static_cast<QWidget *>(&dialog));
    // The check saw the typed values as a separate candidate; season() must not change until the
    // check has agreed.
    QCOMPARE(dialog.season().name, QString()); // nothing taken over yet
    QCOMPARE(dialog.m_nameEdit->text(), QStringLiteral("Sommer"));

    // The same input is submitted again without retyping, which shows that a refusal leaves the
    // form usable.
    pass = true;
    pressOk(dialog);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.season().name, QStringLiteral("Sommer"));
}

QUELMONT_TEST_MAIN(TestSeasonDialog)
#include "TestSeasonDialog.moc"
