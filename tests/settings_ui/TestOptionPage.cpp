// The option pages of confirmations, down payments, updates, the proxy and
// the outside systems, through the real window: what a page shows for a
// stored group, that loading stores nothing, limited numbers, each edit
// stored on "Anwenden", and the proxy password that is never shown.

#include "controls.h"
#include "settingsfixture.h"
#include "support/testmain.h"

#include "../masterdata_ui/dialogtesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using Group = ModelData::SettingsGroup;

// Enters a value as a user would. Decimal boxes and multi-line texts are typed key by key here,
// other controls go to userSets().
void edit(QWidget *control, const QVariant &value)
{
    if (auto *real = qobject_cast<QDoubleSpinBox *>(control)) {
        // Selecting everything first makes the typed text replace the old number. The text follows
        // the default locale, so 45.5 is typed as "45,50" where the comma is the decimal sign.
        real->selectAll();
        QTest::keyClicks(real, QLocale().toString(value.toDouble(), 'f', 2));
    } else if (auto *text = qobject_cast<QPlainTextEdit *>(control)) {
        text->selectAll();
        // A line break is entered as a Return key between two lines, never before the first:
        // "101=Z1\n102=Z2" becomes two typed lines with one Return.
        const QStringList lines = value.toString().split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(text, Qt::Key_Return);
            typeText(text, lines.at(i));
        }
    } else {
        userSets(control, value);
    }
}

// Searches the window the fixture holds at the time of the call, so the result should not be kept
// across another open().
QPushButton *applyButton(SettingsFixture &f)
{
    return buttonWithText(f.window.get(), QStringLiteral("Anwenden"));
}

// A form row as "label=key", with a check box's text, a combo box's items
// or a text's placeholder after a further "=".
QString rowText(QFormLayout *form, int row)
{
    // A check box row may have no label. Its text then starts with "=", as in
    // "=enabled=TSE-Anbindung aktivieren".
    QLayoutItem *label = form->itemAt(row, QFormLayout::LabelRole);
    // Each row needs a widget in its field place, since its object name becomes the key part of
    // the text.
    QWidget *field = form->itemAt(row, QFormLayout::FieldRole)->widget();
    QString text = label && label->widget() ? qobject_cast<QLabel *>(label->widget())->text() : QString();
    text += QLatin1Char('=') + field->objectName();
    if (auto *check = qobject_cast<QCheckBox *>(field))
        text += QLatin1Char('=') + check->text();
    // The items are joined in list order, so a moved entry changes the text as much as a missing
    // one. The lock system row reads "Systemtyp:=system_type=Keines,Salto,Assa Abloy,Andere".
    if (auto *combo = qobject_cast<QComboBox *>(field)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        text += QLatin1Char('=') + items.join(QLatin1Char(','));
    }
    // The placeholder may itself hold "=" and line breaks. That does no harm, because the row text
    // is compared whole and not split again.
    if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
        text += QLatin1Char('=') + plain->placeholderText();
    return text;
}

// Builds the complete proxy group for a password, with the password as the only key. Base64 merely
// recodes the bytes: "abc" would become "YWJj".
QVariantMap b64(const char *password)
{
    return {{QStringLiteral("password"), QString::fromLatin1(QByteArray(password).toBase64())}};
}

} // namespace

// Needed for the data columns of type Group; the alias names this same type.
Q_DECLARE_METATYPE(ModelData::SettingsGroup)

class TestOptionPage : public QObject
{
    Q_OBJECT

private slots:
    void loadShowsStoredOrDefaultsAndStoresNothing_data();
    void loadShowsStoredOrDefaultsAndStoresNothing();
    void limitedNumbersAreStoredWithTheNextApply();
    void eachEditIsStoredOnApply_data();
    void eachEditIsStoredOnApply();
    // Separate from the apply test because the moment at which a line field counts as edited is a
    // rule of its own.
    void lineFieldsMarkDirtyOnlyWhenEditingEnds();
    void proxyPasswordIsNeverShownNorWrittenReadable();
    void hintOnlyOnThePagesWithoutRealConnection();
    void outsideSystemPagesShowTheirRows_data();
    void outsideSystemPagesShowTheirRows();
};

