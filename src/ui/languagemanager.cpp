#include "ui/languagemanager.h"

#include <QApplication>
#include <QDir>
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
    static LanguageManager *manager = new LanguageManager;
    return manager;
}

LanguageManager::LanguageManager(QObject *parent)
    : QObject(parent)
    , m_translator(new QTranslator(this))
    , m_currentLanguage(kDefaultLanguage)
{
    const QList<LanguageInfo> table = {
        {QStringLiteral("de"), QStringLiteral("Deutsch"), QStringLiteral("\U0001F1E9\U0001F1EA")},
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("\U0001F1EC\U0001F1E7")},
        {QStringLiteral("fr"), QStringLiteral("Français"), QStringLiteral("\U0001F1EB\U0001F1F7")},
        {QStringLiteral("it"), QStringLiteral("Italiano"), QStringLiteral("\U0001F1EE\U0001F1F9")},
    };
    for (const LanguageInfo &info : table)
        m_languages.insert(info.code, info);

    QSettings settings;
    const QString stored = settings.value(kLanguageKey, kDefaultLanguage).toString();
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
    const QString external = QDir::cleanPath(
        programDir.absoluteFilePath(QStringLiteral("../../translations/") + catalogueName(code)));
    return m_translator->load(external);
}

void LanguageManager::initialize(QCoreApplication *app)
{
    if (!app)
        return;
    if (loadCatalogue(m_currentLanguage))
        app->installTranslator(m_translator);
}

QList<LanguageInfo> LanguageManager::availableLanguages() const
{
    return m_languages.values(); // QMap keeps code order
}

bool LanguageManager::setLanguage(const QString &code)
{
    if (!m_languages.contains(code))
        return false;

    QCoreApplication *app = QCoreApplication::instance();
    if (qobject_cast<QApplication *>(app))
        QCoreApplication::removeTranslator(m_translator);
    if (loadCatalogue(code) && app)
        QCoreApplication::installTranslator(m_translator);

    m_currentLanguage = code;
    QSettings settings;
    settings.setValue(kLanguageKey, code);
    emit languageChanged(code);
    return true;
}

void LanguageManager::updateAllWindows()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        window->update();
}
