#include "controls.h"
#include "settingsfixture.h"
#include "support/testmain.h"

#include "../masterdata_ui/dialogtesting.h"

#include "foundation/numbertext.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "settings_ui/taxespage.h"

#include <QInputDialog>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>

#include <functional>

namespace {

struct TaxesFixture {
    TaxesFixture()
    {
        f.store.reference().vatRates(); // the built-in rates, if any
        window = f.open();
        page = f.choose("Steuern");
        rates = page->findChild<QTableWidget *>(QStringLiteral("vatRates"));
        cities = page->findChild<QListWidget *>(QStringLiteral("cities"));
        panel = page->findChild<QWidget *>(QStringLiteral("cityEditorPanel"));
    }
    // Answers the next input boxes in turn; an invalid value cancels.
    void answer(QList<QVariant> values)
    {
        if (values.isEmpty())
            return;
        const QVariant value = values.takeFirst();
        onNextModal<QInputDialog>(page, [this, value, values](QInputDialog *dialog) {
            answer(values);
            if (!value.isValid())
                return dialog->reject();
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

    SettingsFixture f;
    SettingsWindow *window = nullptr;
    SettingsPage *page = nullptr;
    QTableWidget *rates = nullptr;
    QListWidget *cities = nullptr;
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
};

void TestTaxesPage::addsVatRatesAndCancelStoresNothing()
{
    TaxesFixture p;
    const int before = int(p.vatRates().size());
    QCOMPARE(p.rates->rowCount(), before);
    p.answer({QStringLiteral("Ermäßigt"), QStringLiteral("E"), 7.5});
    p.press("addVatRate");
    QCOMPARE(p.vatRates().size(), before + 1);
    const VatRate added = p.vatRates().last();
    QCOMPARE(added.rate, 7.5);
    QVERIFY(!added.is_default);
    QCOMPARE(p.rates->item(before, 2)->text(), QStringLiteral("7,5 %"));
    QVERIFY(p.window->isDirty());
    QTRY_VERIFY_WITH_TIMEOUT(p.f.fileBytes().contains("Ermäßigt"), 2000);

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
    const int last = p.rates->rowCount() - 1;
    qobject_cast<QCheckBox *>(p.rates->cellWidget(last - 1, 3))->click();
    QTRY_VERIFY(p.vatRates().at(last - 1).is_default);
    qobject_cast<QCheckBox *>(p.rates->cellWidget(last, 3))->click();
    QTRY_VERIFY(p.vatRates().at(last).is_default);
    int defaults = 0;
    for (const VatRate &rate : p.vatRates())
        defaults += rate.is_default ? 1 : 0;
    QCOMPARE(defaults, 1);
    QTRY_VERIFY(qobject_cast<QCheckBox *>(p.rates->cellWidget(last, 3))->isChecked());
    QTRY_VERIFY(!qobject_cast<QCheckBox *>(p.rates->cellWidget(last - 1, 3))->isChecked());
}

void TestTaxesPage::rateCellEditsAreStoredOrRefused_data()
{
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
    const int row = p.rates->rowCount() - 1;
    p.rates->item(row, 2)->setText(typed);
    QCOMPARE(p.vatRates().at(row).rate, stored);
    QCOMPARE(p.f.prompts.requests.size(), refused ? 1 : 0);
    QCOMPARE(p.rates->item(row, 2)->text(), NumberText::percent(stored));
    p.rates->item(row, 0)->setText(QStringLiteral("Voller Satz"));
    QCOMPARE(p.vatRates().at(row).name, QStringLiteral("Voller Satz"));
}

void TestTaxesPage::citiesAndTheirRules()
{
    TaxesFixture p;
    p.answer({QStringLiteral("Berlin")});
    p.press("addCity");
    p.answer({QStringLiteral("Aachen")});
    p.press("addCity");
    QCOMPARE(p.cities->count(), 2);
    QCOMPARE(p.cities->item(0)->text(), QStringLiteral("Aachen"));
    QVERIFY(!p.cities->currentItem());
    QVERIFY(p.panel->isHidden());

    p.cities->setCurrentRow(1);
    QVERIFY(!p.panel->isHidden());
    qobject_cast<QComboBox *>(p.editorControl("amountType"))->setCurrentIndex(1);
    typeText(p.editorControl("accountingAccount"), QStringLiteral("48"));
    const CityTaxConfig *berlin = p.f.store.reference().cityTaxConfig(QStringLiteral("Berlin"));
    QCOMPARE(berlin->amount_type, QStringLiteral("fixed"));
    QCOMPARE(berlin->accounting_account, QStringLiteral("048"));
    QVERIFY(p.window->isDirty());

    // Another city replaces the editor; it never stacks.
    p.cities->setCurrentRow(0);
    p.cities->setCurrentRow(1);
    QCOMPARE(p.panel->findChildren<QWidget *>(QStringLiteral("cityEditor")).size(), 1);
    QCOMPARE(qobject_cast<QComboBox *>(p.editorControl("amountType"))->currentData(), QVariant(QStringLiteral("fixed")));

    // Adding it again resets the rule.
    p.answer({QStringLiteral("Berlin")});
    p.press("addCity");
    QCOMPARE(p.f.store.reference().cityTaxConfig(QStringLiteral("Berlin"))->amount_type, QStringLiteral("percentage"));
    QVERIFY(p.panel->isHidden());

    p.cities->setCurrentRow(1);
    p.press("removeCity");
    QVERIFY(!p.f.store.reference().cityTaxConfig(QStringLiteral("Berlin")));
    QCOMPARE(p.cities->count(), 1);
    QVERIFY(p.panel->isHidden());
}

void TestTaxesPage::cityTaxSwitchIsStored()
{
    TaxesFixture p;
    QTest::qWait(3 * p.window->applyDelay());
    QCOMPARE(p.f.writes, 0);
    auto *box = p.page->findChild<QCheckBox *>(QStringLiteral("city_tax_enabled"));
    QVERIFY(!box->isChecked());
    userSets(box, true);
    QTRY_COMPARE_WITH_TIMEOUT(p.f.store.settings(ModelData::TaxSettings).value(QStringLiteral("city_tax_enabled")),
                              QVariant(true), 2000);
    QVERIFY(p.f.store.invoicing().isCityTaxEnabled());
}

QUELMONT_TEST_MAIN(TestTaxesPage)
#include "TestTaxesPage.moc"
