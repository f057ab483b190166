/*
 * Drives the tax settings page through its own widgets and checks the result in the store, the
 * views and the saved file. Each test builds its own fixture, which opens a settings window on a
 * temporary data file, chooses the tax page and looks up its views. Input boxes block the click
 * that opens them, so the answers are queued before the button is pressed. Edits run from page to
 * store to file. The last test goes the other way, changing the store directly and expecting the
 * open page to keep up.
 */
#include "controls.h"
#include "settingsfixture.h"
#include "support/testmain.h"

#include "../masterdata_ui/dialogtesting.h"

#include "foundation/numbertext.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "settings_ui/taxespage.h"

#include <QInputDialog>
#include <QListView>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

struct TaxesFixture {
    // The window must be open before a category can be chosen, and the page must exist before its
    // children are looked up. The raw pointers belong to the window held by f, so they are valid
    // only as long as the fixture lives.
    TaxesFixture()
    {
        f.store.reference().vatRates(); // the built-in rates, if any
        window = f.open();
        page = f.choose("Steuern");
        rates = page->findChild<QTableView *>(QStringLiteral("vatRates"));
        cities = page->findChild<QListView *>(QStringLiteral("cities"));
        panel = page->findChild<QWidget *>(QStringLiteral("cityEditorPanel"));
    }
    // Answers the next input boxes in turn; an invalid value cancels.
    void answer(QList<QVariant> values)
    {
        // Ends the recursion: after the last value no further handler is armed.
        if (values.isEmpty())
            return;
        const QVariant value = values.takeFirst();
        onNextModal<QInputDialog>(page, [this, value, values](QInputDialog *dialog) {
            // The handler for the following box is armed before this one closes, because accepting
            // lets the page open its next box straight away. For name, abbreviation and rate this
            // runs three times, each with one value fewer.
            answer(values);
            if (!value.isValid())
                return dialog->reject();
            // The box's own mode decides how the value goes in: 7.5 is set as a number in the rate
            // box, while names go in as text.
            if (dialog->inputMode() == QInputDialog::DoubleInput)
                dialog->setDoubleValue(value.toDouble());
            else
                dialog->setTextValue(value.toString());
            dialog->accept();
        });
    }
    void press(const char *name) { QTest::mouseClick(page->findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton); }
    QList<VatRate> vatRates() const { return f.store.reference().vatRates(); }
    QWidget *editorControl(const char *name) const { return panel->findChild<QWidget *>(QLatin1String(name)); }
    QModelIndex rate(int row, int column) const { return rates->model()->index(row, column); }
    int rateRows() const { return rates->model()->rowCount(); }
    // Column 3 carries the default mark as a check state; column 0 holds the name and column 2 the
    // formatted rate.
    bool rateIsTicked(int row) const { return rate(row, 3).data(Qt::CheckStateRole).toInt() == Qt::Checked; }
    void tickRate(int row) { rates->model()->setData(rate(row, 3), Qt::Checked, Qt::CheckStateRole); }
    int cityRows() const { return cities->model()->rowCount(); }
    QString city(int row) const { return cities->model()->index(row, 0).data().toString(); }
    void chooseCity(int row) { cities->setCurrentIndex(cities->model()->index(row, 0)); }

    SettingsFixture f;
    SettingsWindow *window = nullptr;
    SettingsPage *page = nullptr;
    QTableView *rates = nullptr;
    QListView *cities = nullptr;
    QWidget *panel = nullptr;
};

} // namespace

class TestTaxesPage : public QObject
{
    Q_OBJECT

private slots:
    void addsVatRatesAndCancelStoresNothing();
    void oneDefaultRate();
    void rateCellEditsAreStoredOrRefused_data();
    void rateCellEditsAreStoredOrRefused();
    void citiesAndTheirRules();
    void cityTaxSwitchIsStored();
    void followsChangesMadeElsewhere();
};

