#pragma once

#include <QColor>
#include <QObject>
#include <QString>

// Design tokens shared by the widgets of this library.
namespace ThemeTypography {
extern const QString fontFamily;
extern const QString infoColor;
extern const QString errorColor;
extern const QString successColor;
extern const QString warningColor;
} // namespace ThemeTypography

// Knows the current light/dark theme, stores it per machine and installs the
// application style sheet built for it.
class ThemeManager : public QObject
{
    Q_OBJECT
public:
    enum Theme { Light = 0, Dark = 1 };
    Q_ENUM(Theme)

    static ThemeManager *instance();

    // Public so tests can start from a clean state; the program uses instance().
    explicit ThemeManager(QObject *parent = nullptr);

    Theme theme() const { return m_theme; }
    bool isDark() const { return m_theme == Dark; }
    void setTheme(Theme theme);
    void toggleTheme();

    void applyStyleSheet();
    QString styleSheet() const;

    static QString lightStyleSheet();
    static QString darkStyleSheet();
    static QString buildStyleSheet(bool dark);

    QColor backgroundColor() const;
    QColor cardColor() const;
    QColor textPrimaryColor() const;
    QColor textSecondaryColor() const;
    QColor dividerColor() const;
    QColor borderColor() const;
    QColor selectionColor() const;

signals:
    void themeChanged(ThemeManager::Theme newTheme);

private:
    QColor pick(const char *light, const char *dark) const;

    Theme m_theme = Dark;
};
