// Small view commands: save, today, dock and command-bar switches, theme,
// zoom and the about box.

#include "app/mainwindow.h"

#include "calendar_ui/calendarview.h"
#include "ui/thememanager.h"
#include "ui/uiscalemanager.h"

#include <QAction>
#include <QDateEdit>
#include <QDockWidget>
#include <QHeaderView>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>

// Takes the wanted state rather than flipping the present one, so repeating a call changes
// nothing. Without a dock the call has no effect.
void MainWindow::onToggleLeftDock(bool visible)
{
    if (m_roomDock)
        m_roomDock->setVisible(visible);
}

void MainWindow::onToggleRightDock(bool visible)
{
    if (m_guestDock)
        m_guestDock->setVisible(visible);
}

// Searches by the object name given in setupToolbars and stops at the first match, so the
// multi-selection bar keeps its own visibility.
void MainWindow::onToggleCommandBar(bool visible)
{
    for (QToolBar *toolbar : findChildren<QToolBar *>()) {
        if (toolbar->objectName() == QLatin1String("commandBar")) {
            toolbar->setVisible(visible);
            return;
        }
    }
}

// Reads the state from the theme manager instead of keeping a copy. setChecked does not emit
// triggered, so setting the tick is not taken for a click by the user.
void MainWindow::updateThemeAction()
{
    if (!m_themeAction)
        return;
    // The entry stays "Dunkler Modus"; its tick tells whether it is on.
    m_themeAction->setChecked(ThemeManager::instance()->isDark());
}

void MainWindow::onToggleTheme()
{
    ThemeManager::instance()->toggleTheme();
    if (m_calendarView) {
        // The calendar's cells and its header paint on separate viewports, so each needs its own
        // repaint request.
        m_calendarView->viewport()->update();
        m_calendarView->horizontalHeader()->viewport()->update();
    }
}

void MainWindow::onZoomIn()
{
    UiScaleManager *scale = UiScaleManager::instance();
    // A false result is taken as the upper limit: nothing is applied and the status bar says so
    // for two seconds. onZoomOut does the same at the lower limit.
    if (scale->zoomIn())
        scale->apply();
    else
        statusBar()->showMessage(tr("Maximale Ansicht (150 %) erreicht"), 2000);
}

void MainWindow::onZoomOut()
{
    UiScaleManager *scale = UiScaleManager::instance();
    if (scale->zoomOut())
        scale->apply();
    else
        statusBar()->showMessage(tr("Minimale Ansicht (75 %) erreicht"), 2000);
}

void MainWindow::onZoomReset()
{
    UiScaleManager *scale = UiScaleManager::instance();
    // Resetting has no limit to run into, so the scale is applied without a check.
    scale->resetZoom();
    scale->apply();
}

void MainWindow::onShowAbout()
{
    QMessageBox::about(
        this, tr("Über Quelmont Ostrel"),
        tr("Quelmont - Belegungsplanung\n\nVersion 1.0\n\n"
           "Ein umfassendes System zur Verwaltung von Zimmern, Gästen und Buchungen.\n\n"
           "Features:\n- Vollständige Buchungsverwaltung\n- Drag & Drop im Kalender\n"
           "- Zahlungen und Rechnungen\n- Export-Funktionen\n- Erweiterte Berichte\n"
           "- Cloud-Sicherung"));
}
