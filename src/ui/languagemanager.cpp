/*
 * Switches the interface between four languages by loading two translators, one for the program's
 * texts and one for Qt's, and installing them on the application. The constructor fills the
 * language table and reads the stored choice but installs nothing; initialize() does that once
 * there is an application object. setLanguage() swaps both catalogues later, stores the code and
 * emits languageChanged. The same two translator objects serve every language, so they are taken
 * out of the application before they are loaded anew.
 */
#include "ui/languagemanager.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>
#include <QWidget>

namespace {

const char *const kLanguageKey = "ui/language";
const QString kDefaultLanguage = QStringLiteral("de");

QString catalogueName(const QString &code)
{
    return QStringLiteral("Quelmont_") + code + QStringLiteral(".qm");
}

} // namespace

LanguageManager *LanguageManager::instance()
{
    // Made on the first call and held by a plain pointer, so no static destructor runs for it at
    // exit.
    static LanguageManager *manager = new LanguageManager;
    return manager;
}

LanguageManager::LanguageManager(QObject *parent)
    : QObject(parent)
    , m_translator(new QTranslator(this))
    , m_qtTranslator(new QTranslator(this))
    , m_currentLanguage(kDefaultLanguage)
{
    const QList<LanguageInfo> table = {
        {QStringLiteral("de"), QStringLiteral("Deutsch"), QStringLiteral("\U0001F1E9\U0001F1EA"),
         QLocale(QLocale::German, QLocale::Germany)},
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("\U0001F1EC\U0001F1E7"),
         QLocale(QLocale::English, QLocale::UnitedKingdom)},
        {QStringLiteral("fr"), QStringLiteral("Français"), QStringLiteral("\U0001F1EB\U0001F1F7"),
         QLocale(QLocale::French, QLocale::France)},
        {QStringLiteral("it"), QStringLiteral("Italiano"), QStringLiteral("\U0001F1EE\U0001F1F9"),
         QLocale(QLocale::Italian, QLocale::Italy)},
    };
    for (const LanguageInfo &info : table)
        m_languages.insert(info.code, info);

    // A QSettings without arguments goes by the organisation and application names set on
    // QCoreApplication, so these must be set before the first instance() call for the stored
    // choice to be found.
    QSettings settings;
    const QString stored = settings.value(kLanguageKey, kDefaultLanguage).toString();
    // A stored code outside the table, say "es", is ignored and "de" stays, so m_currentLanguage
    // is a key of m_languages from here on.
    if (m_languages.contains(stored))
        m_currentLanguage = stored;
}

QString LanguageManager::resourcePath(const QString &code)
{
    return QStringLiteral(":/translations/") + catalogueName(code);
}

bool LanguageManager::loadCatalogue(const QString &code)
{
    if (m_translator->load(resourcePath(code)))
        return true;
    // Catalogues shipped beside the program stand in for a missing embedded one.
    const QDir programDir(QCoreApplication::applicationDirPath());
    // Two levels up from the program's directory: a program in /opt/app/build/bin looks for French
    // in /opt/app/translations/Quelmont_fr.qm.
    const QString external = QDir::cleanPath(
        programDir.absoluteFilePath(QStringLiteral("../../translations/") + catalogueName(code)));
    return m_translator->load(external);
}

QString LanguageManager::qtCataloguePath(const QString &code)
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_") + code
           + QStringLiteral(".qm");
}

void LanguageManager::installCatalogues(QCoreApplication *app, const QString &code)
{
    // The system locale (C.UTF-8 on many machines) must not decide the
    // day and month names; the chosen language does.
    QLocale::setDefault(m_languages.value(code).locale);
    // Without a loadable catalogue the translator stays out and the source texts are shown; the
    // locale set above applies all the same.
    if (loadCatalogue(code) && app)
        QCoreApplication::installTranslator(m_translator);
    // Tried whether or not the program's own catalogue was found.
    if (m_qtTranslator->load(qtCataloguePath(code)) && app)
        QCoreApplication::installTranslator(m_qtTranslator);
}

void LanguageManager::initialize(QCoreApplication *app)
{
    if (!app)
        return;
    installCatalogues(app, m_currentLanguage);
}

QList<LanguageInfo> LanguageManager::availableLanguages() const
{
    return m_languages.values(); // QMap keeps code order
}

bool LanguageManager::setLanguage(const QString &code)
{
    // Refused before anything is touched, so translators, locale and stored choice remain as they
    // were.
    if (!m_languages.contains(code))
        return false;

    QCoreApplication *app = QCoreApplication::instance();
    if (app) {
        // Both come out first, so a language whose catalogue cannot be loaded does not leave a
        // translator of the previous one registered.
        QCoreApplication::removeTranslator(m_translator);
        QCoreApplication::removeTranslator(m_qtTranslator);
    }
    installCatalogues(app, code);

    m_currentLanguage = code;
    QSettings settings;
    settings.setValue(kLanguageKey, code);
    // Emitted last, so a slot that asks currentLanguage() or reads the setting gets the new code.
    emit languageChanged(code);
    return true;
}

void LanguageManager::updateAllWindows()
{
    // Top-level widgets exist only under a QApplication; with a plain QCoreApplication, or none,
    // the cast gives null and there is nothing to do.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        window->update();
}
