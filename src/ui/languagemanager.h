#pragma once

#include <QList>
#include <QLocale>
#include <QMap>
#include <QObject>
#include <QString>

class QCoreApplication;
class QTranslator;

struct LanguageInfo
{
    QString code;
    QString name;
    QString flag;
    // Day and month names and number formats of the language.
    QLocale locale;
};

// The interface language: installs the matching translation catalogue and
// Qt's own (standard buttons, file dialogs), makes the language's locale the
// default one for dates and names, and remembers the choice per machine.
class LanguageManager : public QObject
{
    Q_OBJECT
public:
    static LanguageManager *instance();

    // Public so tests can start from a clean state; the program uses instance().
    explicit LanguageManager(QObject *parent = nullptr);

    void initialize(QCoreApplication *app);
    QList<LanguageInfo> availableLanguages() const;
    QString currentLanguage() const { return m_currentLanguage; }
    bool setLanguage(const QString &code);
    void updateAllWindows();

    // Embedded catalogue of a language (":/translations/Quelmont_<code>.qm").
    static QString resourcePath(const QString &code);
    // Qt's own catalogue of a language in the Qt installation
    // ("<translations>/qtbase_<code>.qm").
    static QString qtCataloguePath(const QString &code);

signals:
    void languageChanged(const QString &languageCode);

private:
    bool loadCatalogue(const QString &code);
    void installCatalogues(QCoreApplication *app, const QString &code);

    QTranslator *m_translator = nullptr;
    QTranslator *m_qtTranslator = nullptr;
    QString m_currentLanguage;
    QMap<QString, LanguageInfo> m_languages;
};
