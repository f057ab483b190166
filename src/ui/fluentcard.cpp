#include "ui/fluentcard.h"

#include "ui/widgethelpers.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QVBoxLayout>

FluentCard::FluentCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("card"));
    setFrameStyle(QFrame::NoFrame);

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(16, 16, 16, 16);
    m_mainLayout->setSpacing(12);

    m_headerLayout = new QVBoxLayout;
    m_headerLayout->setContentsMargins(0, 0, 0, 0);
    m_headerLayout->setSpacing(2);
    m_titleLabel = textShownLabel(QStringLiteral("subtitle"), this);
    m_subtitleLabel = textShownLabel(QStringLiteral("caption"), this);
    m_headerLayout->addWidget(m_titleLabel);
    m_headerLayout->addWidget(m_subtitleLabel);
    m_mainLayout->addLayout(m_headerLayout);

    m_contentLayout = new QVBoxLayout;
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(8);
    m_mainLayout->addLayout(m_contentLayout);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 40));
    setGraphicsEffect(shadow);
}

FluentCard::FluentCard(const QString &title, QWidget *parent)
    : FluentCard(parent)
{
    setTitle(title);
}

void FluentCard::setTitle(const QString &title)
{
    setTextShown(m_titleLabel, title);
}

void FluentCard::setSubtitle(const QString &subtitle)
{
    setTextShown(m_subtitleLabel, subtitle);
}

QString FluentCard::title() const
{
    return m_titleLabel->text();
}

QString FluentCard::subtitle() const
{
    return m_subtitleLabel->text();
}

void FluentCard::addWidget(QWidget *widget)
{
    if (widget)
        m_contentLayout->addWidget(widget);
}

void FluentCard::addLayout(QLayout *layout)
{
    if (layout)
        m_contentLayout->addLayout(layout);
}
