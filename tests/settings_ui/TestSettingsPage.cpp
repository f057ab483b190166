// The binding of keys to controls, on the pages that are nothing else:
// "Gastfunktionen", "Absenderadresse" and "Backup".

#include "../booking_ui/promptrecorder.h"
#include "controls.h"
#include "support/testmain.h"

#include "model/datastore.h"
#include "settings_ui/backuppage.h"
#include "settings_ui/guestfunctionspage.h"
#include "settings_ui/senderaddresspage.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Any name other than "guest" and "sender" gives the backup page. The page keeps working on the
// store it is given, so callers declare the store first and it outlives the page. Loading comes
// before the page is handed out, so a test starts from the stored values, and the page is shown
// because a hidden widget cannot take the keyboard focus.
std::unique_ptr<SettingsPage> makePage(const QString &name, DataStore *store)
{
    std::unique_ptr<SettingsPage> page;
    if (name == QLatin1String("guest"))
        page = std::make_unique<GuestFunctionsPage>(store);
    else if (name == QLatin1String("sender"))
        page = std::make_unique<SenderAddressPage>(store);
    else
        page = std::make_unique<BackupPage>(store);
    page->load();
    page->show();
    return page;
}

// Relies on each control carrying its settings key as object name. Gives null when the page has no
// such control, which showsStoredValueOrTheReadersDefault() reports together with the key.
QWidget *control(SettingsPage &page, const QString &key)
{
    return page.findChild<QWidget *>(key);
}

} // namespace

// Uses the pages without the settings window, so no timer collects or writes anything: an edit
// stays in its page until the test calls takeEdits() or loads again.
class TestSettingsPage : public QObject
{
    Q_OBJECT

private slots:
    void showsStoredValueOrTheReadersDefault_data();
    void showsStoredValueOrTheReadersDefault();
    void anEditHandsBackOnlyItsKey_data();
    void anEditHandsBackOnlyItsKey();
    void lineEditsCountWhenEditingEnds();
    void anIbanThatFailsTheRuleIsRefused_data();
    void anIbanThatFailsTheRuleIsRefused();
    void reloadShowsTheGroupAsItIsNow();
};

void TestSettingsPage::showsStoredValueOrTheReadersDefault_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored"); // invalid: the key is absent
    QTest::addColumn<QVariant>("shown");

    // A default-constructed QVariant is invalid, which the test reads as "store nothing". That
    // keeps an absent key apart from a stored false or 0.
    const QVariant absent;
    QTest::newRow("auto_create_guest absent") << "guest" << "auto_create_guest" << absent << QVariant(false);
    // The guest window checks for duplicates while the key is absent.
    QTest::newRow("duplicate_detection absent") << "guest" << "duplicate_detection" << absent << QVariant(true);
    QTest::newRow("duplicate_detection off") << "guest" << "duplicate_detection" << QVariant(false) << QVariant(false);
    QTest::newRow("address format absent") << "guest" << "default_address_format" << absent << QVariant("Deutschland");
    QTest::newRow("address format") << "guest" << "default_address_format" << QVariant("Schweiz") << QVariant("Schweiz");
    // Entries are matched by exact case: "schweiz" is none of them, so the page shows the default
    // instead.
    QTest::newRow("address format in other case")
        << "guest" << "default_address_format" << QVariant("schweiz") << QVariant("Deutschland");
    QTest::newRow("company absent") << "sender" << "company" << absent << QVariant("");
    QTest::newRow("tax id") << "sender" << "tax_id" << QVariant("DE123456789") << QVariant("DE123456789");
    QTest::newRow("auto_backup absent") << "backup" << "auto_backup" << absent << QVariant(true);
    QTest::newRow("auto_backup off") << "backup" << "auto_backup" << QVariant(false) << QVariant(false);
    // The auto-save's own defaults, not the page's old 15 and "data/backups".
    QTest::newRow("interval absent") << "backup" << "backup_interval" << absent << QVariant(5);
    // The interval is held between 1 and 60, so a stored 0 is shown as 1 and a stored 90 as 60.
    QTest::newRow("interval 0") << "backup" << "backup_interval" << QVariant(0) << QVariant(1);
    QTest::newRow("interval 90") << "backup" << "backup_interval" << QVariant(90) << QVariant(60);
    QTest::newRow("path absent") << "backup" << "backup_path" << absent << QVariant("");
    QTest::newRow("path") << "backup" << "backup_path" << QVariant("/srv/sicherung") << QVariant("/srv/sicherung");
}