// The expected map may name fewer controls than the page has; only those named are checked. The
// stored map must be exactly what the store still holds after loading.
void TestOptionPage::loadShowsStoredOrDefaultsAndStoresNothing_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<Group>("group");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QVariantMap>("expected");

    QTest::newRow("confirmation empty")
        << "Rückbestätigungsoptionen" << ModelData::ConfirmationSettings << QVariantMap()
        << QVariantMap{{"auto_confirmation", false}, {"template_text", ""}, {"send_method", "E-Mail"}};
    QTest::newRow("confirmation stored")
        << "Rückbestätigungsoptionen" << ModelData::ConfirmationSettings
        << QVariantMap{{"auto_confirmation", true}, {"template_text", "Sehr geehrte\nGäste"}, {"send_method", "Druck"}}
        << QVariantMap{{"auto_confirmation", true}, {"template_text", "Sehr geehrte\nGäste"}, {"send_method", "Druck"}};
    // Another case, or no entry at all, leaves the combo where it is.
    QTest::newRow("send method other case")
        << "Rückbestätigungsoptionen" << ModelData::ConfirmationSettings << QVariantMap{{"send_method", "druck"}}
        << QVariantMap{{"send_method", "E-Mail"}};
    // With no stored keys the page shows its own defaults, here 30 percent-free numbers such as
    // 30.0, 14 and 7, without writing them to the store.
    QTest::newRow("down payment empty")
        << "Anzahlungsoptionen" << ModelData::DownPaymentSettings << QVariantMap()
        << QVariantMap{{"default_rate", 30.0}, {"due_days_before_arrival", 14}, {"reminder_enabled", false},
                       {"reminder_days_before", 7}};
    // Covers both ends of the ranges: 150 is shown as 100 and 400 as 365, while 0 reminder days
    // rise to 1.
    QTest::newRow("down payment limited")
        << "Anzahlungsoptionen" << ModelData::DownPaymentSettings
        << QVariantMap{{"default_rate", 150.0}, {"due_days_before_arrival", 400}, {"reminder_days_before", 0}}
        << QVariantMap{{"default_rate", 100.0}, {"due_days_before_arrival", 365}, {"reminder_days_before", 1}};
    // Text that is no number counts as 0, not as a missing key, so the default of 14 does not
    // appear. This field accepts 0, unlike the reminder days.
    QTest::newRow("down payment text") << "Anzahlungsoptionen" << ModelData::DownPaymentSettings
                                       << QVariantMap{{"due_days_before_arrival", "viele"}}
                                       << QVariantMap{{"due_days_before_arrival", 0}};
    QTest::newRow("updates empty") << "Updates" << ModelData::UpdateSettings << QVariantMap()
                                   << QVariantMap{{"auto_check", true}, {"beta_channel", false}, {"update_url", ""}};
    QTest::newRow("proxy empty")
        << "Proxy-Einstellungen" << ModelData::ProxySettings << QVariantMap()
        << QVariantMap{{"host", ""}, {"port", 8080}, {"username", ""}, {"password", ""}};
    // A stored 0 is limited to 1. The default 8080 is for a missing key only.
    QTest::newRow("proxy port 0") << "Proxy-Einstellungen" << ModelData::ProxySettings
                                  << QVariantMap{{"host", "proxy.local"}, {"port", 0}}
                                  << QVariantMap{{"host", "proxy.local"}, {"port", 1}};
    QTest::newRow("accounting empty")
        << "Buchhaltungsexport" << ModelData::AccountingExportSettings << QVariantMap()
        << QVariantMap{{"format", "DATEV-CSV"}, {"chart_of_accounts", "SKR03"}, {"export_path", ""}};
    QTest::newRow("tse empty") << "KassenSichV TSE" << ModelData::TseSettings << QVariantMap()
                               << QVariantMap{{"enabled", false}, {"serial_number", ""}, {"api_url", ""}};
    // A key missing from a partly filled group still gets its default: api_url shows empty beside
    // the two stored values.
    QTest::newRow("rksv stored") << "Kassa Austria RKSV" << ModelData::RksvSettings
                                 << QVariantMap{{"enabled", true}, {"cash_register_id", "K1"}}
                                 << QVariantMap{{"enabled", true}, {"cash_register_id", "K1"}, {"api_url", ""}};
    QTest::newRow("lock empty")
        << "Hotelschließsysteme" << ModelData::LockSystemSettings << QVariantMap()
        << QVariantMap{{"system_type", "Keines"}, {"interface_type", "REST API"}, {"room_mapping", ""}};
    QTest::newRow("lock salto")
        << "Hotelschließsysteme" << ModelData::LockSystemSettings
        << QVariantMap{{"system_type", "Salto"}, {"room_mapping", "101=A\n102=B"}}
        << QVariantMap{{"system_type", "Salto"}, {"room_mapping", "101=A\n102=B"}};
    // Entries are matched with regard to case, so "salto" finds nothing and the combo box stays on
    // "Keines".
    QTest::newRow("lock salto lower case") << "Hotelschließsysteme" << ModelData::LockSystemSettings
                                           << QVariantMap{{"system_type", "salto"}}
                                           << QVariantMap{{"system_type", "Keines"}};
    QTest::newRow("pos empty")
        << "Kassensysteme" << ModelData::PosSystemSettings << QVariantMap()
        << QVariantMap{{"system_type", "Keines"}, {"interface_type", "REST API"}, {"article_mapping", ""}};
    QTest::newRow("meldeschein stored")
        << "Elektr. Meldeschein" << ModelData::MeldescheinSettings
        << QVariantMap{{"enabled", true}, {"property_id", "O-7"}, {"api_url", "https://m.example"}}
        << QVariantMap{{"enabled", true}, {"property_id", "O-7"}, {"api_url", "https://m.example"}};
}

