#include "ui/thememanager.h"

#include "ui/dialogbuttonwidths.h"
#include "ui/needlessrepaints.h"
#include "ui/plaintextdelegate.h"
#include "ui/standardiconcache.h"
#include "ui/iconfont.h"
#include "ui/themepalette.h"
#include "ui/uiscalemanager.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QSettings>

namespace ThemeTypography {
const QString fontFamily = QStringLiteral("Segoe UI Variable, Segoe UI, Inter, Arial, sans-serif");
const QString infoColor = QStringLiteral("#0078d4");
const QString errorColor = QStringLiteral("#d13438");
const QString successColor = QStringLiteral("#107c10");
const QString warningColor = QStringLiteral("#ffc107");
} // namespace ThemeTypography

namespace {

const char *const kThemeKey = "app/theme";

const QString &styleTemplate()
{
    static const QString text = [] {
        QFile file(QStringLiteral(":/styles/application.qss"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            qWarning("[ThemeManager] style sheet template missing");
            return QString();
        }
        return QString::fromUtf8(file.readAll());
    }();
    return text;
}

} // namespace

ThemeManager *ThemeManager::instance()
{
    static ThemeManager *manager = new ThemeManager;
    return manager;
}

ThemeManager::ThemeManager(QObject *parent)
    : QObject(parent)
{
    QSettings settings;
    // Anything but an explicit 0 means dark; a missing key gives dark too.
    m_theme = settings.value(kThemeKey, 1).toInt() == 0 ? Light : Dark;
}

void ThemeManager::setTheme(Theme theme)
{
    if (theme == m_theme)
        return;
    m_theme = theme;
    QSettings settings;
    settings.setValue(kThemeKey, int(theme));
    applyStyleSheet();
    emit themeChanged(theme);
}

void ThemeManager::toggleTheme()
{
    setTheme(isDark() ? Light : Dark);
}

void ThemeManager::applyStyleSheet()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    // The hint of an empty field is muted through the palette: a sheet rule
    // on the field would colour what the user types as well.
    QPalette palette = app->palette();
    palette.setColor(QPalette::PlaceholderText, ThemePalette::color(QStringLiteral("%TEXT_TER%"), isDark()));
    // A window that loses the focus looks as it did: with colours of its
    // own for that state, every widget of the main window would be drawn
    // anew each time a dialog opens or closes (see NeedlessRepaints too).
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        palette.setBrush(QPalette::Inactive, QPalette::ColorRole(role),
                         palette.brush(QPalette::Active, QPalette::ColorRole(role)));
    app->setPalette(palette);
    DialogButtonWidths::installForApplication();
    NeedlessRepaints::installForApplication();
    StandardIconCache::installForApplication();
    PlainTextDelegate::installForApplication();
    app->setStyleSheet(styleSheet());
}

QString ThemeManager::styleSheet() const
{
    const QString sheet = buildStyleSheet(isDark());
    return UiScaleManager::scaleStyleSheet(sheet, UiScaleManager::storedScalePercent());
}

QString ThemeManager::lightStyleSheet()
{
    return buildStyleSheet(false);
}

QString ThemeManager::darkStyleSheet()
{
    return buildStyleSheet(true);
}

QString ThemeManager::buildStyleSheet(bool dark)
{
    QString sheet = styleTemplate();
    for (const ThemePalette::Role &role : ThemePalette::roles())
        sheet.replace(role.placeholder,
                      ThemePalette::colorText(dark ? role.dark : role.light, role.form),
                      Qt::CaseSensitive);
    sheet.replace(QStringLiteral("%ICON_FAMILY%"), IconFont::family(), Qt::CaseSensitive);
    return sheet;
}

QColor ThemeManager::pick(const char *light, const char *dark) const
{
    return QColor(QString::fromLatin1(isDark() ? dark : light));
}

QColor ThemeManager::backgroundColor() const { return ThemePalette::color(QStringLiteral("%BG_SOLID%"), isDark()); }
QColor ThemeManager::cardColor() const { return ThemePalette::color(QStringLiteral("%BG_CARD%"), isDark()); }
QColor ThemeManager::textPrimaryColor() const { return ThemePalette::color(QStringLiteral("%TEXT_PRIMARY%"), isDark()); }
QColor ThemeManager::textSecondaryColor() const { return ThemePalette::color(QStringLiteral("%TEXT_SEC%"), isDark()); }
QColor ThemeManager::dividerColor() const { return ThemePalette::color(QStringLiteral("%DIVIDER%"), isDark()); }
// Border and selection are painted only, never written into the sheet.
QColor ThemeManager::borderColor() const { return pick("#D2D0CE", "#444444"); }
QColor ThemeManager::selectionColor() const { return pick("#EFF6FC", "#003258"); }
