/*
 * Keeps the zoom percentage and applies it to the application font and style sheet.
 * loadSettings(), zoomIn(), zoomOut() and resetZoom() change only the number in memory; apply()
 * puts it into effect, stores it and emits scaleChanged. The base font should be set before
 * apply(), which scales from it each time, so repeated zooming does not add up. ThemeManager reads
 * the percentage from the settings, not from this object.
 */
#include "ui/uiscalemanager.h"

#include "ui/thememanager.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>

namespace {

const char *const kScaleKey = "app/uiScalePercent";

// The interface scale lives in its own scope, not the default one.
const char *const kScaleOrg = "Quelmont";
const char *const kScaleApp = "QuelmontOstrel";

// n * percent / 100 with halves rounded up, in integers so that steps such
// as 85 % do not suffer from binary rounding.
int scaleInt(int n, int percent)
{
    // 10 at 85 % is (850 + 50) / 100 = 9. Halves round up only for positive n, which is what both
    // callers pass.
    return int((qint64(n) * percent + 50) / 100);
}

QString scaleFraction(const QString &number, int percent)
{
    const double value = number.toDouble() * percent / 100.0;
    QString text = QString::number(value, 'f', 2);
    // The decimal point ends this loop, so "10.00" becomes "10" and not "1"; 1.5 at 110 % stays
    // "1.65".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

UiScaleManager *UiScaleManager::instance()
{
    static UiScaleManager manager;
    return &manager;
}

UiScaleManager::UiScaleManager(QObject *parent)
    : QObject(parent)
{
}

void UiScaleManager::setBaseFont(const QFont &font)
{
    m_baseFont = font;
    // Both sizes are -1 for a font set in pixels; 10 points are then used.
    double size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pointSize();
    m_basePointSize = size > 0 ? size : 10.0;
}

int UiScaleManager::boundedPercent(int percent)
{
    return std::clamp(percent, int(MinPercent), int(MaxPercent));
}

int UiScaleManager::storedScalePercent()
{
    QSettings settings(QString::fromLatin1(kScaleOrg), QString::fromLatin1(kScaleApp));
    // A missing value gives 100; text that is no number reads as 0 and is raised to 75.
    return boundedPercent(settings.value(kScaleKey, int(NeutralPercent)).toInt());
}

void UiScaleManager::loadSettings()
{
    m_scalePercent = storedScalePercent();
}

void UiScaleManager::saveSettings() const
{
    // The scope and key have to be those storedScalePercent() reads.
    QSettings settings(QString::fromLatin1(kScaleOrg), QString::fromLatin1(kScaleApp));
    settings.setValue(kScaleKey, m_scalePercent);
}

void UiScaleManager::apply()
{
    // Without a GUI application nothing is stored or emitted either.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    QFont font = m_baseFont;
    font.setPointSizeF(m_basePointSize * scaleFactor());
    QApplication::setFont(font);
    saveSettings();
    // The sheet reads the percentage just stored.
    ThemeManager::instance()->applyStyleSheet();
    emit scaleChanged(m_scalePercent);
}

bool UiScaleManager::zoomIn()
{
    // The last step is cut at the limit: from 145 this gives 150 and true, from 150 it gives
    // false, so a caller can tell that nothing changed.
    const int next = std::min(m_scalePercent + StepPercent, int(MaxPercent));
    if (next == m_scalePercent)
        return false;
    m_scalePercent = next;
    return true;
}

bool UiScaleManager::zoomOut()
{
    // From 80 this gives 75, and zooming in again gives 85: steps cut at a limit do not lead back
    // the same way.
    const int next = std::max(m_scalePercent - StepPercent, int(MinPercent));
    if (next == m_scalePercent)
        return false;
    m_scalePercent = next;
    return true;
}

void UiScaleManager::resetZoom()
{
    m_scalePercent = NeutralPercent;
}

int UiScaleManager::scaled(int px) const
{
    // Zero and negative values pass unscaled.
    if (px <= 0)
        return px;
    return std::max(1, scaleInt(px, m_scalePercent));
}

// Expects an unscaled sheet, since a sheet that was already scaled would be scaled again. Text
// between the matches is copied as it is, including a minus sign: "-4px" at 150 % becomes "-6px".
QString UiScaleManager::scaleStyleSheet(const QString &styleSheet, int percent)
{
    if (percent == NeutralPercent || styleSheet.isEmpty())
        return styleSheet;

    // A fractional size (1.5px) is scaled as a whole number, not just the
    // digits after its decimal point.
    static const QRegularExpression pxPattern(QStringLiteral("(\\d+(?:\\.\\d+)?)px"));

    QString result;
    result.reserve(styleSheet.size());
    qsizetype last = 0;
    auto it = pxPattern.globalMatch(styleSheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(styleSheet).mid(last, match.capturedStart() - last);
        const QString number = match.captured(1);
        if (number.contains(QLatin1Char('.'))) {
            result += scaleFraction(number, percent);
        } else {
            int n = number.toInt();
            // 0px and 1px stay as they are, so hairlines keep their width; 14px at 110 % gives
            // (1540 + 50) / 100 = 15.
            if (n > 1)
                n = std::max(1, scaleInt(n, percent));
            result += QString::number(n);
        }
        result += QLatin1String("px");
        last = match.capturedEnd();
    }
    result += QStringView(styleSheet).mid(last);
    return result;
}
