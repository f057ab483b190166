// The command bar and the multi-selection bar.

#include "app/mainwindow.h"
#include "app/viewactions.h"
#include "app/viewprofileactions.h"

#include "app/bookingcommands.h"
#include "app/bulkactions.h"
#include "app/calendarnavigation.h"
#include "app/recordwindows.h"
#include "app/settingsactions.h"

#include "ui/actionbutton.h"
#include "ui/iconfont.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace {

// A null variant leaves the property unset instead of setting an empty one. The button is not
// checkable unless the caller asks for it.
QPushButton *makeButton(QWidget *parent, const QString &text, const char *variant,
                        const QString &toolTip, bool checkable = false)
{
    auto *button = new QPushButton(text, parent);
    if (variant)
        button->setProperty("variant", QString::fromLatin1(variant));
    button->setToolTip(toolTip);
    button->setCheckable(checkable);
    return button;
}

QLabel *makeFieldLabel(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("variant", QStringLiteral("secondary"));
    return label;
}

// A field label and its field as one tool bar item, so that a narrow
// window moves both behind the overflow button instead of leaving the
// label alone at the bar's end.
QWidget *labelledField(QWidget *parent, QLabel *label, QWidget *field)
{
    // Adding the label and the field to the layout makes them children of this widget, whatever
    // parent they had before. The bar therefore handles one item and the two cannot be separated.
    auto *pair = new QWidget(parent);
    auto *layout = new QHBoxLayout(pair);
    // Without this the layout's default margins would add to the spacing of the tool bar.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(label);
    layout->addWidget(field);
    return pair;
}

} // namespace

