// The spin boxes and line edits the pages make from a key alone: the range,
// suffix and placeholder each page gives them, found by the key they are
// named after.

#include "support/testmain.h"

#include "model/datastore.h"
#include "settings_ui/settingscategories.h"
#include "settings_ui/settingspage.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <memory>

namespace {

// The page of a category, as the settings window makes it, on an empty model.
struct CategoryPage {
    // Declared before page so that it is destroyed after it: the page was handed a pointer to this
    // store and must not outlive it.
    DataStore store;
    std::unique_ptr<SettingsPage> page;

    // Leaves page null if no entry has this name or if the matching entry has no factory. The
    // object is not returned early, so with two matching entries the later page would replace the
    // earlier one.
    explicit CategoryPage(const QString &category)
    {
        for (const SettingsCategory &entry : settingsCategories()) {
            // Names are decoded as UTF-8 because some hold umlauts; "Währung" from a data row
            // would not match if its bytes were read as Latin-1.
            if (category == QString::fromUtf8(entry.name) && entry.make)
                page.reset(entry.make(&store, nullptr));
        }
    }

    // Needs both the object name and the widget type to match: a key that exists as another kind
    // of control gives null, just like an unknown key or a missing page. Callers must check the
    // result before using it.
    template<typename Control>
    const Control *control(const QString &key) const
    {
        return page ? page->findChild<Control *>(key) : nullptr;
    }
};

} // namespace

// The category texts in the data rows have to equal the names in settingsCategories() exactly,
// capitals and punctuation included. A renamed category therefore fails here with a missing
// control.
class TestBoundControls : public QObject
{
    Q_OBJECT

private slots:
    void spinBoxes_data();
    void spinBoxes();
    void lineEdits_data();
    void lineEdits();
};

// Both limits are inclusive. The suffix carries its own leading space because a spin box appends
// it directly to the number: 1 with " Min." reads "1 Min.".
void TestBoundControls::spinBoxes_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("backup interval") << "Backup" << "backup_interval" << 1 << 60 << " Min.";
    QTest::newRow("currency decimals") << "Währung" << "decimals" << 0 << 4 << "";
    QTest::newRow("payment due") << "Rechnungsoptionen" << "payment_due_days" << 0 << 90 << " Tage";
    QTest::newRow("invoice start") << "Nummernkreise" << "invoice_start" << 1 << 9999 << "";
    QTest::newRow("plan booking font") << "Belegungsplan" << "booking_font_size" << 8 << 20 << "";
    QTest::newRow("print font size") << "Drucken/PDF" << "font_size" << 8 << 16 << " pt";
    QTest::newRow("print margin") << "Drucken/PDF" << "margin" << 5 << 50 << " mm";
}

void TestBoundControls::spinBoxes()
{
    QFETCH(QString, category);
    QFETCH(QString, key);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(QString, suffix);

    // Nothing but the page's factory runs before the checks; no value is stored and load() is not
    // called here, so the limits have to be in place once the page is made.
    const CategoryPage shown(category);
    const auto *spin = shown.control<QSpinBox>(key);
    // Stops the test on null before spin is dereferenced, and prints for example
    // "Backup/backup_interval" to show which lookup failed.
    QVERIFY2(spin, qPrintable(category + QLatin1Char('/') + key));
    QCOMPARE(spin->minimum(), minimum);
    QCOMPARE(spin->maximum(), maximum);
    QCOMPARE(spin->suffix(), suffix);
}

// Short keys such as "host" or "city" say little alone; the category picks the page that is
// searched, so a key has to be unique within its page and not across the settings.
void TestBoundControls::lineEdits_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("placeholder");
    QTest::newRow("backup path") << "Backup" << "backup_path" << "";
    QTest::newRow("smtp server") << "E-Mail-Versand" << "smtp_server" << "z.B. smtp.gmx.net";
    QTest::newRow("mail user") << "E-Mail-Versand" << "email_user" << "E-Mail-Adresse";
    QTest::newRow("invoice subject") << "Rechnungsoptionen" << "invoice_subject"
                                     << "z.B. Rechnung für Ihren Aufenthalt";
    QTest::newRow("invoice prefix") << "Nummernkreise" << "invoice_prefix" << "";
    QTest::newRow("update url") << "Updates" << "update_url" << "https://updates.example.com/quelmont/updates";
    QTest::newRow("proxy host") << "Proxy-Einstellungen" << "host" << "";
    QTest::newRow("letterhead") << "Drucken/PDF" << "letterhead" << "z.B. Ihr Firmenname · Straße · PLZ Ort";
    QTest::newRow("footer") << "Drucken/PDF" << "footer" << "z.B. Seite {page} von {total}";
    QTest::newRow("logo path") << "Drucken/PDF" << "logo_path" << "Pfad zur Logodatei (PNG, JPG, SVG)";
    QTest::newRow("sender city") << "Absenderadresse" << "city" << "";
    QTest::newRow("qr iban") << "Absenderadresse" << "qr_iban" << "z. B. CH44 3199 9123 0008 8901 2";
    QTest::newRow("tse serial") << "KassenSichV TSE" << "serial_number" << "";
    QTest::newRow("accounting path") << "Buchhaltungsexport" << "export_path" << "";
}

void TestBoundControls::lineEdits()
{
    QFETCH(QString, category);
    QFETCH(QString, key);
    QFETCH(QString, placeholder);

    const CategoryPage shown(category);
    const auto *edit = shown.control<QLineEdit>(key);
    QVERIFY2(edit, qPrintable(category + QLatin1Char('/') + key));
    QCOMPARE(edit->placeholderText(), placeholder);
    // Finding the field by its key is not enough, since a read-only line edit would be found as
    // well and could not take a setting.
    QVERIFY(!edit->isReadOnly());
}

QUELMONT_TEST_MAIN(TestBoundControls)
#include "TestBoundControls.moc"
