/*
 * Builds the greeting with two clickable cards and keeps the chosen one as a single flag for the
 * caller. The mode strings "demo" and "empty" tie it together: createOptionCard() puts them into
 * object names, a property and the click filter, and selectCard() finds and restyles the cards
 * through them. A mouse release on a card runs from the filter to selectCard(), which only records
 * and shows the choice. The start button then accepts the dialog, and the skip button clears the
 * choice and rejects.
 */
#include "onboarding_ui/welcomedialog.h"

#include "onboarding/firststartflags.h"
#include "ui/thememanager.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Style sheet colours of a card for one theme. The pointers refer to string literals, so nothing
// is owned or freed.
struct CardColours {
    const char *background;
    const char *hoverBackground;
    const char *border;
    const char *title;
    const char *description;
};

const char *const SelectedBorder = "#0078D4";

// Asks the theme manager on each call and caches nothing, so a card restyled later gets the
// colours of the theme in force then.
CardColours cardColours()
{
    if (ThemeManager::instance()->isDark())
        return {"#2D2D2D", "#3A3A3A", "#404040", "#E0E0E0", "#AAAAAA"};
    return {"#F8F9FA", "#E8F4FD", "#E0E0E0", "#333333", "#666666"};
}

// The placeholders are numbered by argument, not by their place in the text. In the light theme a
// selected card gets background #F8F9FA and border #0078D4, an unselected one border #E0E0E0. The
// border is 2px wide in both states and on hover, so the contents do not shift when the state
// changes.
QString cardStyle(bool selected)
{
    const CardColours c = cardColours();
    return QStringLiteral("QFrame { background: %1; border: 2px solid %3; border-radius: 8px; }"
                          "QFrame:hover { background: %2; border: 2px solid %4; }")
        .arg(QLatin1String(c.background), QLatin1String(c.hoverBackground),
             QLatin1String(selected ? SelectedBorder : c.border), QLatin1String(SelectedBorder));
}

// The radius of 10px is half the indicator's fixed size of 20, which makes it a circle. Only the
// fill differs between the states.
QString indicatorStyle(bool selected)
{
    return selected ? QStringLiteral("QLabel { background: #0078D4; border: 2px solid #0078D4; border-radius: 10px; }")
                    : QStringLiteral("QLabel { background: white; border: 2px solid #0078D4; border-radius: 10px; }");
}

// Covers the widgets that exist at the time of the call, at any depth; one added to the tree later
// is not watched. The children need the filter as well, because a mouse event goes first to the
// widget under the pointer.
void installOnTree(QWidget *root, QObject *filter)
{
    root->installEventFilter(filter);
    for (QWidget *child : root->findChildren<QWidget *>())
        child->installEventFilter(filter);
}

} // namespace

WelcomeDialog::WelcomeDialog(QWidget *parent)
    : QDialog(parent)
{
    setupUi();
}

bool WelcomeDialog::isFirstStart()
{
    return FirstStartFlags::isFirstStart();
}

// The dialog calls neither this nor isFirstStart() itself, so closing it does not change the flag;
// that is up to the caller.
void WelcomeDialog::markFirstStartDone()
{
    FirstStartFlags::markFirstStartDone();
}

QString WelcomeDialog::helpUrl()
{
    return QStringLiteral("https://www.quelmont.de/hilfe");
}

