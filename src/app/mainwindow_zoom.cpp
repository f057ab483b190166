// The interface zoom on the window: the zoom keys for the whole program,
// and the window's own fixed sizes re-applied whenever the scale changes.

#include "app/mainwindow.h"

#include "app/appzoomkeyfilter.h"
#include "app/bookingoverviewpanel.h"
#include "calendar/calendarview.h"
#include "ui/iconfont.h"
#include "ui/uiscalemanager.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>

void MainWindow::setupViewZoomShortcuts()
{
    connect(UiScaleManager::instance(), &UiScaleManager::scaleChanged, this, [this](int percent) {
        applyViewZoom();
        if (m_statusBar)
            m_statusBar->showMessage(tr("Ansicht: %1 %").arg(percent), 2000);
    });
    auto *filter = new AppZoomKeyFilter([this] { onZoomIn(); }, [this] { onZoomOut(); },
                                        [this] { onZoomReset(); }, this);
    qApp->installEventFilter(filter);
}

void MainWindow::rescaleIconButtons(QObject *container, int basePointSize)
{
    if (!container)
        return;
    const UiScaleManager *scale = UiScaleManager::instance();
    const int pointSize = scale->scaled(basePointSize);
    for (QPushButton *button : container->findChildren<QPushButton *>()) {
        if (button->property("variant").toString() != QLatin1String("icon"))
            continue;
        int width = button->property("baseIconW").toInt();
        int height = button->property("baseIconH").toInt();
        // First seen unscaled: always scale from that base, never from the
        // size the last zoom left.
        if (width <= 0 || height <= 0) {
            width = button->width();
            height = button->height();
            button->setProperty("baseIconW", width);
            button->setProperty("baseIconH", height);
        }
        button->setFont(IconFont::font(pointSize));
        button->setFixedSize(scale->scaled(width), scale->scaled(height));
    }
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
    for (QDateEdit *edit : {m_dateFromEdit, m_dateToEdit}) {
        if (edit) {
            edit->setMinimumWidth(s(100));
            edit->setMaximumWidth(s(120));
        }
    }
    if (m_viewProfileCombo) {
        m_viewProfileCombo->setMinimumWidth(s(120));
        m_viewProfileCombo->setMaximumWidth(s(180));
    }
    if (m_searchEdit) {
        m_searchEdit->setMinimumWidth(s(180));
        m_searchEdit->setMaximumWidth(s(240));
    }
    if (m_languageCombo) {
        m_languageCombo->setMinimumWidth(s(100));
        m_languageCombo->setMaximumWidth(s(140));
    }
    for (QLineEdit *edit : {m_roomSearchEdit, m_guestSearchEdit}) {
        if (edit)
            edit->setMinimumHeight(s(28));
    }
    if (m_newGuestButton)
        rescaleIconButtons(m_newGuestButton->parentWidget(), 11);
    if (m_guestTree) {
        m_guestTree->setColumnWidth(0, s(140));
        m_guestTree->setColumnWidth(1, s(90));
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