void TestTaxesPage::addsVatRatesAndCancelStoresNothing()
{
    TaxesFixture p;
    // Counted rather than assumed, since the store may begin with rates of its own. The count is
    // also the row index of the rate added next.
    const int before = int(p.vatRates().size());
    QCOMPARE(p.rateRows(), before);
    p.answer({QStringLiteral("Ermäßigt"), QStringLiteral("E"), 7.5});
    p.press("addVatRate");
    QCOMPARE(p.vatRates().size(), before + 1);
    const VatRate added = p.vatRates().last();
    QCOMPARE(added.rate, 7.5);
    QVERIFY(!added.is_default);
    QCOMPARE(p.rate(before, 2).data().toString(), QStringLiteral("7,5 %"));
    QVERIFY(p.window->isDirty());
    // The store changes at once, but the file is written only after the apply delay, so this polls
    // for up to two seconds.
    QTRY_VERIFY_WITH_TIMEOUT(p.f.fileBytes().contains("Ermäßigt"), 2000);

    // Cancels at the second box, then in the next round at the third. Neither may leave a
    // half-filled rate behind.
    p.answer({QStringLiteral("X"), QVariant()});
    p.press("addVatRate");
    p.answer({QStringLiteral("X"), QStringLiteral("X"), QVariant()});
    p.press("addVatRate");
    QCOMPARE(p.vatRates().size(), before + 1);
}

void TestTaxesPage::oneDefaultRate()
{
    TaxesFixture p;
    p.answer({QStringLiteral("A"), QStringLiteral("A"), 10.0});
    p.press("addVatRate");
    p.answer({QStringLiteral("B"), QStringLiteral("B"), 20.0});
    p.press("addVatRate");
    const int last = p.rateRows() - 1;
    // A is ticked first, so that ticking B has an earlier default to take the mark from.
    p.tickRate(last - 1);
    QTRY_VERIFY(p.vatRates().at(last - 1).is_default);
    p.tickRate(last);
    QTRY_VERIFY(p.vatRates().at(last).is_default);
    int defaults = 0;
    for (const VatRate &rate : p.vatRates())
        defaults += rate.is_default ? 1 : 0;
    // Counts over all rates, so a default left on a built-in rate would fail here too.
    QCOMPARE(defaults, 1);
    QTRY_VERIFY(p.rateIsTicked(last));
    QTRY_VERIFY(!p.rateIsTicked(last - 1));
}

void TestTaxesPage::rateCellEditsAreStoredOrRefused_data()
{
    // For refused input the stored column holds 19.0, the rate the row is created with, meaning
    // the edit changed nothing.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<bool>("refused");
    QTest::newRow("comma") << "1,08" << 1.08 << false;
    QTest::newRow("point") << "7.5" << 7.5 << false;
    QTest::newRow("as shown, with the sign") << "12,5 %" << 12.5 << false;
    QTest::newRow("letters") << "sieben" << 19.0 << true;
    QTest::newRow("empty") << "" << 19.0 << true;
}

void TestTaxesPage::rateCellEditsAreStoredOrRefused()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(bool, refused);
    TaxesFixture p;
    p.answer({QStringLiteral("Voll"), QStringLiteral("V"), 19.0});
    p.press("addVatRate");
    const int row = p.rateRows() - 1;
    p.rates->model()->setData(p.rate(row, 2), typed);
    QCOMPARE(p.vatRates().at(row).rate, stored);
    // A refusal shows exactly one message box, which the recorder answers and keeps; an accepted
    // edit shows none.
    QCOMPARE(p.f.prompts.requests.size(), refused ? 1 : 0);
    QCOMPARE(p.rate(row, 2).data().toString(), NumberText::percent(stored));
    // Renaming must still work after a refused rate, so a refusal does not block later edits of
    // the row.
    p.rates->model()->setData(p.rate(row, 0), QStringLiteral("Voller Satz"));
    QCOMPARE(p.vatRates().at(row).name, QStringLiteral("Voller Satz"));
}

