// The interface zoom on the window: its own fixed sizes re-applied
// whenever the scale changes.

#include "app/mainwindow.h"

#include "app/calendarnavigation.h"

#include "app/guestdockmodel.h"
#include "app/bookingoverviewpanel.h"
#include "calendar_ui/calendarview.h"
#include "ui/iconfont.h"
#include "model/bookingstatus.h"
#include "ui/uiscalemanager.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDockWidget>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>

namespace {

// Width the guest dock needs to show its status column whole beside the
// name and room columns at their set widths.
int guestDockFitWidth(QDockWidget *dock, QTreeView *tree, int cellPadding)
{
    tree->ensurePolished();
    int longest = 0;
    const QFontMetrics metrics(tree->font());
    for (int status = 0; status <= int(BookingStatus::CancelledOnline); ++status) {
        if (status != int(BookingStatus::Cancelled) && status != int(BookingStatus::CancelledOnline))
            longest = std::max(longest, metrics.horizontalAdvance(bookingStatusDisplayName(status)));
    }
    const int status = std::max(tree->header()->sectionSizeHint(GuestDockModel::StatusColumn), longest + cellPadding);
    const int content = tree->columnWidth(GuestDockModel::NameColumn) + tree->columnWidth(GuestDockModel::RoomsColumn)
        + status;
    int frame = 2 * tree->frameWidth() + tree->verticalScrollBar()->sizeHint().width();
    if (QWidget *holder = dock->widget(); holder && holder->layout()) {
        const QMargins margins = holder->layout()->contentsMargins();
        frame += margins.left() + margins.right();
    }
    frame += 2 * dock->style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, dock);
    return content + frame;
}

} // namespace

void MainWindow::fitGuestDockWidth()
{
    if (!m_guestDock || !m_guestTree)
        return;
    // The padding is the cells' padding of the style sheet, the text
    // margins and the room of a sort indicator.
    const int width = guestDockFitWidth(m_guestDock, m_guestTree, UiScaleManager::instance()->scaled(40));
    if (m_guestDock->width() < width)
        resizeDocks({m_guestDock}, {width}, Qt::Horizontal);
}

void MainWindow::setupViewZoomShortcuts()
{
    connect(UiScaleManager::instance(), &UiScaleManager::scaleChanged, this, [this](int percent) {
        applyViewZoom();
        if (m_statusBar)
            m_statusBar->showMessage(tr("Ansicht: %1 %").arg(percent), 2000);
    });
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
    if (m_viewProfileCombo) {
        m_viewProfileCombo->setMinimumWidth(s(120));
        m_viewProfileCombo->setMaximumWidth(s(180));
    }
    if (m_searchEdit) {
        m_searchEdit->setMinimumWidth(s(180));
        m_searchEdit->setMaximumWidth(s(240));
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
        fitGuestDockWidth();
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
