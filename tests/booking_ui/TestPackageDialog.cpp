/*
 * Checks the package form for a new package, an edited one and a cancelled one. Each test fills
 * the dialog, presses a button of its button box and reads the outcome from package(). The form
 * hands the result over and stores nothing itself, so saving is left to whoever receives it.
 * Prices are euros in the field and whole cents in the package.
 */
#include "booking_ui/packagedialog.h"
#include "model/bookingrecords.h"
#include "model/datastore.h"
#include "support/testmain.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>

class TestPackageDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void newPackageStoresThePriceInCents();
    void editedPackageKeepsWhatTheFormDoesNotShow();
    void cancelLeavesTheDefaults();

private:
    // Goes through the dialog's real button box, so the wiring from button to accept or reject is
    // tested as well. The dialog must have such a box with the wanted button in it.
    static void press(QDialog &dialog, QDialogButtonBox::StandardButton which)
    {
        dialog.findChild<QDialogButtonBox *>()->button(which)->click();
    }
};

void TestPackageDialog::newPackageStoresThePriceInCents()
{
    DataStore store;
    PackageDialog dialog(&store, nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Neues Paket"));
    QCOMPARE(dialog.minimumWidth(), 400);
    QCOMPARE(dialog.m_basePriceSpin->value(), 0.0);
    QCOMPARE(dialog.m_basePriceSpin->maximum(), 100000.0);
    QCOMPARE(dialog.m_basePriceSpin->suffix(), QStringLiteral(" €"));
    dialog.m_nameEdit->setText(QStringLiteral("Wellness"));
    dialog.m_descriptionEdit->setPlainText(QStringLiteral("Sauna & Massage"));
    dialog.m_basePriceSpin->setValue(19.99);

    QSignalSpy saved(&dialog, &PackageDialog::packageSaved);
    press(dialog, QDialogButtonBox::Ok);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(saved.count(), 1);
    const Package package = dialog.package();
    // 19.99 times 100 falls just below 1999 in binary floating point. Cutting off the fraction
    // would store 1998, so the price has to be rounded.
    QCOMPARE(package.base_price, qint64(1999));
    QCOMPARE(package.name, QStringLiteral("Wellness"));
    QCOMPARE(package.description, QStringLiteral("Sauna & Massage"));
    QCOMPARE(package.duration_days, 1);
    QVERIFY(package.is_active);
    // Id 0 marks a package that has not been stored yet.
    QCOMPARE(package.id, 0);
    QVERIFY(store.records().packages().isEmpty()); // the form stores nothing
}

// The form shows name, description and price. Id, duration, the active flag and the start date
// have to survive from the given package, or a mere price change would reset them.
void TestPackageDialog::editedPackageKeepsWhatTheFormDoesNotShow()
{
    Package given;
    given.id = 9;
    given.name = QStringLiteral("Golf");
    given.description = QStringLiteral("18 Loch");
    given.base_price = 12550;
    given.duration_days = 3;
    given.is_active = false;
    given.valid_from = QDate(2027, 4, 1);

    PackageDialog dialog(nullptr, &given);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Paket bearbeiten"));
    QCOMPARE(dialog.m_nameEdit->text(), given.name);
    QCOMPARE(dialog.m_descriptionEdit->toPlainText(), given.description);
    // 12550 cents are shown as 125.50 and must come back as 12550 when nothing is edited.
    QCOMPARE(dialog.m_basePriceSpin->value(), 125.50);
    press(dialog, QDialogButtonBox::Ok);
    const Package package = dialog.package();
    QCOMPARE(package.id, 9);
    QCOMPARE(package.base_price, qint64(12550));
    QCOMPARE(package.duration_days, 3);
    QVERIFY(!package.is_active);
    QCOMPARE(package.valid_from, given.valid_from);
}

void TestPackageDialog::cancelLeavesTheDefaults()
{
    PackageDialog dialog(nullptr, nullptr);
    QSignalSpy saved(&dialog, &PackageDialog::packageSaved);
    dialog.m_nameEdit->setText(QStringLiteral("Golf"));
    dialog.m_basePriceSpin->setValue(50.0);
    press(dialog, QDialogButtonBox::Cancel);
    QCOMPARE(saved.count(), 0);
    // package() gives what was taken over on OK, not what the fields hold at the moment: "Golf"
    // was typed but must not show up after Cancel.
    QVERIFY(dialog.package().name.isEmpty());
    QCOMPARE(dialog.package().base_price, qint64(0));
}

QUELMONT_TEST_MAIN(TestPackageDialog)
#include "TestPackageDialog.moc"