void TestSettingsPage::showsStoredValueOrTheReadersDefault()
{
    QFETCH(QString, page);
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, shown);

    DataStore store;
    // This choice has to follow the one in makePage(), with backup as the last resort in both. The
    // comparison of the page's own group below fails if the two drift apart.
    const ModelData::SettingsGroup group = page == QLatin1String("guest")    ? ModelData::GuestSettings
                                           : page == QLatin1String("sender") ? ModelData::SenderSettings
                                                                             : ModelData::BackupSettings;
    if (stored.isValid())
        store.setSettings(group, {{key, stored}});
    auto built = makePage(page, &store);
    QCOMPARE(built->group(), group);
    QWidget *shownBy = control(*built, key);
    QVERIFY2(shownBy, qPrintable(key));
    QCOMPARE(shownValue(shownBy), shown);
    // Showing is no edit.
    QVERIFY(!built->hasEdits());
    // The map is checked besides the flag, since a page could report no edits and still hand back
    // a value it only displayed.
    QVERIFY(built->takeEdits().isEmpty());
}

void TestSettingsPage::anEditHandsBackOnlyItsKey_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    // A value has to differ from what the page shows for an absent key, or nothing would change
    // and no edit would arise. duplicate_detection starts as true, so its row sets false;
    // auto_create_guest starts as false, so its row sets true.
    QTest::newRow("auto_create_guest") << "guest" << "auto_create_guest" << QVariant(true);
    QTest::newRow("duplicate_detection") << "guest" << "duplicate_detection" << QVariant(false);
    QTest::newRow("default_address_format") << "guest" << "default_address_format" << QVariant("International");
    QTest::newRow("company") << "sender" << "company" << QVariant("Pension Alpenblick");
    QTest::newRow("street") << "sender" << "street" << QVariant("Seestraße 4");
    QTest::newRow("zip") << "sender" << "zip" << QVariant("83471");
    QTest::newRow("city") << "sender" << "city" << QVariant("Schönau");
    QTest::newRow("phone") << "sender" << "phone" << QVariant("+49 8652 1234");
    QTest::newRow("email") << "sender" << "email" << QVariant("info@alpenblick.example");
    QTest::newRow("website") << "sender" << "website" << QVariant("alpenblick.example");
    QTest::newRow("tax_id") << "sender" << "tax_id" << QVariant("DE123456789");
    QTest::newRow("tax_number") << "sender" << "tax_number" << QVariant("143/123/45678");
    QTest::newRow("country") << "sender" << "country" << QVariant("CH");
    // Has to be a valid IBAN, because this field refuses others and would hand back nothing.
    QTest::newRow("qr_iban") << "sender" << "qr_iban" << QVariant("CH44 3199 9123 0008 8901 2");
    QTest::newRow("auto_backup") << "backup" << "auto_backup" << QVariant(false);
    QTest::newRow("backup_interval") << "backup" << "backup_interval" << QVariant(30);
    QTest::newRow("backup_path") << "backup" << "backup_path" << QVariant("/srv/sicherung");
}

void TestSettingsPage::anEditHandsBackOnlyItsKey()
{
    QFETCH(QString, page);
    QFETCH(QString, key);
    QFETCH(QVariant, value);

    DataStore store;
    auto built = makePage(page, &store);
    // Attached after makePage() has loaded the page, so signals sent while loading are not
    // counted.
    QSignalSpy edited(built.get(), &SettingsPage::edited);
    userSets(control(*built, key), value);
    // How often the page signals one change is left open; what it hands back must be exact.
    QVERIFY(edited.count() >= 1);
    QVERIFY(built->hasEdits());
    const QVariantMap edits = built->takeEdits();
    // The page holds other controls with values of their own, and none of their keys may come
    // along.
    QCOMPARE(edits.keys(), QStringList{key});
    QCOMPARE(edits.value(key), value);
    // QVariant compares numbers across types, so an interval of 30 returned as a double would pass
    // the check above. The type is compared separately to keep an int an int.
    QCOMPARE(edits.value(key).typeId(), value.typeId());
    // Handed back once.
    QVERIFY(!built->hasEdits());
}

void TestSettingsPage::lineEditsCountWhenEditingEnds()
{
    DataStore store;
    auto page = makePage(QStringLiteral("sender"), &store);
    auto *city = page->findChild<QLineEdit *>(QStringLiteral("city"));
    auto *zip = page->findChild<QLineEdit *>(QStringLiteral("zip"));
    QSignalSpy edited(page.get(), &SettingsPage::edited);

    QTest::keyClicks(city, QStringLiteral("Ramsau"));
    QCOMPARE(edited.count(), 0); // typing alone is no edit yet
    // Return makes the line edit emit editingFinished, and that is when the page takes the text.
    QTest::keyClick(city, Qt::Key_Return);
    QCOMPARE(edited.count(), 1);

    // Passing through a field without typing changes nothing.
    emit zip->editingFinished();
    // The zip field was never typed in, and the city still holds the text already counted, so
    // neither of the two signals may add to the count.
    QTest::keyClick(city, Qt::Key_Return);
    QCOMPARE(edited.count(), 1);
    // The whole map is compared, so an empty zip would show up here if passing through that field
    // had left an entry.
    QCOMPARE(page->takeEdits(), (QVariantMap{{QStringLiteral("city"), QStringLiteral("Ramsau")}}));
}