void TestOptionPage::loadShowsStoredOrDefaultsAndStoresNothing()
{
    QFETCH(QString, category);
    QFETCH(Group, group);
    QFETCH(QVariantMap, stored);
    QFETCH(QVariantMap, expected);

    SettingsFixture f;
    // Stored before the window opens, so that the page finds the group when it loads.
    f.store.setSettings(group, stored);
    f.open(60000);
    // The temporary byte array lives until the end of this statement, long enough for the call
    // that reads its pointer.
    SettingsPage *page = f.choose(category.toUtf8().constData());
    QVERIFY(page);
    // Makes sure that the category leads to the page of the right group before any control is
    // looked at.
    QCOMPARE(page->group(), group);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        auto *control = page->findChild<QWidget *>(it.key());
        QVERIFY2(control, qPrintable(it.key()));
        QCOMPARE(shownOptionValue(control), it.value());
    }
    // Must hold for the limited rows too: showing 365 for a stored 400 neither marks the window
    // dirty nor enables the button.
    QVERIFY(!f.window->isDirty());
    QVERIFY(!applyButton(f)->isEnabled());
    // The store still has the raw values, for example 400 and not 365, because limiting on load
    // changes only what is shown.
    QCOMPARE(f.store.settings(group), stored);
}

// Follows limited values from loading to storing: they wait without enabling the button, go out
// with the next apply, and are not written a second time.
void TestOptionPage::limitedNumbersAreStoredWithTheNextApply()
{
    SettingsFixture f;
    f.store.setSettings(ModelData::DownPaymentSettings,
                        {{"due_days_before_arrival", 400}, {"reminder_days_before", 0}, {"default_rate", 12.5}});
    f.store.setSettings(ModelData::ProxySettings, {{"port", 0}});
    f.open(60000);
    // Both pages are opened so that both load and limit their numbers. The only edit comes later
    // and belongs to the first page.
    f.choose("Anzahlungsoptionen");
    f.choose("Proxy-Einstellungen");
    QVERIFY(!applyButton(f)->isEnabled());

    // Any real edit will do here. It touches none of the limited numbers, so their change in the
    // store comes from the limiting alone.
    edit(f.window->findChild<QCheckBox *>("reminder_enabled"), true);
    QVERIFY(applyButton(f)->isEnabled());
    applyButton(f)->click();
    // 400 becomes 365 and 0 becomes 1, while 12.5 lies within its range and stays. The edited
    // check box is the only key added.
    QCOMPARE(f.store.settings(ModelData::DownPaymentSettings),
             (QVariantMap{{"due_days_before_arrival", 365}, {"reminder_days_before", 1}, {"default_rate", 12.5},
                          {"reminder_enabled", true}}));
    // The proxy page was never edited, yet its limited port is stored by the same apply. No
    // defaults for host or user name are added.
    QCOMPARE(f.store.settings(ModelData::ProxySettings), (QVariantMap{{"port", 1}}));

    // Written once: the next apply finds nothing left to limit.
    f.store.setSettings(ModelData::DownPaymentSettings, {{"due_days_before_arrival", 20}});
    // A new edit is needed, since the button has nothing to apply after the first click.
    edit(f.window->findChild<QCheckBox *>("reminder_enabled"), false);
    applyButton(f)->click();
    // If the limited 365 were still waiting, this apply would write it over the 20 that was put
    // into the store in between.
    QCOMPARE(f.store.settings(ModelData::DownPaymentSettings).value("due_days_before_arrival"), QVariant(20));
}

