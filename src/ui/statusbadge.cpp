/*
 * Shows a label whose type is published as a dynamic property for the style sheet to select on. A
 * type can be given directly or derived from keywords in a booking status; both ways end in
 * updateStyle().
 */
#include "ui/statusbadge.h"

#include "ui/widgethelpers.h"

StatusBadge::StatusBadge(QWidget *parent)
    : StatusBadge(QString(), Neutral, parent)
{
}

StatusBadge::StatusBadge(const QString &text, Type type, QWidget *parent)
    : QLabel(text, parent)
    , m_type(type)
{
    setAlignment(Qt::AlignCenter);
    setMinimumHeight(22);
    updateStyle();
}

void StatusBadge::setType(Type type)
{
    m_type = type;
    updateStyle();
}

void StatusBadge::updateStyle()
{
    // Indexed by the enum value, so the order must match Type: Warning is 2 and gives "warning".
    static const char *const names[] = {"info", "success", "warning", "danger", "neutral"};
    // A value outside the enum becomes neutral instead of reading past the array.
    const int index = (m_type >= Info && m_type <= Neutral) ? int(m_type) : int(Neutral);
    setProperty("badge", QString::fromLatin1(names[index]));
    // Qt does not apply property selectors again by itself when a property changes.
    repolish(this);
}

StatusBadge::Type StatusBadge::typeForBookingStatus(const QString &status)
{
    // The search below is case-sensitive on this lowered text, so its keywords must be in lower
    // case.
    const QString s = status.toLower();
    auto has = [&s](const QString &word) { return s.contains(word, Qt::CaseSensitive); };

    // The first matching row wins, so a cancelled confirmed booking is cancelled.
    if (has(QStringLiteral("eingecheckt")) || has(QStringLiteral("checked_in")))
        return Success;
    if (has(QStringLiteral("ausgecheckt")) || has(QStringLiteral("checked_out")))
        return Neutral;
    if (has(QStringLiteral("storniert")) || has(QStringLiteral("cancelled")))
        return Danger;
    if (has(tr("vorlaeufig")) || has(tr("vorläufig")) || has(QStringLiteral("tentative")))
        return Warning;
    if (has(tr("bestaetigt")) || has(tr("bestätigt")) || has(QStringLiteral("confirmed")))
        return Info;
    if (has(QStringLiteral("offen")) || has(QStringLiteral("open")))
        return Warning;
    // Empty and unknown texts end here.
    return Neutral;
}

StatusBadge *StatusBadge::forBookingStatus(const QString &status)
{
    return new StatusBadge(status, typeForBookingStatus(status));
}
