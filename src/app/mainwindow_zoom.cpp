// The interface zoom on the window: its own fixed sizes re-applied
// whenever the scale changes (the side panels keep theirs themselves).

#include "app/mainwindow.h"

#include "app/calendarnavigation.h"

#include "app/bookingoverviewpanel.h"
#include "app/iconbuttonscale.h"
#include "calendar_ui/calendarview.h"
#include "ui/uiscalemanager.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

void MainWindow::setupViewZoomShortcuts()
{
    connect(UiScaleManager::instance(), &UiScaleManager::scaleChanged, this, [this](int percent) {
        applyViewZoom();
        if (m_statusBar)
            m_statusBar->showMessage(tr("Ansicht: %1 %").arg(percent), 2000);
    });
}

void MainWindow::applyViewZoom()
{
    const UiScaleManager *scale = UiScaleManager::instance();
    const auto s = [scale](int px) { return scale->scaled(px); };
    const QSize before = size();
    const bool normal = before.width() >= 100 && before.height() >= 100 && !isMaximized() && !isFullScreen();

    if (m_calendarView)
        m_calendarView->setAppScaleFactor(scale->scaleFactor());
    if (m_navigationBar && m_navigationBar->layout()) {
        m_navigationBar->layout()->setContentsMargins(s(12), s(8), s(12), s(8));
        m_navigationBar->layout()->setSpacing(s(8));
        rescaleIconButtons(m_navigationBar, 11);
        for (QPushButton *button : m_navigationBar->findChildren<QPushButton *>()) {
            if (button->property("variant").toString() != QLatin1String("icon"))
                button->setMinimumWidth(s(80));
        }
    }
    for (QDateEdit *edit : {m_navigation ? m_navigation->fromField() : nullptr,
                            m_navigation ? m_navigation->toField() : nullptr}) {
        if (edit) {
            // Never narrower than the date it shows in the current font.
            edit->setMinimumWidth(0);
            edit->setMaximumWidth(QWIDGETSIZE_MAX);
            const int fit = edit->sizeHint().width();
            edit->setMinimumWidth(std::max(s(100), fit));
            edit->setMaximumWidth(std::max(s(120), fit));
        }
    }
    if (m_searchEdit) {
        m_searchEdit->setMinimumWidth(s(180));
        m_searchEdit->setMaximumWidth(s(240));
    }
    for (QToolBar *toolbar : findChildren<QToolBar *>())
        rescaleIconButtons(toolbar, 11);
    // The window's and the docks' minimum sizes stay unscaled: they are
    // what lets the window fit a small screen at every zoom.
    if (m_bookingOverviewPanel) {
        m_bookingOverviewPanel->applyScale(s);
        rescaleIconButtons(m_bookingOverviewPanel, 11);
    }

    if (normal && size() != before)
        resize(before);
}
