#include "ui/iconfont.h"

#include "ui/widgethelpers.h"

#include <QAbstractButton>
#include <QFontDatabase>

namespace IconFont {

const QList<Glyph> &glyphs()
{
    static const QList<Glyph> table = {
        {Icon::CheckIn, "check-in", 0xE74A, 0xEA77},        // login
        {Icon::CheckOut, "check-out", 0xE74B, 0xE9BA},      // logout
        {Icon::Occupancy, "occupancy", 0xE825, 0xE53A},     // hotel
        {Icon::Revenue, "revenue", 0xE8C7, 0xEF63},         // payments
        {Icon::ArrowBack, "arrow-back", 0xE72B, 0xE5C4},    // arrow_back
        {Icon::ChevronLeft, "chevron-left", 0xE76B, 0xE5CB},
        {Icon::ChevronRight, "chevron-right", 0xE76C, 0xE5CC},
        {Icon::ArrowForward, "arrow-forward", 0xE72A, 0xE5C8},
        {Icon::AddGuest, "add-guest", 0xE710, 0xE7FE},      // person_add
        {Icon::Warning, "warning", 0xE7BA, 0xE002},
        {Icon::InvoicesPaid, "invoices-paid", 0xF182, 0xEF6E}, // receipt_long
        {Icon::Add, "add", 0xE710, 0xE145},
        {Icon::Refresh, "refresh", 0xE72C, 0xE5D5},
        {Icon::Settings, "settings", 0xE713, 0xE8B8},
        {Icon::Clear, "clear", 0xE711, 0xE14C},
        {Icon::Export, "export", 0xE74E, 0xE161},           // save
        {Icon::Search, "search", 0xE721, 0xE8B6},
        {Icon::More, "more", 0xE712, 0xE5D3},               // more_horiz
    };
    return table;
}

namespace {

const QString kFallbackFamily = QStringLiteral("Material Icons");

} // namespace

QString family()
{
    static const QString chosen = [] {
        // Fluent Icons keeps the code points of MDL2 Assets.
        const QStringList families = QFontDatabase::families();
        for (const char *segoe : {"Segoe Fluent Icons", "Segoe MDL2 Assets"}) {
            if (families.contains(QLatin1String(segoe)))
                return QString::fromLatin1(segoe);
        }
        return kFallbackFamily;
    }();
    return chosen;
}

QFont font(int pointSize)
{
    QFont f;
    f.setFamily(family());
    f.setPointSize(pointSize);
    return f;
}

void apply(QWidget *widget, int pointSize)
{
    widget->setFont(font(pointSize));
    widget->setProperty("iconFont", true);
    if (widget->testAttribute(Qt::WA_WState_Polished))
        repolish(widget);
}

QString glyph(Icon icon)
{
    for (const Glyph &entry : glyphs()) {
        if (entry.icon == icon)
            return QString(QChar(family() == kFallbackFamily ? entry.fallback : entry.segoe));
    }
    return QString();
}

void setupButton(QAbstractButton *button, const QString &glyph, int width, int height, int pointSize)
{
    if (!button)
        return;
    if (height < 1)
        height = width;
    button->setText(glyph);
    apply(button, pointSize);
    // The style may make it taller; its row then makes room instead of cutting it.
    button->setFixedWidth(width);
    button->setMinimumHeight(height);
    button->setProperty("variant", QStringLiteral("icon"));
    button->setCursor(Qt::PointingHandCursor);
}

} // namespace IconFont
