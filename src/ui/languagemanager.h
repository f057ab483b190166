#pragma once

#include <QList>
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
};

// The interface language: installs the matching translation catalogue and
// remembers the choice per machine.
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

signals:
    void languageChanged(const QString &languageCode);

private:
    bool loadCatalogue(const QString &code);

    QTranslator *m_translator = nullptr;
    QString m_currentLanguage;
    QMap<QString, LanguageInfo> m_languages;
};