void TestSettingsPage::anIbanThatFailsTheRuleIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    QTest::newRow("QR-IBAN") << "CH44 3199 9123 0008 8901 2" << true;
    // Dashes are accepted as separators just like blanks.
    QTest::newRow("grouped by dashes") << "CH93-0076-2011-6238-5295-7" << true;
    // Letters are allowed in the account part, not only in the country code.
    QTest::newRow("Liechtenstein") << "LI21 0881 0000 2324 013A A" << true;
    // An empty field passes, so that a stored IBAN can be removed again.
    QTest::newRow("emptied") << "" << true;
    // Differs from the valid CH93 number only in its check digits, so length and country are fine
    // and the modulo 97 check alone has to catch it.
    QTest::newRow("wrong check digits") << "CH94 0076 2011 6238 5295 7" << false;
    // Without the last digit 20 places are left, where a Swiss IBAN has 21.
    QTest::newRow("one place short") << "CH93 0076 2011 6238 5295" << false;
    QTest::newRow("no IBAN at all") << "Postkonto 30-1234-5" << false;
}

void TestSettingsPage::anIbanThatFailsTheRuleIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    DataStore store;
    // With a valid IBAN stored beforehand, emptying the field is a real change, and a refusal has
    // an account to leave alone.
    store.setSettings(ModelData::SenderSettings, {{QStringLiteral("qr_iban"), QStringLiteral("CH93 0076 2011 6238 5295 7")}});
    auto page = makePage(QStringLiteral("sender"), &store);
    // Has to be in place before the first Return, because the refusal raises its prompt while that
    // key is handled.
    PromptRecorder prompts(page.get());
    auto *iban = page->findChild<QLineEdit *>(QStringLiteral("qr_iban"));
    iban->setFocus();
    iban->selectAll();
    // The old text is deleted explicitly: in the "emptied" row keyClicks() sends no key at all and
    // would leave the selected text standing.
    QTest::keyClick(iban, Qt::Key_Backspace);
    QTest::keyClicks(iban, typed);
    QTest::keyClick(iban, Qt::Key_Return);

    if (taken) {
        QVERIFY(prompts.requests.isEmpty());
        // The text is handed back as typed, blanks and dashes included, and not in a normalised
        // form.
        QCOMPARE(page->takeEdits(), (QVariantMap{{QStringLiteral("qr_iban"), typed}}));
        return;
    }
    QCOMPARE(prompts.titles(), QStringList{"Ungültige IBAN"});
    QCOMPARE(prompts.lastText(), QStringLiteral("Die IBAN ist nicht gültig: Länderkennung, Länge oder Prüfziffern "
                                                "stimmen nicht. Bitte prüfen Sie die Eingabe."));
    // The typed text stays to be corrected; the stored account stays.
    QCOMPARE(iban->text(), typed);
    QVERIFY(!page->hasEdits());
    QVERIFY(page->takeEdits().isEmpty());
    // Leaving the field says it once, not again.
    emit iban->editingFinished();
    QCOMPARE(prompts.requests.size(), 1);
    // Corrected, it counts.
    iban->selectAll();
    // Typing over the selection replaces the refused text, so no Backspace is needed here.
    QTest::keyClicks(iban, QStringLiteral("CH93 0076 2011 6238 5295 7"));
    QTest::keyClick(iban, Qt::Key_Return);
    // Still the one prompt from the refusal: the accepted number raises none.
    QCOMPARE(prompts.requests.size(), 1);
    QCOMPARE(page->takeEdits(), (QVariantMap{{QStringLiteral("qr_iban"), QStringLiteral("CH93 0076 2011 6238 5295 7")}}));
}

void TestSettingsPage::reloadShowsTheGroupAsItIsNow()
{
    DataStore store;
    store.setSettings(ModelData::SenderSettings, {{QStringLiteral("company"), QStringLiteral("Alt")}});
    auto page = makePage(QStringLiteral("sender"), &store);
    auto *company = page->findChild<QLineEdit *>(QStringLiteral("company"));
    QCOMPARE(company->text(), QStringLiteral("Alt"));
    // Leaves an uncollected edit in another field, so that the reload has something to drop.
    userSets(page->findChild<QLineEdit *>(QStringLiteral("city")), QStringLiteral("Ramsau"));

    // Takes the key out of the store without the page's doing. load() then has to reset fields
    // whose key is gone and not only fill those it finds, or "Alt" would remain.
    store.removeSettings(ModelData::SenderSettings, {QStringLiteral("company")});
    page->load();
    QCOMPARE(company->text(), QString());
    QVERIFY(!page->hasEdits()); // a reload drops what was not collected
}

QUELMONT_TEST_MAIN(TestSettingsPage)
#include "TestSettingsPage.moc"