void TestTaxesPage::citiesAndTheirRules()
{
    TaxesFixture p;
    p.answer({QStringLiteral("Berlin")});
    p.press("addCity");
    p.answer({QStringLiteral("Aachen")});
    p.press("addCity");
    QCOMPARE(p.cityRows(), 2);
    // The list is sorted by name: Aachen was added second but takes row 0, which puts Berlin in
    // row 1 for the rest of the test.
    QCOMPARE(p.city(0), QStringLiteral("Aachen"));
    QVERIFY(!p.cities->currentIndex().isValid());
    // isHidden asks about the panel's own state, so the result does not depend on whether its
    // parents are on screen.
    QVERIFY(p.panel->isHidden());

    p.chooseCity(1);
    QVERIFY(!p.panel->isHidden());
    qobject_cast<QComboBox *>(p.editorControl("amountType"))->setCurrentIndex(1);
    typeText(p.editorControl("accountingAccount"), QStringLiteral("48"));
    const CityTaxConfig *berlin = p.f.store.reference().cityTaxConfig(QStringLiteral("Berlin"));
    QCOMPARE(berlin->amount_type, QStringLiteral("fixed"));
    // The account is padded with a leading zero to three digits: 48 becomes 048.
    QCOMPARE(berlin->accounting_account, QStringLiteral("048"));
    QVERIFY(p.window->isDirty());

    // Another city replaces the editor; it never stacks.
    p.chooseCity(0);
    p.chooseCity(1);
    // Counted right after the switch, so an earlier editor still hanging in the panel would make
    // this 2.
    QCOMPARE(p.panel->findChildren<QWidget *>(QStringLiteral("cityEditor")).size(), 1);
    QCOMPARE(qobject_cast<QComboBox *>(p.editorControl("amountType"))->currentData(), QVariant(QStringLiteral("fixed")));

    // Adding it again resets the rule.
    p.answer({QStringLiteral("Berlin")});
    p.press("addCity");
    QCOMPARE(p.f.store.reference().cityTaxConfig(QStringLiteral("Berlin"))->amount_type, QStringLiteral("percentage"));
    QVERIFY(p.panel->isHidden());

    // Adding the city again closed the editor, so the row is chosen anew before it can be removed.
    p.chooseCity(1);
    p.press("removeCity");
    QVERIFY(!p.f.store.reference().cityTaxConfig(QStringLiteral("Berlin")));
    QCOMPARE(p.cityRows(), 1);
    QVERIFY(p.panel->isHidden());
}

void TestTaxesPage::cityTaxSwitchIsStored()
{
    TaxesFixture p;
    // Waits three apply delays, 60 ms with the fixture's default of 20, to show that merely
    // opening the page writes nothing.
    QTest::qWait(3 * p.window->applyDelay());
    QCOMPARE(p.f.writes, 0);
    auto *box = p.page->findChild<QCheckBox *>(QStringLiteral("city_tax_enabled"));
    QVERIFY(!box->isChecked());
    userSets(box, true);
    QTRY_COMPARE_WITH_TIMEOUT(p.f.store.settings(ModelData::TaxSettings).value(QStringLiteral("city_tax_enabled")),
                              QVariant(true), 2000);
    // The invoicing service must see the same switch, not just the settings map.
    QVERIFY(p.f.store.invoicing().isCityTaxEnabled());
}

void TestTaxesPage::followsChangesMadeElsewhere()
{
    TaxesFixture p;
    VatRate rate;
    rate.name = QStringLiteral("Ermäßigt");
    rate.abbreviation = QStringLiteral("E");
    rate.rate = 7;
    p.f.store.reference().saveVatRate(rate);
    const int row = p.rateRows() - 1;
    QCOMPARE(p.rate(row, 0).data().toString(), QStringLiteral("Ermäßigt"));
    rate.rate = 10;
    p.f.store.reference().updateVatRate(rate);
    // The checks here do not poll: the page has to follow the store within the call that changes
    // it.
    QCOMPARE(p.rate(row, 2).data().toString(), QStringLiteral("10 %"));
    p.f.store.reference().setDefaultVatRate(rate.id);
    QVERIFY(p.rateIsTicked(row));

    CityTaxConfig berlin;
    berlin.city_name = QStringLiteral("Berlin");
    p.f.store.reference().saveCityTaxConfig(berlin);
    QCOMPARE(p.city(0), QStringLiteral("Berlin"));
    p.chooseCity(0);
    // A rule saved elsewhere leaves the city chosen and its editor open.
    QWidget *editor = p.panel->findChild<QWidget *>(QStringLiteral("cityEditor"));
    CityTaxConfig aachen;
    aachen.city_name = QStringLiteral("Aachen");
    p.f.store.reference().saveCityTaxConfig(aachen);
    berlin.amount = 3;
    // Same city name, so this replaces Berlin's rule and the list stays at two rows.
    p.f.store.reference().saveCityTaxConfig(berlin);
    QCOMPARE(p.cityRows(), 2);
    // Aachen sorts in front and pushes Berlin from row 0 to row 1. The selection must move with
    // the city, not stay on the row number.
    QCOMPARE(p.city(p.cities->currentIndex().row()), QStringLiteral("Berlin"));
    QCOMPARE(p.panel->findChild<QWidget *>(QStringLiteral("cityEditor")), editor);
    p.f.store.reference().removeCityTaxConfig(QStringLiteral("Berlin"));
    QCOMPARE(p.cityRows(), 1);
}

QUELMONT_TEST_MAIN(TestTaxesPage)
#include "TestTaxesPage.moc"
