/*
 * Creates the view entries and carries out what they, the panel buttons and the zoom keys ask for.
 * A Panel value is the index into two tables, one of switches made in the constructor and one of
 * widgets supplied through setPanel(); a panel without a widget is passed over. Menu entries and
 * keys end in the same zoom methods, which change the shared UiScaleManager. The theme also
 * reports back, so the dark mode tick follows it.
 */
#include "app/viewactions.h"

#include "app/appzoomkeyfilter.h"
#include "ui/thememanager.h"
#include "ui/uiscalemanager.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

namespace {

QAction *makeSwitch(const QString &text, QObject *owner)
{
    auto *action = new QAction(text, owner);
    action->setCheckable(true);
    action->setChecked(true);
    return action;
}

} // namespace

ViewActions::ViewActions(QMainWindow &window)
    : QObject(&window)
    , m_window(window)
{
    m_darkMode = new QAction(tr("Dunkler Modus"), this);
    m_darkMode->setCheckable(true);
    // Uses triggered, not toggled: showDarkModeState() sets the tick in code, which emits toggled
    // and would switch the theme again.
    connect(m_darkMode, &QAction::triggered, this, [] { ThemeManager::instance()->toggleTheme(); });
    // The theme may also change elsewhere (settings), the tick follows it.
    connect(ThemeManager::instance(), &ThemeManager::themeChanged, this, &ViewActions::showDarkModeState);
    showDarkModeState();

    // The key labels are only text: the keys work through the filter below,
    // in every window, so the entries themselves take no shortcut.
    m_zoomIn = new QAction(tr("Ansicht vergrößern\tStrg++"), this);
    m_zoomOut = new QAction(tr("Ansicht verkleinern\tStrg+-"), this);
    m_zoomReset = new QAction(tr("Ansicht zurücksetzen (100 %)\tStrg+0"), this);
    connect(m_zoomIn, &QAction::triggered, this, &ViewActions::zoomIn);
    connect(m_zoomOut, &QAction::triggered, this, &ViewActions::zoomOut);
    connect(m_zoomReset, &QAction::triggered, this, &ViewActions::resetZoom);
    // The filter sits on the application object and is owned by this one. Qt drops a destroyed
    // filter by itself, so it needs no removal.
    qApp->installEventFilter(new AppZoomKeyFilter([this] { zoomIn(); }, [this] { zoomOut(); },
                                                  [this] { resetZoom(); }, this));

    m_panelActions[int(Panel::Rooms)] = makeSwitch(tr("Objekte anzeigen"), this);
    m_panelActions[int(Panel::Guests)] = makeSwitch(tr("Gäste anzeigen"), this);
    m_panelActions[int(Panel::CommandBar)] = makeSwitch(tr("Werkzeugleiste anzeigen"), this);
    for (Panel panel : {Panel::Rooms, Panel::Guests, Panel::CommandBar}) {
        // Since triggered only comes from activating the entry, calling setChecked() on it moves
        // the tick without showing or hiding the panel.
        connect(panelAction(panel), &QAction::triggered, this,
                [this, panel](bool checked) { setPanelVisible(panel, checked); });
    }

    m_about = new QAction(tr("Über"), this);
    connect(m_about, &QAction::triggered, this, &ViewActions::showAbout);
}

QAction *ViewActions::panelAction(Panel panel) const
{
    return m_panelActions[int(panel)];
}

void ViewActions::setPanel(Panel panel, QWidget *widget)
{
    m_panels[int(panel)] = widget;
}

void ViewActions::addPanelButton(Panel panel, QAbstractButton *button)
{
    button->setCheckable(true);
    // Checked before the connection is made, so adding a button doesn't touch the panel. Later the
    // toggled signal also reacts to setChecked() in code, unlike the menu switches.
    button->setChecked(true);
    connect(button, &QAbstractButton::toggled, this,
            [this, panel](bool checked) { setPanelVisible(panel, checked); });
}

void ViewActions::setPanelVisible(Panel panel, bool visible)
{
    if (QWidget *widget = m_panels[int(panel)])
        widget->setVisible(visible);
}

void ViewActions::showDarkModeState()
{
    // The entry stays "Dunkler Modus"; its tick tells whether it is on.
    m_darkMode->setChecked(ThemeManager::instance()->isDark());
}

void ViewActions::zoomIn()
{
    zoomStep(&UiScaleManager::zoomIn, tr("Maximale Ansicht (150 %) erreicht"));
}

void ViewActions::zoomOut()
{
    zoomStep(&UiScaleManager::zoomOut, tr("Minimale Ansicht (75 %) erreicht"));
}

void ViewActions::zoomStep(bool (UiScaleManager::*step)(), const QString &atLimit)
{
    UiScaleManager *scale = UiScaleManager::instance();
    // The step's result decides: true applies the new scale, false leaves it and shows the limit
    // for two seconds. Zooming in at 150 % takes the second way.
    if ((scale->*step)())
        scale->apply();
    else
        m_window.statusBar()->showMessage(atLimit, 2000);
}

void ViewActions::resetZoom()
{
    UiScaleManager *scale = UiScaleManager::instance();
    // A reset has no limit to report, so it applies without going through zoomStep().
    scale->resetZoom();
    scale->apply();
}

void ViewActions::showAbout()
{
    QMessageBox::about(
        &m_window, tr("Über Quelmont Ostrel"),
        tr("Quelmont - Belegungsplanung\n\nVersion 1.0\n\n"
           "Ein umfassendes System zur Verwaltung von Zimmern, Gästen und Buchungen.\n\n"
           "Features:\n- Vollständige Buchungsverwaltung\n- Drag & Drop im Kalender\n"
           "- Zahlungen und Rechnungen\n- Export-Funktionen\n- Erweiterte Berichte\n"
           "- Cloud-Sicherung"));
}