// Builds the command bar from left to right in the order of the addWidget calls, then the
// multi-selection bar. The helper objects for view, bookings, records, navigation, view profiles
// and settings must exist before the call, as must the calendar view, because their actions and
// widgets are used here without a null check.
void MainWindow::setupToolbars()
{
    auto *commandBar = new QToolBar(tr("Hauptwerkzeugleiste"), this);
    commandBar->setMovable(false);
    // onToggleCommandBar finds the bar by this name, so a change here needs the same change there.
    // Qt also uses object names to recognise tool bars when a window state is saved and restored.
    commandBar->setObjectName(QStringLiteral("commandBar"));
    addToolBar(Qt::TopToolBarArea, commandBar);
    m_view->setPanel(ViewActions::Panel::CommandBar, commandBar);
    // On a small screen the bar ends in its overflow button, whose arrows
    // hardly show on the dark bar; the icon font's glyph does.
    if (auto *more = commandBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"))) {
        more->setIcon(QIcon());
        more->setText(IconFont::glyph(IconFont::Icon::More));
        IconFont::apply(more, 10);
        // The glyph is set as the button's text, so the button has to show text rather than an
        // icon.
        more->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }

    m_selectModeButton = makeButton(this, tr("Auswählen"), "subtle",
        tr("Auswahl-Modus: Buchungen anklicken, Details ansehen, per Rechtsklick Aktionen ausführen"),
        true);
    // The window starts in select mode. The slot is connected to clicked, which setChecked does
    // not emit, so onToggleSelectMode does not run during setup.
    m_selectModeButton->setChecked(true);
    connect(m_selectModeButton, &QPushButton::clicked, this, &MainWindow::onToggleSelectMode);
    commandBar->addWidget(m_selectModeButton);

    // Starts unchecked, as the counterpart of the select button. The two share no button group
    // here, so Qt does not release one when the other is pressed.
    m_drawModeButton = makeButton(this, tr("Einzeichnen"), "subtle",
        tr("Einzeichnen-Modus: Über freie Tage ziehen, um eine neue Buchung zu erstellen"), true);
    connect(m_drawModeButton, &QPushButton::clicked, this, &MainWindow::onToggleDrawingMode);
    commandBar->addWidget(m_drawModeButton);

    m_splitButton = makeButton(this, tr("Teilen"), "subtle",
        tr("Ausgewählte Buchung an einem Datum teilen (Stornierung/Umbuchung)"));
    // Split, check-in and check-out are tied to the actions held by m_bookings instead of to slots
    // of this window, so the button and the command share one action.
    runsAction(m_splitButton, m_bookings->action(BookingCommands::Command::Split));
    commandBar->addWidget(m_splitButton);

    commandBar->addSeparator();

    QPushButton *checkIn = makeButton(this, tr("Einchecken"), "primary",
        tr("Ausgewählte Buchung einchecken (Ctrl+Shift+I)"));
    runsAction(checkIn, m_bookings->action(BookingCommands::Command::CheckIn));
    commandBar->addWidget(checkIn);

    // The null variant keeps this button in the default look, next to the primary check-in button.
    QPushButton *checkOut = makeButton(this, tr("Auschecken"), nullptr,
        tr("Ausgewählte Buchung auschecken (Ctrl+Shift+O)"));
    runsAction(checkOut, m_bookings->action(BookingCommands::Command::CheckOut));
    commandBar->addWidget(checkOut);

    QPushButton *roomDockButton = makeButton(this, tr("Objekte"), "subtle",
        tr("Objekt-Panel ein-/ausblenden (Zimmer-Liste links)"));
    // No clicked connection is made here: the button is handed to m_view together with the panel
    // it stands for. The guest button below works the same way.
    m_view->addPanelButton(ViewActions::Panel::Rooms, roomDockButton);
    commandBar->addWidget(roomDockButton);

    QPushButton *guestDockButton = makeButton(this, tr("Gäste"), "subtle",
        tr("Gäste-Panel ein-/ausblenden (Gäste-Liste rechts)"));
    m_view->addPanelButton(ViewActions::Panel::Guests, guestDockButton);
    commandBar->addWidget(guestDockButton);

    // This button and the three after it open their windows through m_records, not through slots
    // of the main window.
    m_archiveButton = makeButton(this, tr("Archiv"), "subtle",
        tr("Archivierte Buchungen anzeigen"));
    connect(m_archiveButton, &QPushButton::clicked, m_records, &RecordWindows::showArchive);
    commandBar->addWidget(m_archiveButton);

    m_cashBookButton = makeButton(this, tr("Kassenbuch"), "subtle",
        tr("Kassenbuch öffnen"));
    connect(m_cashBookButton, &QPushButton::clicked, m_records, &RecordWindows::showCashBook);
    commandBar->addWidget(m_cashBookButton);

    m_pricesButton = makeButton(this, tr("Preise"), "subtle",
        tr("Preismanagement öffnen"));
    connect(m_pricesButton, &QPushButton::clicked, m_records, &RecordWindows::showPrices);
    commandBar->addWidget(m_pricesButton);

    m_extrasButton = makeButton(this, tr("Extraposten"), "subtle",
        tr("Extraposten verwalten"));
    connect(m_extrasButton, &QPushButton::clicked, m_records, &RecordWindows::showExtras);
    commandBar->addWidget(m_extrasButton);

    commandBar->addSeparator();

    // The date fields come from m_navigation and move into the pair widgets here. applyViewZoom
    // still reaches them through m_navigation and sets their widths.
    commandBar->addWidget(labelledField(this, makeFieldLabel(this, tr("Von:")), m_navigation->fromField()));
    commandBar->addWidget(labelledField(this, makeFieldLabel(this, tr("bis")), m_navigation->toField()));

    commandBar->addSeparator();

    commandBar->addWidget(labelledField(this, makeFieldLabel(this, tr("Ansicht:")), m_viewProfiles->profileCombo()));
    // Added as an item of its own, so on a narrow window it can go into the overflow while the
    // combo box beside it stays on the bar.
    commandBar->addWidget(m_viewProfiles->profilesButton());

    commandBar->addSeparator();

    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setPlaceholderText(tr("Suchen..."));
    // applyViewZoom passes the same 180 and 240 through the scale when the zoom changes. Change
    // the numbers in both places, or the field jumps to the old widths at the next zoom.
    m_searchEdit->setMinimumWidth(180);
    m_searchEdit->setMaximumWidth(240);
    // textChanged also fires when the program sets or clears the text, not only on typing, so the
    // search follows each change of the field.
    connect(m_searchEdit, &QLineEdit::textChanged, this, &MainWindow::onSearchChanged);
    commandBar->addWidget(m_searchEdit);

    commandBar->addSeparator();

    commandBar->addWidget(labelledField(this, makeFieldLabel(this, tr("Sprache:")), m_settings->languageCombo()));

    commandBar->addSeparator();

    // One container for both arrows, so that they go into the overflow together, like the labelled
    // fields.
    auto *arrows = new QWidget(this);
    auto *arrowLayout = new QHBoxLayout(arrows);
    arrowLayout->setContentsMargins(0, 0, 0, 0);
    arrowLayout->setSpacing(4);
    auto *previous = new QPushButton(this);
    IconFont::setupButton(previous, IconFont::glyph(IconFont::Icon::ChevronLeft), 32, 28, 11);
    previous->setToolTip(tr("Vorheriger Monat"));
    auto *next = new QPushButton(this);
    IconFont::setupButton(next, IconFont::glyph(IconFont::Icon::ChevronRight), 32, 28, 11);
    next->setToolTip(tr("Nächster Monat"));
    arrowLayout->addWidget(previous, 0);
    arrowLayout->addWidget(next, 0);
    // The arrows talk to m_navigation directly; the main window has no part in changing the month.
    connect(previous, &QPushButton::clicked, m_navigation, &CalendarNavigation::previousMonth);
    connect(next, &QPushButton::clicked, m_navigation, &CalendarNavigation::nextMonth);
    commandBar->addWidget(arrows);

    // ---- Multi-selection bar, on its own row below ----
    m_bulk = new BulkActions(*m_context, *m_calendarView, [this] { return saveData(); }, this);
    // The break must come before the bar is added: it starts a new row, and without it the
    // selection bar would be placed in the same row as the command bar.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_bulk->bar());
}