void WelcomeDialog::setupUi()
{
    setWindowTitle(tr("Willkommen bei Quelmont Ostrel"));
    // Only a lower bound, widened at the end for each side separately: a layout that needs 560 by
    // 400 would give a minimum of 560 by 420.
    setMinimumSize(520, 420);
    // Done before the dialog is shown, since changing the flags of a visible window hides it.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // No outer margins, so that the coloured header reaches the window's edges; the content widget
    // below brings its own.
    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("welcomeHeader"));
    header->setFixedHeight(100);
    // The selector names the header, which keeps the gradient off the labels inside it: a QLabel
    // is a QFrame too.
    header->setStyleSheet(
        ThemeManager::instance()->isDark()
            ? QStringLiteral("QFrame#welcomeHeader { background: qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 #2B579A, stop:1 #4A90D9); }")
            : QStringLiteral("QFrame#welcomeHeader { background: qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 #0078D4, stop:1 #106EBE); }"));
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(24, 16, 24, 16);
    auto *title = new QLabel(tr("Willkommen bei Quelmont Ostrel"), header);
    QFont titleFont = title->font();
    titleFont.setPointSize(18);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: white;"));
    auto *subtitle = new QLabel(tr("Ihr System für Hotel- und Objektverwaltung"), header);
    subtitle->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.85); font-size: 12px;"));
    headerLayout->addWidget(title);
    headerLayout->addWidget(subtitle);
    mainLayout->addWidget(header);

    auto *content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(24, 24, 24, 16);
    contentLayout->setSpacing(16);

    auto *intro = new QLabel(tr("Quelmont Ostrel hilft Ihnen bei der Verwaltung von Zimmern, Buchungen, "
                                "Gästen und Rechnungen.\n\nWie möchten Sie starten?"),
                             content);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: #666; font-size: 13px; line-height: 1.5;"));
    contentLayout->addWidget(intro);
    contentLayout->addSpacing(8);

    // Neither card starts out selected and the flag starts as false, so pressing start without
    // choosing gives the same answer as the empty card.
    contentLayout->addWidget(createOptionCard(
        tr("Mit Demo-Daten starten"),
        tr("Erkunden Sie Quelmont mit vorgefertigten Beispieldaten:\n"
           "• 5 Zimmer mit verschiedenen Kategorien\n"
           "• 8 Beispiel-Gäste\n"
           "• 12 aktive Buchungen im aktuellen Monat\n"
           "• Beispiel-Rechnungen und Zahlungen"),
        QStringLiteral("demo")));
    contentLayout->addWidget(createOptionCard(
        tr("Leer starten"),
        tr("Beginnen Sie mit einer leeren Datenbank und richten Sie\n"
           "Ihr Objekt, Ihre Zimmer und Buchungen selbst ein.\n\n"
           "Ideal für den produktiven Einsatz."),
        QStringLiteral("empty")));
    contentLayout->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // The link text is escaped because it goes into HTML and contains an ampersand.
    auto *help = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(helpUrl(), tr("Hilfe & Dokumentation").toHtmlEscaped()),
                            content);
    help->setTextFormat(Qt::RichText);
    help->setOpenExternalLinks(true);
    help->setStyleSheet(QStringLiteral("color: #0078D4; font-size: 12px;"));
    buttons->addWidget(help);
    buttons->addStretch();

    auto *skip = new QPushButton(tr("Überspringen"), content);
    skip->setMinimumHeight(32);
    skip->setMinimumWidth(100);
    auto *start = new QPushButton(tr("Starten"), content);
    start->setMinimumHeight(32);
    start->setMinimumWidth(120);
    start->setDefault(true);
    start->setStyleSheet(QStringLiteral("QPushButton { background: #0078D4; color: white; border: none; "
                                        "border-radius: 4px; font-weight: bold; }"
                                        "QPushButton:hover { background: #106EBE; }"
                                        "QPushButton:pressed { background: #005A9E; }"));
    buttons->addWidget(skip);
    buttons->addWidget(start);
    contentLayout->addLayout(buttons);
    mainLayout->addWidget(content, 1);

    // A demo card clicked earlier would otherwise still be reported by demoDataSelected() after
    // the rejection.
    connect(skip, &QPushButton::clicked, this, [this] {
        m_demoSelected = false;
        reject();
    });
    connect(start, &QPushButton::clicked, this, &QDialog::accept);
    // A fixed minimum size turns off the layout's own: keep the larger one,
    // so the cards are never squeezed below what their texts need.
    setMinimumSize(minimumSize().expandedTo(layout()->minimumSize()));
    // Comes after the final minimum size, so the opening size takes it into account.
    adjustSize();
}

