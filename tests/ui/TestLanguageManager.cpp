/*
 * Checks how the user interface language is chosen, stored and applied. Most tests build a
 * LanguageManager of their own, and the choice passes through the ui/language setting: initialize
 * reads it, setLanguage writes it and emits languageChanged. The results are then read from the
 * default QLocale and from QCoreApplication::translate. Settings are cleared ahead of each test,
 * while the default locale and the application's translators are shared by the whole process. The
 * last test covers SettingsNotifier, which hands its arguments on in a signal.
 */
#include "support/testmain.h"
#include "ui/languagemanager.h"
#include "ui/settingsnotifier.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTranslator>

class TestLanguageManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // A default-constructed QSettings finds its store by these two names, so they are set
        // before the first one is used.
        QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
        QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
    }

    // Runs ahead of every test and every data row, so a language stored by one is not found by the
    // next.
    void init() { QSettings().clear(); }

    void table()
    {
        LanguageManager manager;
        const QList<LanguageInfo> languages = manager.availableLanguages();
        QStringList codes;
        for (const LanguageInfo &info : languages)
            codes << info.code;
        QCOMPARE(codes, QStringList({"de", "en", "fr", "it"}));
        QCOMPARE(languages.at(2).name, QStringLiteral("Français"));
        QCOMPARE(languages.at(0).flag, QStringLiteral("🇩🇪"));
        QCOMPARE(languages.at(3).flag, QStringLiteral("🇮🇹"));
    }

    void storedLanguage_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // A null string stands for no stored value: nothing is written, de is expected, and the
        // final comparison shows that initialize did not store its default.
        QTest::newRow("missing") << QString() << "de";
        QTest::newRow("fr") << "fr" << "fr";
        QTest::newRow("es is not offered") << "es" << "de";
    }

    void storedLanguage()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        if (!stored.isNull())
            QSettings().setValue("ui/language", stored);
        LanguageManager manager;
        manager.initialize(qApp);
        QCOMPARE(manager.currentLanguage(), expected);
        // An ignored value is left as it was.
        QCOMPARE(QSettings().value("ui/language").toString(), stored);
    }

    // The catalogues are built from their .ts sources and embedded.
    void embeddedCatalogues_data()
    {
        QTest::addColumn<QString>("code");
        for (const char *code : {"de", "en", "fr", "it"})
            QTest::newRow(code) << QString::fromLatin1(code);
    }

    void embeddedCatalogues()
    {
        QFETCH(QString, code);
        const QString path = LanguageManager::resourcePath(code);
        QCOMPARE(path, QStringLiteral(":/translations/Quelmont_%1.qm").arg(code));
        QVERIFY2(QFile::exists(path), qPrintable(path));
        // German is the language of the source texts. Here its catalogue only has to exist; its
        // plural forms are read in countTexts.
        if (code != QLatin1String("de")) {
            QTranslator translator;
            QVERIFY(translator.load(path));
            // QTranslator returns a null string for a text it lacks, so the equal name proves that
            // the entry is in the catalogue.
            QCOMPARE(translator.translate("MainWindow", "Quelmont"), QStringLiteral("Quelmont"));
        }
    }

    // The chosen language, not the system locale, names days and months,
    // and Qt's own texts (standard buttons, file dialogs) come in it too.
    // Qt's catalogues ship with qt6-translations-l10n; without it this fails.
    void localeAndQtTextsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("longDate");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("de") << "de" << "de_DE" << "Dienstag, 15. Dezember 2026" << "&Ja" << "Abbrechen";
        QTest::newRow("en") << "en" << "en_GB" << "Tuesday, 15 December 2026" << "&Yes" << "Cancel";
        QTest::newRow("fr") << "fr" << "fr_FR" << "mardi 15 décembre 2026" << "&Oui" << "Annuler";
        QTest::newRow("it") << "it" << "it_IT" << "martedì 15 dicembre 2026" << "&Sì" << "Annulla";
    }

    void localeAndQtTextsFollowTheLanguage()
    {
        QFETCH(QString, code);
        QFETCH(QString, localeName);
        QFETCH(QString, longDate);
        QFETCH(QString, yes);
        QFETCH(QString, cancel);
        const QString qtCatalogue = LanguageManager::qtCataloguePath(code);
        QVERIFY2(QFile::exists(qtCatalogue), qPrintable(qtCatalogue + " is missing"));

        // Looks only at application-wide state, the default locale and the installed translators,
        // so it serves both the start-up and the change while running.
        const auto expectLanguage = [&] {
            QCOMPARE(QLocale().name(), localeName);
            QCOMPARE(QLocale().toString(QDate(2026, 12, 15), QLocale::LongFormat), longDate);
            QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), yes);
            QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
        };

        // At start-up, from the stored choice.
        QLocale::setDefault(QLocale::c());
        QSettings().setValue("ui/language", code);
        {
            LanguageManager manager;
            manager.initialize(qApp);
            expectLanguage();
        }

        // On a change while running, coming from another language.
        QSettings().setValue("ui/language", code == QLatin1String("it") ? "fr" : "it");
        LanguageManager manager;
        manager.initialize(qApp);
        // Shows that the change starts from elsewhere: in the it row the manager begins in fr, in
        // the other rows in it. Otherwise the check after setLanguage could pass on what the first
        // half left behind.
        QVERIFY(QLocale().name() != localeName);
        QVERIFY(manager.setLanguage(code));
        expectLanguage();
    }

    // A count reads in the singular for one and in the plural otherwise,
    // through the plural forms of the catalogue the program loads.
    void countTexts_data()
    {
        // The source text is the German plural with %n; the catalogue picks the form for n and
        // translate puts the number in. With n = 1 the source "%n Buchungen gefunden" becomes "1
        // Buchung gefunden", with 2 it becomes "2 Buchungen gefunden".
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1 Buchung") << "de" << QByteArray("BookingOverviewPanel") << QByteArray("%n Buchungen gefunden")
                                   << 1 << "1 Buchung gefunden";
        QTest::newRow("2 Buchungen") << "de" << QByteArray("BookingOverviewPanel")
                                     << QByteArray("%n Buchungen gefunden") << 2 << "2 Buchungen gefunden";
        QTest::newRow("1 Adresse") << "de" << QByteArray("GuestManagementWindow") << QByteArray("%n Adressen") << 1
                                   << "1 Adresse";
        QTest::newRow("0 Adressen") << "de" << QByteArray("GuestManagementWindow") << QByteArray("%n Adressen") << 0
                                    << "0 Adressen";
        QTest::newRow("1 Nacht") << "de" << QByteArray("DataStore") << QByteArray("Unterkunft %n Nächte") << 1
                                 << "Unterkunft 1 Nacht";
        // translate fills in %n only, so %1 is still there for the caller's arg().
        QTest::newRow("1 Ergebnis") << "de" << QByteArray("GlobalSearchDialog")
                                    << QByteArray("%n Ergebnisse für '%1' gefunden") << 1
                                    << "1 Ergebnis für '%1' gefunden";
        QTest::newRow("1 booking, English") << "en" << QByteArray("BulkActions")
                                            << QByteArray("%n Buchungen ausgewählt") << 1 << "1 booking selected";
        QTest::newRow("3 bookings, English") << "en" << QByteArray("BulkActions")
                                             << QByteArray("%n Buchungen ausgewählt") << 3 << "3 bookings selected";
    }

    void countTexts()
    {
        QFETCH(QString, code);
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, source);
        QFETCH(int, n);
        QSettings().setValue("ui/language", code);
        LanguageManager manager;
        manager.initialize(qApp);
        // QTEST fetches the expected column itself. The null pointer is the disambiguation, which
        // the call needs in front of n.
        QTEST(QCoreApplication::translate(context.constData(), source.constData(), nullptr, n), "expected");
    }

    // Codes match exactly, so EN is refused although en is offered. A refusal returns false and
    // leaves no trace: the language stays de, nothing is stored, no signal is sent.
    void unknownLanguageRefused()
    {
        LanguageManager manager;
        QSignalSpy spy(&manager, &LanguageManager::languageChanged);
        QVERIFY(!manager.setLanguage(QStringLiteral("xx")));
        QVERIFY(!manager.setLanguage(QString()));
        QVERIFY(!manager.setLanguage(QStringLiteral("EN")));
        QCOMPARE(manager.currentLanguage(), QStringLiteral("de"));
        QVERIFY(!QSettings().contains("ui/language"));
        QCOMPARE(spy.count(), 0);
    }

    // Works without a call to initialize. One change stores the code, emits one signal with that
    // code and returns true; going back to de emits a second.
    void setLanguageStoresAndAnnounces()
    {
        LanguageManager manager;
        QSignalSpy spy(&manager, &LanguageManager::languageChanged);
        QVERIFY(manager.setLanguage(QStringLiteral("en")));
        QCOMPARE(manager.currentLanguage(), QStringLiteral("en"));
        QCOMPARE(QSettings().value("ui/language").toString(), QStringLiteral("en"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("en"));
        QCOMPARE(QCoreApplication::translate("MainWindow", "Quelmont"), QStringLiteral("Quelmont"));

        // Back to the source language: texts stay German.
        QVERIFY(manager.setLanguage(QStringLiteral("de")));
        QCOMPARE(QCoreApplication::translate("StatusBadge", "bestätigt"), QStringLiteral("bestätigt"));
        QCOMPARE(spy.count(), 2);
        // These tests create no widgets; the call has to come back without one to work on.
        manager.updateAllWindows();
    }

    // Group name and map have to reach the signal unchanged, an empty map included. QVariantMap is
    // an alias of the map type built here, which is why the spy can return it as one.
    void settingsNotifierPassesThrough()
    {
        SettingsNotifier notifier;
        QSignalSpy spy(&notifier, &SettingsNotifier::settingsChanged);
        QMap<QString, QVariant> settings;
        settings.insert(QStringLiteral("backup_interval"), 7);
        notifier.notifySettingsChanged(QStringLiteral("backup"), settings);
        notifier.notifySettingsChanged(QStringLiteral("all"), {});
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("backup"));
        QCOMPARE(spy.at(0).at(1).value<QVariantMap>(), settings);
        QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("all"));
        QVERIFY(spy.at(1).at(1).value<QVariantMap>().isEmpty());
        // instance() has to give the same object at every call.
        QCOMPARE(SettingsNotifier::instance(), SettingsNotifier::instance());
    }
};

QUELMONT_TEST_MAIN(TestLanguageManager)
#include "TestLanguageManager.moc"