// Each row names one control by its settings key and gives it a new value. Where the loading rows
// show a default, the value differs from it, because setting a control to what it already shows
// may count as no edit.
void TestOptionPage::eachEditIsStoredOnApply_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<Group>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("auto confirmation") << "Rückbestätigungsoptionen" << ModelData::ConfirmationSettings
                                       << "auto_confirmation" << QVariant(true);
    QTest::newRow("template text") << "Rückbestätigungsoptionen" << ModelData::ConfirmationSettings
                                   << "template_text" << QVariant("Danke");
    QTest::newRow("send method") << "Rückbestätigungsoptionen" << ModelData::ConfirmationSettings << "send_method"
                                 << QVariant("E-Mail und Druck");
    // Typed with two decimals as "45.50" in the locale's form, and expected back as the number
    // 45.5.
    QTest::newRow("rate") << "Anzahlungsoptionen" << ModelData::DownPaymentSettings << "default_rate"
                          << QVariant(45.5);
    QTest::newRow("due days") << "Anzahlungsoptionen" << ModelData::DownPaymentSettings
                              << "due_days_before_arrival" << QVariant(21);
    QTest::newRow("reminder days") << "Anzahlungsoptionen" << ModelData::DownPaymentSettings
                                   << "reminder_days_before" << QVariant(3);
    QTest::newRow("auto check") << "Updates" << ModelData::UpdateSettings << "auto_check" << QVariant(false);
    QTest::newRow("beta") << "Updates" << ModelData::UpdateSettings << "beta_channel" << QVariant(true);
    QTest::newRow("update url") << "Updates" << ModelData::UpdateSettings << "update_url"
                                << QVariant("https://feed.example/updates");
    QTest::newRow("proxy host") << "Proxy-Einstellungen" << ModelData::ProxySettings << "host"
                                << QVariant("proxy.local");
    QTest::newRow("proxy port") << "Proxy-Einstellungen" << ModelData::ProxySettings << "port" << QVariant(3128);
    QTest::newRow("proxy user") << "Proxy-Einstellungen" << ModelData::ProxySettings << "username"
                                << QVariant("rezeption");
    QTest::newRow("format") << "Buchhaltungsexport" << ModelData::AccountingExportSettings << "format"
                            << QVariant("XML");
    QTest::newRow("chart") << "Buchhaltungsexport" << ModelData::AccountingExportSettings << "chart_of_accounts"
                           << QVariant("SKR04");
    QTest::newRow("export path") << "Buchhaltungsexport" << ModelData::AccountingExportSettings << "export_path"
                                 << QVariant("/srv/export");
    QTest::newRow("tse enabled") << "KassenSichV TSE" << ModelData::TseSettings << "enabled" << QVariant(true);
    QTest::newRow("tse serial") << "KassenSichV TSE" << ModelData::TseSettings << "serial_number"
                                << QVariant("SN-1");
    QTest::newRow("tse url") << "KassenSichV TSE" << ModelData::TseSettings << "api_url"
                             << QVariant("https://tse.example");
    QTest::newRow("rksv enabled") << "Kassa Austria RKSV" << ModelData::RksvSettings << "enabled" << QVariant(true);
    QTest::newRow("rksv id") << "Kassa Austria RKSV" << ModelData::RksvSettings << "cash_register_id"
                             << QVariant("K-9");
    QTest::newRow("lock type") << "Hotelschließsysteme" << ModelData::LockSystemSettings << "system_type"
                               << QVariant("Assa Abloy");
    QTest::newRow("lock interface") << "Hotelschließsysteme" << ModelData::LockSystemSettings << "interface_type"
                                    << QVariant("Datei-Export");
    // Goes through the multi-line branch of edit(), so the stored text must have a plain line feed
    // between its two lines.
    QTest::newRow("room mapping") << "Hotelschließsysteme" << ModelData::LockSystemSettings << "room_mapping"
                                  << QVariant("101=Z1\n102=Z2");
    QTest::newRow("pos type") << "Kassensysteme" << ModelData::PosSystemSettings << "system_type"
                              << QVariant("Gastrofix");
    QTest::newRow("pos interface") << "Kassensysteme" << ModelData::PosSystemSettings << "interface_type"
                                   << QVariant("Datei-Import");
    // The umlaut checks in addition that text beyond ASCII survives typing, storing and reading
    // back from the file.
    QTest::newRow("article mapping") << "Kassensysteme" << ModelData::PosSystemSettings << "article_mapping"
                                     << QVariant("Frühstück=A1\nMinibar=A2");
    QTest::newRow("meldeschein enabled") << "Elektr. Meldeschein" << ModelData::MeldescheinSettings << "enabled"
                                         << QVariant(true);
    QTest::newRow("meldeschein id") << "Elektr. Meldeschein" << ModelData::MeldescheinSettings << "property_id"
                                    << QVariant("O-1");
    QTest::newRow("meldeschein url") << "Elektr. Meldeschein" << ModelData::MeldescheinSettings << "api_url"
                                     << QVariant("https://m.example");
}

