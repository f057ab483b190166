#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QAbstractButton;
class UiScaleManager;
class QMainWindow;
class QWidget;

// The "Ansicht" menu's switches and the about box: dark mode, the zoom
// steps (also on the zoom keys everywhere in the program) and which side
// panels and bars are shown.
class ViewActions : public QObject
{
    Q_OBJECT

public:
    enum class Panel { Rooms, Guests, CommandBar };

    // `window` parents the about box and shows the zoom limit messages.
    explicit ViewActions(QMainWindow &window);

    // Checkable; ticked exactly while the dark theme is on, whoever
    // switched it.
    QAction *darkModeAction() const { return m_darkMode; }
    QAction *zoomInAction() const { return m_zoomIn; }
    QAction *zoomOutAction() const { return m_zoomOut; }
    QAction *zoomResetAction() const { return m_zoomReset; }
    QAction *aboutAction() const { return m_about; }
    // The menu's switch for a panel: checkable, starts checked.
    QAction *panelAction(Panel panel) const;

    // The panel the switch shows and hides; the panels are made after the
    // menus, so they come later.
    void setPanel(Panel panel, QWidget *widget);
    // A command-bar button for the same panel. It keeps its own check
    // mark: the menu's switch and the button each show what they last did.
    void addPanelButton(Panel panel, QAbstractButton *button);

    // One zoom step; at the limit only the status line tells so.
    void zoomIn();
    void zoomOut();
    void resetZoom();
    void showAbout();

private:
    void setPanelVisible(Panel panel, bool visible);
    // `step` is false at the limit; then `atLimit` shows in the status line.
    void zoomStep(bool (UiScaleManager::*step)(), const QString &atLimit);
    void showDarkModeState();

    QMainWindow &m_window;
    QAction *m_darkMode = nullptr;
    QAction *m_zoomIn = nullptr;
    QAction *m_zoomOut = nullptr;
    QAction *m_zoomReset = nullptr;
    QAction *m_about = nullptr;
    QAction *m_panelActions[3] = {};
    QPointer<QWidget> m_panels[3];
};
