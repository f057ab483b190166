// The API page: the server preferences shown and stored with the window's
// apply, the API key masked, generated from the system's random source and
// kept only protected, and the client administration request.

#include "settingsfixture.h"
#include "support/testmain.h"

#include "../masterdata_ui/dialogtesting.h"

#include "settings/apiaccesskeys.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

namespace {

// Stands in for the program's protector: "prot:" and the text reversed.
class ReversingCodec : public SecretCodec
{
public:
    // The prefix alone decides, so a text such as "klartext" counts as not protected.
    bool isProtected(const QString &text) const override { return text.startsWith(QLatin1String("prot:")); }
    bool protect(const QString &value, QString &stored, QString &) const override
    {
        stored = QStringLiteral("prot:") + reversed(value);
        return true;
    }
    bool unprotect(const QString &stored, QString &value, QString &) const override
    {
        // Skips the five characters of "prot:" and reverses the rest: "prot:cba" becomes "abc".
        value = reversed(stored.mid(5));
        return true;
    }

private:
    static QString reversed(QString text)
    {
        std::reverse(text.begin(), text.end());
        return text;
    }
};

} // namespace

// The tests share one preferences location and one codec. The preferences are emptied before each
// test, so none depends on what another has stored.
class TestApiAccessPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void showsPreferencesOrDefaults_data();
    void showsPreferencesOrDefaults();
    void editsAreStoredWithTheApply();
    void keyIsMaskedGeneratedAndKeptProtected();
    void generatedKeysAreDistinctAndFull();
    void clientsButtonRaisesAppliedOnce();

private:
    // The page's controls carry their preference key as object name, which lets the tests find a
    // control by the key it edits.
    QLineEdit *keyField(SettingsPage *page) { return page->findChild<QLineEdit *>("rest_api/api_key"); }
    // Temporary directory that holds the preferences during the run and is deleted together with
    // the test object.
    QTemporaryDir m_prefs;
    const std::shared_ptr<const SecretCodec> m_codec = std::make_shared<ReversingCodec>();
};

void TestApiAccessPage::initTestCase()
{
    // Must come before the first QSettings object, because a changed path doesn't affect objects
    // that already exist. The names set below are what a QSettings built without arguments uses to
    // find its file.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_prefs.path());
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
    QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
}

void TestApiAccessPage::init()
{
    // Runs before each test function and each data row, so a row such as "none" really starts
    // without stored values.
    QSettings().clear();
}

// The column "shown" maps a control's object name to its expected value. The row "clear key" lists
// just the one control it is about.
void TestApiAccessPage::showsPreferencesOrDefaults_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QVariantMap>("shown");
    QTest::newRow("none") << QVariantMap()
                          << QVariantMap{{"rest_api/enabled", false}, {"rest_api/port", 18790}, {"rest_api/api_key", ""},
                                         {"oauth2/enabled", false}, {"oauth2/port", 18791}};
    // Ports outside the range of the spin boxes are shown at the nearest limit: 80 becomes 1024
    // and 70000 becomes 65535. The stored key "prot:cba" appears unprotected as "abc".
    QTest::newRow("stored") << QVariantMap{{"rest_api/enabled", true}, {"rest_api/port", 80}, {"oauth2/enabled", true},
                                           {"oauth2/port", 70000}, {"rest_api/api_key", "prot:cba"}}
                            << QVariantMap{{"rest_api/enabled", true}, {"rest_api/port", 1024}, {"rest_api/api_key", "abc"},
                                           {"oauth2/enabled", true}, {"oauth2/port", 65535}};
    // A key kept in the clear by an older version is not shown.
    QTest::newRow("clear key") << QVariantMap{{"rest_api/api_key", "klartext"}}
                               << QVariantMap{{"rest_api/api_key", ""}};
}

void TestApiAccessPage::showsPreferencesOrDefaults()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QVariantMap, shown);
    QSettings prefs;
    // The values have to be stored before the window is opened below, since the page is expected
    // to show them right away.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        prefs.setValue(it.key(), it.value());
    prefs.sync();

    SettingsFixture f(m_codec);
    f.open(60000);
    SettingsPage *page = f.choose("API / OAuth2");
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        QWidget *control = page->findChild<QWidget *>(it.key());
        // Stops with the missing name instead of running into a null pointer further down.
        QVERIFY2(control, qPrintable(it.key()));
        QVariant value;
        // Each kind of control yields its own type, bool, int or text, so that the comparison with
        // the expected variant is made between like types.
        if (auto *box = qobject_cast<QCheckBox *>(control))
            value = box->isChecked();
        else if (auto *spin = qobject_cast<QSpinBox *>(control))
            value = spin->value();
        else
            value = qobject_cast<QLineEdit *>(control)->text();
        QCOMPARE(value, it.value());
    }
    QCOMPARE(keyField(page)->echoMode(), QLineEdit::Password);
    QCOMPARE(keyField(page)->placeholderText(), QStringLiteral("API-Key für v1 Legacy-Zugriff (optional)"));
    // Showing a limited port or leaving out a clear key must not count as a change by the user.
    QVERIFY(!f.window->isDirty());
    QVERIFY(page->findChild<QLabel *>("apiNote")->styleSheet().startsWith("QLabel { color: #"));
}