void TestOptionPage::eachEditIsStoredOnApply()
{
    QFETCH(QString, category);
    QFETCH(Group, group);
    QFETCH(QString, key);
    QFETCH(QVariant, value);

    // The store starts without this group, so whatever it holds after the apply was put there by
    // the one edit.
    SettingsFixture f;
    f.open(60000);
    SettingsPage *page = f.choose(category.toUtf8().constData());
    auto *control = page->findChild<QWidget *>(key);
    QVERIFY(control);
    // Line fields report the end of editing on Return or when the focus leaves, so the control
    // gets the focus first, as it would from a user.
    control->setFocus();
    edit(control, value);
    // Checked before the click, since applying is what clears the pending edit.
    QVERIFY(f.window->isDirty());
    QVERIFY(applyButton(f)->isEnabled());
    applyButton(f)->click();
    // Compares the whole group: an edit stores its own key and does not bring the defaults of the
    // other controls along.
    QCOMPARE(f.store.settings(group), (QVariantMap{{key, value}}));
    // One apply makes one write; a second one, or one made while the window opened, would raise
    // the count.
    QCOMPARE(f.writes, 1);
    // What was written shows again after a reload.
    DataStore onDisk;
    // Reads into a separate store, so the value compared next can only come from the file and not
    // from the fixture's memory.
    QVERIFY(JsonPersistence::loadFromFile(onDisk, f.path));
    QCOMPARE(onDisk.settings(group).value(key), value);
}

void TestOptionPage::lineFieldsMarkDirtyOnlyWhenEditingEnds()
{
    SettingsFixture f;
    f.open(60000);
    auto *host = f.choose("Proxy-Einstellungen")->findChild<QLineEdit *>("host");
    host->setFocus();
    typeText(host, QStringLiteral("proxy"));
    // Typing alone does not count yet, although the text has already changed.
    QVERIFY(!f.window->isDirty());
    // Return ends the editing, and only then is the window dirty.
    QTest::keyClick(host, Qt::Key_Return);
    QVERIFY(f.window->isDirty());
}

void TestOptionPage::proxyPasswordIsNeverShownNorWrittenReadable()
{
    SettingsFixture f;
    // Starts with a password already stored, since the page must hide an old one as well as a
    // newly typed one.
    f.store.setSettings(ModelData::ProxySettings, b64("alt-Geheimnis"));
    f.open(60000);
    auto *password = f.choose("Proxy-Einstellungen")->findChild<QLineEdit *>("password");
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QVERIFY(password->text().isEmpty());
    // The placeholder is the only sign that a password is stored, as the field itself stays empty.
    QVERIFY(!password->placeholderText().isEmpty());

    password->setFocus();
    typeText(password, QStringLiteral("neu-Geheimnis"));
    // Return is needed before applying: click() on a button does not move the focus, so the field
    // would not otherwise end its editing.
    QTest::keyClick(password, Qt::Key_Return);
    applyButton(f)->click();
    // The model keeps the form the main window decodes ...
    QCOMPARE(f.store.settings(ModelData::ProxySettings), b64("neu-Geheimnis"));
    // ... the file never the clear or the Base64 text.
    const QByteArray file = f.fileBytes();
    // Without this, an empty file would pass the checks below, as it contains no secret either.
    QVERIFY(!file.isEmpty());
    for (const QByteArray &secret : {QByteArray("neu-Geheimnis"), QByteArray("neu-Geheimnis").toBase64()})
        QVERIFY(!file.contains(secret));

    // A window opened again shows the placeholder, not the password.
    f.open(60000);
    // The field is looked up again because the earlier pointer belongs to the window from before
    // the second open().
    password = f.choose("Proxy-Einstellungen")->findChild<QLineEdit *>("password");
    QVERIFY(password->text().isEmpty());
    QVERIFY(!password->placeholderText().isEmpty());
}

