// The settings handler without the main window: the proxy and the
// auto-save interval taken from the settings at start and again whenever
// settings are saved, what it asks of the window then, and the language
// combo listing the languages and switching between them.

#include "app/appcontext.h"
#include "app/settingsactions.h"
#include "model/datastore.h"
#include "session/housefile.h"
#include "settings/apiaccesskeys.h"
#include "support/testappdata.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"
#include "ui/settingsnotifier.h"
#include "ui/uiscalemanager.h"

#include <QAction>
#include <QComboBox>
#include <QNetworkProxy>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

// Goes through the one notifier the whole process shares, so a handler built by a test hears it
// without being passed in. The tests check the outcome straight after the call, with no event loop
// in between, so the handler has to react before this returns.
void announceSavedSettings()
{
    SettingsNotifier::instance()->notifySettingsChanged(QStringLiteral("all"), {});
}

// What no settings would give: a proxy still standing there was not set.
const QNetworkProxy kLeftOver(QNetworkProxy::Socks5Proxy, QStringLiteral("left.over"), 1080);

// The running intervals of the data file's own timers (its auto-save).
QList<int> runningAutoSaves(HouseFile &file)
{
    QList<int> intervals;
    // Looks at direct children alone, so a timer owned by an object further down the tree is not
    // mistaken for the auto-save. Stopped timers are left out: auto-save switched off gives an
    // empty list, and a seven-minute interval gives one entry of 420000 ms.
    for (QTimer *timer : file.findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (timer->isActive())
            intervals << timer->interval();
    }
    return intervals;
}

// The handler over a window of its own.
struct SettingsOnWindow {
    explicit SettingsOnWindow(AppContext &context, SettingsActions::Hooks back = {})
        : actions(context, hooksOn(&window), std::move(back))
    {
    }
    // Static because it runs in the initialiser list, while the fixture is still being built. The
    // window is the one hook filled in; the others keep their default state.
    static WindowHooks hooksOn(QWidget *window)
    {
        WindowHooks hooks;
        hooks.window = window;
        return hooks;
    }
    // Must stay declared before the actions: members are built in this order and destroyed in
    // reverse, so the window exists when its address goes into the hooks and outlives the handler
    // that was given it.
    QWidget window;
    SettingsActions actions;
};

// Finds a row by the language code kept as item data, not by its visible text, which may be a flag
// or a name. An unknown code gives -1.
int comboRow(QComboBox *combo, const char *code)
{
    return combo->findData(QString::fromLatin1(code));
}

} // namespace

class TestSettingsActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        TestSupport::clearAppData();
    }
    // Runs after each test function, failed ones included. Language and zoom belong to singletons
    // that outlive a test: the combo test ends in English and the zoom test two steps up, while
    // other tests expect German texts and unscaled widths.
    void cleanup()
    {
        LanguageManager::instance()->setLanguage(QStringLiteral("de"));
        UiScaleManager::instance()->resetZoom();
        UiScaleManager::instance()->apply();
    }

    void entry()
    {
        AppContext context;
        SettingsOnWindow fixture(context);
        SettingsActions &settings = fixture.actions;
        QCOMPARE(settings.settingsAction()->text(), QStringLiteral("Einstellungen"));
        QVERIFY(settings.settingsAction()->shortcut().isEmpty());
        QCOMPARE(settings.languageCombo()->toolTip(), QStringLiteral("Anzeigesprache ändern"));
    }

    void proxyFollowsTheSettings_data()
    {
        // The first column is stored as the proxy settings; the other five are what the
        // application proxy must then report.
        QTest::addColumn<QVariantMap>("proxy");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        const int none = QNetworkProxy::NoProxy;
        const int http = QNetworkProxy::HttpProxy;
        // With no proxy expected, the check stops after the type, so the host, port and account
        // columns of this row and the next are mere fillers.
        QTest::newRow("none") << QVariantMap() << none << QString() << 0 << QString() << QString();
        // A host of blanks counts as no host, and the port given beside it does not change that.
        QTest::newRow("blank host") << QVariantMap{{"host", " "}, {"port", 3128}} << none << QString() << 0
                                    << QString() << QString();
        // A password counts only with a user name.
        QTest::newRow("host alone") << QVariantMap{{"host", "  proxy.local "}, {"password", "Z2VoZWlt"}} << http
                                    << QStringLiteral("proxy.local") << 8080 << QString() << QString();
        // The password is stored encoded and must reach the proxy as the plain text in the last
        // column. The given port replaces the 8080 that the row above expects when none is set.
        QTest::newRow("account") << QVariantMap{{"host", "proxy.local"}, {"port", 3128}, {"username", "anna"},
                                                {"password", "Z2VoZWlt"}}
                                 << http << QStringLiteral("proxy.local") << 3128 << QStringLiteral("anna")
                                 << QStringLiteral("geheim");
    }

    void proxyFollowsTheSettings()
    {
        QFETCH(QVariantMap, proxy);
        QFETCH(int, type);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, user);
        QFETCH(QString, password);
        // A failing QCOMPARE returns from this lambda, not from the test, so the caller has to ask
        // currentTestFailed() before going on.
        const auto check = [&] {
            const QNetworkProxy applied = QNetworkProxy::applicationProxy();
            QCOMPARE(int(applied.type()), type);
            if (type == QNetworkProxy::NoProxy)
                return;
            QCOMPARE(applied.hostName(), host);
            QCOMPARE(int(applied.port()), port);
            QCOMPARE(applied.user(), user);
            QCOMPARE(applied.password(), password);
        };
        AppContext context;
        auto model = std::make_shared<DataStore>();
        // The settings have to be in the model and the model in the context before the handler is
        // built, because its constructor is what applies the proxy the first time.
        model->setSettings(ModelData::ProxySettings, proxy);
        context.setModel(model);

        // Set just before the handler is built: if the constructor did nothing, the SOCKS5 type
        // would still stand and fail even the rows that expect no proxy.
        QNetworkProxy::setApplicationProxy(kLeftOver);
        const SettingsOnWindow fixture(context);
        check();
        if (QTest::currentTestFailed())
            return;

        // Saved again: applied again, over whatever was set meanwhile.
        QNetworkProxy::setApplicationProxy(kLeftOver);
        // The model has not changed since the first check, so the announcement alone must bring
        // the proxy back.
        announceSavedSettings();
        check();
    }

    void autoSaveFollowsTheSavedSettings()
    {
        QTemporaryDir dir;
        AppContext context;
        HouseFile &file = context.openHouseFile(dir.path(), dir.filePath(QStringLiteral("data.json")));
        auto model = std::make_shared<DataStore>();
        model->setSettings(ModelData::BackupSettings, {{"auto_backup", false}});
        // Goes in before the handler is built, so the empty list checked next reflects auto_backup
        // being off at start.
        file.setModel(model);
        const SettingsOnWindow fixture(context);
        QCOMPARE(runningAutoSaves(file), QList<int>());

        // Each step's keys go over the ones before.
        const struct {
            // Just the keys that change. The second step names the interval alone and still
            // expects a running timer, because auto_backup stays true from the first; the steps
            // therefore cannot be reordered.
            QVariantMap backup;
            // In milliseconds, from settings in minutes: 7 gives 420000 and 12 gives 720000. A
            // single entry also means that a new interval replaces the old timer's run and does
            // not add a second one.
            QList<int> running;
        } steps[] = {
            {{{"auto_backup", true}, {"backup_interval", 7}}, {7 * 60000}},
            {{{"backup_interval", 12}}, {12 * 60000}},
            {{{"auto_backup", false}}, {}},
        };
        for (const auto &step : steps) {
            model->setSettings(ModelData::BackupSettings, step.backup);
            announceSavedSettings();
            QCOMPARE(runningAutoSaves(file), step.running);
        }
    }

    void savedSettingsReachTheWindow()
    {
        // Set to true beforehand, so that the false read at the end must come from the
        // announcement.
        QSettings().setValue(QString::fromLatin1(ApiAccessKeys::showClientsDialog), true);
        AppContext context;
        context.setModel(std::make_shared<DataStore>());
        // The hooks hold this list by reference, so it is declared ahead of the handler that keeps
        // them.
        QStringList calls;
        SettingsActions::Hooks back;
        back.refreshViews = [&calls] { calls << QStringLiteral("views"); };
        back.reloadApi = [&calls] { calls << QStringLiteral("api"); };
        const SettingsOnWindow fixture(context, back);
        // Building the handler must call neither hook; they belong to a later save.
        QVERIFY(calls.isEmpty());

        announceSavedSettings();
        // The order counts as well: the views are refreshed before the API is reloaded.
        QCOMPARE(calls, (QStringList{"views", "api"}));
        // A missing key reads as false too, so this holds whether the flag is removed or stored as
        // false.
        QVERIFY(!QSettings().value(QString::fromLatin1(ApiAccessKeys::showClientsDialog)).toBool());
    }

    void languageComboListsAndSwitches()
    {
        LanguageManager *languages = LanguageManager::instance();
        // Chosen before the handler exists, and not the German that cleanup() restores, so the row
        // selected at the start must have been taken from the language manager.
        QVERIFY(languages->setLanguage(QStringLiteral("fr")));
        AppContext context;
        SettingsOnWindow fixture(context);
        SettingsActions &settings = fixture.actions;
        QComboBox *combo = settings.languageCombo();

        QStringList codes;
        for (int row = 0; row < combo->count(); ++row) {
            codes << combo->itemData(row).toString();
            // Uses the combo's row as the index into the language list, so both must keep the same
            // order.
            const LanguageInfo info = languages->availableLanguages().value(row);
            // The flag where the font draws it, else the name.
            QVERIFY2(combo->itemText(row) == info.flag + QLatin1Char(' ') || combo->itemText(row) == info.name,
                     qPrintable(combo->itemText(row)));
        }
        QCOMPARE(codes, (QStringList{"de", "en", "fr", "it"}));
        QCOMPARE(combo->currentIndex(), comboRow(combo, "fr"));

        // Attached after the switch to French, so it counts what the combo causes: one change for
        // English. The count must still be 1 after the refill, although emptying and filling a
        // combo moves its current index.
        QSignalSpy switched(languages, &LanguageManager::languageChanged);
        combo->setCurrentIndex(comboRow(combo, "en"));
        QCOMPARE(languages->currentLanguage(), QStringLiteral("en"));
        QCOMPARE(QSettings().value(QStringLiteral("ui/language")).toString(), QStringLiteral("en"));
        // Filled anew: the choice stands, nothing is switched on the way.
        settings.populateLanguageCombo();
        QCOMPARE(combo->currentIndex(), comboRow(combo, "en"));
        QCOMPARE(switched.count(), 1);
        QCOMPARE(languages->currentLanguage(), QStringLiteral("en"));
    }

    void languageComboFollowsTheZoom()
    {
        AppContext context;
        SettingsOnWindow fixture(context);
        SettingsActions &settings = fixture.actions;
        QComboBox *combo = settings.languageCombo();
        QCOMPARE(combo->minimumWidth(), 100);
        QCOMPARE(combo->maximumWidth(), 140);

        UiScaleManager *scale = UiScaleManager::instance();
        QVERIFY(scale->zoomIn());
        QVERIFY(scale->zoomIn());
        // The handler is not called between the zoom and the checks, so the combo has to follow
        // the scale by itself. Two steps make a factor of 1.2: 100 becomes 120 and 140 becomes
        // 168.
        scale->apply();
        QCOMPARE(combo->minimumWidth(), 120);
        QCOMPARE(combo->maximumWidth(), 168);
    }
};

QUELMONT_TEST_MAIN(TestSettingsActions)
#include "TestSettingsActions.moc"
