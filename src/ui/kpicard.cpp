/*
 * Lays out a small tile of fixed height: an icon on the left, a caption above a value on the
 * right. The text setters just replace a label's text. setVariant() stores a number, which
 * updateStyle() turns into an object name on the icon label for the style sheet to select by.
 */
#include "ui/kpicard.h"

#include "ui/iconfont.h"
#include "ui/widgethelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

KpiCard::KpiCard(QWidget *parent)
    : QFrame(parent)
{
    // FluentCard uses the same object name, so a style sheet rule for #card applies to both.
    setObjectName(QStringLiteral("card"));
    setFrameStyle(QFrame::NoFrame);
    setFixedHeight(52);
    setMinimumWidth(120);
    setMaximumWidth(180);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(8);

    m_iconLabel = new QLabel(this);
    IconFont::apply(m_iconLabel, 11);
    m_iconLabel->setFixedWidth(18);
    m_iconLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_iconLabel);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    m_captionLabel = new QLabel(this);
    m_captionLabel->setProperty("variant", QStringLiteral("caption"));
    m_valueLabel = new QLabel(this);
    // Starts from the label's own font, so that the family stays and size and weight alone change.
    QFont valueFont = m_valueLabel->font();
    valueFont.setPointSize(13);
    valueFont.setWeight(QFont::DemiBold);
    m_valueLabel->setFont(valueFont);
    texts->addWidget(m_captionLabel);
    texts->addWidget(m_valueLabel);
    layout->addLayout(texts);

    // Gives the icon its role from the start, without waiting for a setVariant() call.
    updateStyle();
}

KpiCard::KpiCard(const QString &glyph, const QString &caption, QWidget *parent)
    : KpiCard(parent)
{
    setIcon(glyph);
    setCaption(caption);
}

void KpiCard::setIcon(const QString &glyph)
{
    m_iconLabel->setText(glyph);
}

void KpiCard::setCaption(const QString &caption)
{
    m_captionLabel->setText(caption);
}

void KpiCard::setValue(const QString &value)
{
    m_valueLabel->setText(value);
}

void KpiCard::setVariant(int variant)
{
    m_variant = variant;
    updateStyle();
}

void KpiCard::updateStyle()
{
    QString role;
    // 0 and 1 both give "accent"; a number outside 0 to 4 is accepted and gives "secondary".
    switch (m_variant) {
    case 0:
    case 1: role = QStringLiteral("accent"); break;
    case 2: role = QStringLiteral("success"); break;
    case 3: role = QStringLiteral("warning"); break;
    case 4: role = QStringLiteral("error"); break;
    default: role = QStringLiteral("secondary"); break;
    }
    m_iconLabel->setObjectName(role);
    // A changed object name does not by itself make the style sheet match its rules again, so
    // without this the icon would keep the look of its former role.
    repolish(m_iconLabel);
}