void TestOptionPage::hintOnlyOnThePagesWithoutRealConnection()
{
    SettingsFixture f;
    f.open(60000);
    // The three categories whose pages must show the hint. The lock and till system pages also
    // concern outside systems but must not show it.
    const QStringList withHint{"KassenSichV TSE", "Kassa Austria RKSV", "Elektr. Meldeschein"};
    for (const char *category : {"Rückbestätigungsoptionen", "Anzahlungsoptionen", "Updates", "Proxy-Einstellungen",
                                 "Buchhaltungsexport", "KassenSichV TSE", "Kassa Austria RKSV", "Hotelschließsysteme",
                                 "Kassensysteme", "Elektr. Meldeschein"}) {
        SettingsPage *page = f.choose(category);
        // The search starts at the page, not the window, so a hint on another page opened earlier
        // in this loop is not found by mistake.
        auto *hint = page->findChild<QLabel *>("hardwareApiHint");
        // Works both ways: a missing hint fails on a listed page, and an extra one fails on the
        // others.
        QCOMPARE(bool(hint), withHint.contains(QString::fromUtf8(category)));
        if (hint) {
            // Only the beginning is fixed, so the rest of the hint may be reworded without
            // touching this test.
            QVERIFY(hint->text().startsWith(QStringLiteral("Hinweis: Die Hardware-API ist derzeit ein Stub.")));
            QCOMPARE(hint->property("variant").toString(), QStringLiteral("secondary"));
        }
    }
}

// The rows are written in the form that rowText() builds. A plain line field has two parts, as in
// "API-URL:=api_url"; check boxes, combo boxes and multi-line texts have a third.
void TestOptionPage::outsideSystemPagesShowTheirRows_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("tse") << "KassenSichV TSE"
                         << QStringList{"=enabled=TSE-Anbindung aktivieren", "Seriennummer:=serial_number",
                                        "API-URL:=api_url"};
    QTest::newRow("rksv") << "Kassa Austria RKSV"
                          << QStringList{"=enabled=RKSV-Anbindung aktivieren", "Kassen-ID:=cash_register_id",
                                         "API-URL:=api_url"};
    QTest::newRow("meldeschein") << "Elektr. Meldeschein"
                                 << QStringList{"=enabled=Elektronischen Meldeschein aktivieren",
                                                "Objekt-ID:=property_id", "API-URL:=api_url"};
    // In the last row only the first two "=" come from rowText(); those after them belong to the
    // placeholder, which runs over two lines.
    QTest::newRow("lock") << "Hotelschließsysteme"
                          << QStringList{"Systemtyp:=system_type=Keines,Salto,Assa Abloy,Andere",
                                         "Schnittstelle:=interface_type=REST API,Datei-Export,PMS-Schnittstelle",
                                         "Zimmer-Zuordnung:=room_mapping=101=Zimmer-101\n102=Zimmer-102"};
    QTest::newRow("pos") << "Kassensysteme"
                         << QStringList{"Systemtyp:=system_type=Keines,Lightspeed,Gastrofix,Andere",
                                        "Schnittstelle:=interface_type=REST API,Datei-Import,PMS-Schnittstelle",
                                        "Artikel-Mapping:=article_mapping=Frühstück=ART001\nMinibar=ART002"};
}

void TestOptionPage::outsideSystemPagesShowTheirRows()
{
    QFETCH(QString, category);
    QFETCH(QStringList, rows);
    SettingsFixture f;
    f.open(60000);
    // Layouts are objects in the tree too, so findChild can return the form directly; it takes the
    // first one found on the page.
    auto *form = f.choose(category.toUtf8().constData())->findChild<QFormLayout *>();
    QVERIFY(form);
    QStringList shown;
    for (int row = 0; row < form->rowCount(); ++row)
        shown << rowText(form, row);
    // Comparing complete lists also catches an added row or a changed order, not only a wrong
    // label or key.
    QCOMPARE(shown, rows);
}

QUELMONT_TEST_MAIN(TestOptionPage)
#include "TestOptionPage.moc"
