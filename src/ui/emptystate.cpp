/*
 * Builds a centred column of icon, title, description and button, which the setters then fill. The
 * icon and the button start hidden and appear once they are given something to show; title and
 * description leave their showing to the shared text helpers. The button's click runs through one
 * stored connection, so that a new action takes the place of the last one.
 */
#include "ui/emptystate.h"

#include "ui/iconfont.h"
#include "ui/widgethelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

EmptyState::EmptyState(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("emptyState"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 48, 32, 48);
    layout->setSpacing(12);
    layout->setAlignment(Qt::AlignCenter);

    m_iconLabel = new QLabel(this);
    IconFont::apply(m_iconLabel, 48);
    m_iconLabel->setAlignment(Qt::AlignCenter);
    m_iconLabel->setProperty("variant", QStringLiteral("tertiary"));
    m_iconLabel->hide();

    m_titleLabel = textShownLabel(QStringLiteral("subtitle"), this);
    m_titleLabel->setAlignment(Qt::AlignCenter);

    m_descriptionLabel = textShownLabel(QStringLiteral("secondary"), this);
    m_descriptionLabel->setAlignment(Qt::AlignCenter);
    m_descriptionLabel->setWordWrap(true);

    m_actionButton = new QPushButton(this);
    m_actionButton->setProperty("variant", QStringLiteral("primary"));
    m_actionButton->hide();

    layout->addWidget(m_iconLabel);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_descriptionLabel);
    // The stretches on both sides keep the button at its own width in the middle; added to the
    // column directly it could not share the row with them.
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_actionButton);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
}

void EmptyState::setIcon(const QString &glyph)
{
    // IconFont::glyph() gives an empty string for an icon its font lacks. Hiding the label then
    // also frees its space in the layout.
    if (glyph.isEmpty()) {
        m_iconLabel->hide();
        return;
    }
    m_iconLabel->setText(glyph);
    m_iconLabel->show();
}

void EmptyState::setTitle(const QString &title)
{
    setTextShown(m_titleLabel, title);
}

void EmptyState::setDescription(const QString &description)
{
    setTextShown(m_descriptionLabel, description);
}

void EmptyState::setAction(const QString &buttonText, std::function<void()> action)
{
    m_actionButton->setText(buttonText);
    m_actionButton->show();
    // Without this a second call would leave both actions connected, and one click would run both.
    if (m_actionConnection)
        disconnect(m_actionConnection);
    m_actionConnection = connect(m_actionButton, &QPushButton::clicked, this,
                                 [action = std::move(action)] {
                                     // Calling an empty std::function throws, so a button set up
                                     // without an action does nothing when clicked.
                                     if (action)
                                         action();
                                 });
}

void EmptyState::clearAction()
{
    if (m_actionConnection)
        disconnect(m_actionConnection);
    m_actionConnection = {};
    m_actionButton->hide();
}