// Returns a card in its unselected look. The dialog is its first parent; adding it to the content
// layout moves it under the content widget, where it is still a descendant of the dialog and so is
// found by selectCard().
QFrame *WelcomeDialog::createOptionCard(const QString &title, const QString &description, const QString &mode)
{
    auto *card = new QFrame(this);
    // selectCard() recognises cards by this prefix, then reads the mode property to find the
    // matching indicator. A change to any of these names has to be made there too.
    card->setObjectName(QStringLiteral("optionCard_%1").arg(mode));
    card->setCursor(Qt::PointingHandCursor);
    card->setFrameShape(QFrame::StyledPanel);
    card->setMinimumHeight(110);
    card->setProperty("mode", mode);
    card->setMouseTracking(true);
    card->setStyleSheet(cardStyle(false));

    const CardColours colours = cardColours();
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);

    auto *indicator = new QLabel(card);
    indicator->setObjectName(QStringLiteral("indicator_%1").arg(mode));
    indicator->setFixedSize(20, 20);
    indicator->setStyleSheet(indicatorStyle(false));
    layout->addWidget(indicator, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleLabel = new QLabel(title, card);
    QFont font = titleLabel->font();
    font.setPointSize(12);
    font.setBold(true);
    titleLabel->setFont(font);
    // A QLabel is a QFrame: without its own border and background the
    // card's frame rule would box each text.
    titleLabel->setStyleSheet(QStringLiteral("color: %1; border: none; background: transparent;")
                                  .arg(QLatin1String(colours.title)));
    auto *descriptionLabel = new QLabel(description, card);
    descriptionLabel->setWordWrap(true);
    descriptionLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; line-height: 1.4; "
                                                   "border: none; background: transparent;")
                                        .arg(QLatin1String(colours.description)));
    texts->addWidget(titleLabel);
    texts->addWidget(descriptionLabel);
    layout->addLayout(texts, 1);

    // Installed last, when the indicator and both labels exist; a label created after this would
    // not react to clicks. The card owns the filter through the QObject parent.
    installOnTree(card, new CardClickFilter(card, mode, this));
    return card;
}

// Restyles all cards on each call, which also removes the highlight from the one chosen before.
// With "empty" the flag becomes false, optionCard_empty gets the blue border and a filled
// indicator, and optionCard_demo goes back to plain. A mode that no card has would leave both
// plain.
void WelcomeDialog::selectCard(const QString &mode)
{
    m_demoSelected = mode == QLatin1String("demo");
    // The search also returns the header and the labels, as they are QFrames; the name prefix
    // sorts them out.
    for (QFrame *card : findChildren<QFrame *>()) {
        if (!card->objectName().startsWith(QLatin1String("optionCard_")))
            continue;
        const QString cardMode = card->property("mode").toString();
        const bool selected = cardMode == mode;
        card->setStyleSheet(cardStyle(selected));
        if (auto *indicator = card->findChild<QLabel *>(QStringLiteral("indicator_") + cardMode))
            indicator->setStyleSheet(indicatorStyle(selected));
    }
}

// The dialog pointer is not owned. It stays valid because the filter belongs to the card, which
// belongs to the dialog.
WelcomeDialog::CardClickFilter::CardClickFilter(QFrame *card, const QString &mode, WelcomeDialog *dialog)
    : QObject(card)
    , m_mode(mode)
    , m_dialog(dialog)
{
}

bool WelcomeDialog::CardClickFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Only the event type is tested. Other events, such as those for painting and hovering, go on
    // to the widget as usual.
    if (event->type() != QEvent::MouseButtonRelease)
        return QObject::eventFilter(watched, event);
    // Ending the event here keeps a release on a label from also travelling up to the card, where
    // the same filter would select again.
    m_dialog->selectCard(m_mode);
    return true;
}