void TestApiAccessPage::editsAreStoredWithTheApply()
{
    SettingsFixture f(m_codec);
    f.open(60000);
    SettingsPage *page = f.choose("API / OAuth2");
    // A check box reacts to clicks on its box and label, not on its whole width. A point near the
    // left edge hits it even when the layout has stretched the widget, where the centre could
    // miss.
    QTest::mouseClick(page->findChild<QCheckBox *>("rest_api/enabled"), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    page->findChild<QSpinBox *>("oauth2/port")->setValue(20000);
    QVERIFY(f.window->isDirty());
    // Until the apply, the edit exists just in the window.
    QVERIFY(!QSettings().contains("rest_api/enabled"));
    buttonWithText(f.window.get(), QStringLiteral("Anwenden"))->click();
    QSettings prefs;
    QCOMPARE(prefs.value("rest_api/enabled").toBool(), true);
    QCOMPARE(prefs.value("oauth2/port").toInt(), 20000);
    // The port was shown with its default but not changed, so the apply must not write it. Only
    // edited keys are stored.
    QVERIFY(!prefs.contains("rest_api/port"));
    // Nothing of it goes into the data file's groups.
    QVERIFY(f.store.settings(ModelData::EmailSettings).isEmpty());
}

void TestApiAccessPage::keyIsMaskedGeneratedAndKeptProtected()
{
    SettingsFixture f(m_codec);
    f.open(60000);
    SettingsPage *page = f.choose("API / OAuth2");
    QLineEdit *key = keyField(page);
    buttonWithText(page, QStringLiteral("Neu erzeugen"))->click();
    const QString generated = key->text();
    // 64 lowercase hex digits, which is 32 bytes at two digits each.
    QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(generated).hasMatch());
    QCOMPARE(key->echoMode(), QLineEdit::Password);
    QVERIFY(f.window->isDirty());

    QPushButton *show = buttonWithText(page, QStringLiteral("Anzeigen"));
    show->click();
    QCOMPARE(key->echoMode(), QLineEdit::Normal);
    // Finding the button by its new text also proves that the label has switched from "Anzeigen"
    // to "Verbergen".
    buttonWithText(page, QStringLiteral("Verbergen"))->click();
    QCOMPARE(key->echoMode(), QLineEdit::Password);

    buttonWithText(f.window.get(), QStringLiteral("Anwenden"))->click();
    // QSettings may delay its writing. The sync brings the file on disk up to date before another
    // process reads it.
    QSettings().sync();
    // The preferences file, read by python3's INI reader: no clear key.
    const QString ini = QSettings().fileName();
    QProcess python;
    // The part of the key before the slash becomes the INI section, hence ['rest_api']['api_key'].
    // Interpolation is off so that a percent sign in the file is read as plain text.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import configparser,sys\n"
                                 "c=configparser.ConfigParser(interpolation=None)\n"
                                 "c.read(sys.argv[1])\n"
                                 "print(c['rest_api']['api_key'])"),
                  ini});
    // Also false when python3 could not be started, so a missing interpreter fails here and not in
    // the comparisons below.
    QVERIFY2(python.waitForFinished(10000), "python3 is needed for this check");
    QCOMPARE(python.exitCode(), 0);
    const QString stored = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    QVERIFY(stored.startsWith(QStringLiteral("prot:")));
    QVERIFY(!stored.contains(generated));

    // Without protection the key is not stored at all.
    f.store.setSecretCodec(nullptr);
    // Types a new key as a user would: the selection makes the typed text replace the generated
    // key, and Return finishes the input.
    key->setFocus();
    key->selectAll();
    QTest::keyClicks(key, QStringLiteral("neuer-key"));
    QTest::keyClick(key, Qt::Key_Return);
    buttonWithText(f.window.get(), QStringLiteral("Anwenden"))->click();
    // The earlier protected key is still there: without a codec the apply neither writes
    // "neuer-key" nor removes the old value.
    QCOMPARE(QSettings().value("rest_api/api_key").toString(), stored);
}

void TestApiAccessPage::generatedKeysAreDistinctAndFull()
{
    // A set drops duplicates, so 100 entries at the end mean that no two of the 100 keys were
    // equal.
    QSet<QString> keys;
    for (int i = 0; i < 100; ++i) {
        const QString key = ApiAccessKeys::generateApiKey();
        // Checks each length, as a key that lost leading zeros would be shorter but still
        // distinct.
        QCOMPARE(key.size(), 64);
        keys.insert(key);
    }
    QCOMPARE(keys.size(), 100);
}

// Each click must raise settingsApplied exactly once, with the request flag already stored when
// the signal arrives.
void TestApiAccessPage::clientsButtonRaisesAppliedOnce()
{
    SettingsFixture f(m_codec);
    f.open(60000);
    SettingsPage *page = f.choose("API / OAuth2");
    QSignalSpy applied(f.window.get(), &SettingsWindow::settingsApplied);
    QList<bool> seen;
    // The slot runs while the signal is being emitted, so it records the flag as a receiver would
    // find it. Setting it back to false then makes the second click prove that the page sets it
    // anew.
    connect(f.window.get(), &SettingsWindow::settingsApplied, this, [&] {
        seen << QSettings().value("oauth2/show_clients_dialog").toBool();
        // The main window's answer while no OAuth2 server exists.
        QSettings().setValue("oauth2/show_clients_dialog", false);
    });
    QPushButton *clients = buttonWithText(page, QStringLiteral("OAuth2 Clients verwalten →"));
    clients->click();
    clients->click();
    QCOMPARE(applied.count(), 2);
    QCOMPARE(seen, (QList<bool>{true, true}));
    QCOMPARE(QSettings().value("oauth2/show_clients_dialog").toBool(), false);
    // The request is stored directly and leaves nothing waiting for an apply.
    QVERIFY(!f.window->isDirty());
}

QUELMONT_TEST_MAIN(TestApiAccessPage)
#include "TestApiAccessPage.moc"
