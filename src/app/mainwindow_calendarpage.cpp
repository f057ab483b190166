// The central page (dashboard, calendar place, navigation bar), the status
// line, the undo/redo texts, the two drawing modes and the shown date
// range.

#include "app/accountactions.h"
#include "app/bookingoverviewpanel.h"
#include "app/mainwindow.h"

#include "app/calendarnavigation.h"

#include "calendar_ui/calendarview.h"
#include "model/booking.h"
#include "model/bookingstatus.h"
#include "model/datastore.h"
#include "model/guest.h"
#include "model/bookingservice.h"
#include "model/stayrules.h"
#include "ui/iconfont.h"
#include "ui/thememanager.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The overview's share of the page until the user moves the border: the
// rows it asks for, no more than two fifths of the page but three rows at
// least, as long as the calendar keeps its header and four rooms; on a
// lower page both keep their header and some rows.
int calendarFloor(QWidget *calendar, int rooms)
{
    auto *table = qobject_cast<QTableView *>(calendar);
    if (!table)
        return calendar->minimumSizeHint().height();
    return table->horizontalHeader()->height() + rooms * table->verticalHeader()->defaultSectionSize()
           + table->horizontalScrollBar()->sizeHint().height() + 2 * table->frameWidth();
}

class InitialShare : public QObject
{
public:
    explicit InitialShare(QSplitter *split) : QObject(split)
    {
        connect(split, &QSplitter::splitterMoved, this, [this, split] {
            split->removeEventFilter(this);
            deleteLater();
        });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *split = static_cast<QSplitter *>(watched);
        if (event->type() == QEvent::Resize && split->height() > 0 && split->count() == 2) {
            const int total = split->height() - split->handleWidth();
            auto *overview = qobject_cast<BookingOverviewPanel *>(split->widget(1));
            if (!overview)
                return false;
            const int threeRows = overview->heightForRows(3);
            int share = std::max(threeRows, std::min(overview->sizeHint().height(), total * 2 / 5));
            share = std::min(share, total - calendarFloor(split->widget(0), 4));
            // On a page too low for both (a small screen scaled up) the list
            // keeps what of its three rows leaves the calendar one room.
            share = std::max(share, std::min(threeRows, total - calendarFloor(split->widget(0), 1)));
            split->setSizes({total - std::max(share, 0), std::max(share, 0)});
        }
        return false;
    }
};

} // namespace

void MainWindow::setupCalendarPage()
{
    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);

    setupDashboard();
    layout->addWidget(m_dashboardWidget, 0);

    ThemeManager::instance()->applyStyleSheet();

    // The calendar above the booking overview; the user moves the border
    // between them. Both keep a few rows in view.
    auto *split = new QSplitter(Qt::Vertical, central);
    split->setObjectName(QStringLiteral("calendarSplitter"));
    split->setChildrenCollapsible(false);
    // Holds the calendar's place until the calendar view takes it.
    m_calendarPlaceholder = new QLabel(tr("Kalender wird vorbereitet..."), split);
    m_calendarPlaceholder->setObjectName(QStringLiteral("calendarPlaceholder"));
    m_calendarPlaceholder->setAlignment(Qt::AlignCenter);
    split->addWidget(m_calendarPlaceholder);

    setupBookingOverview();
    split->addWidget(m_bookingOverviewPanel);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->installEventFilter(new InitialShare(split));
    layout->addWidget(split, 1);

    m_navigationBar = new QWidget(this);
    m_navigationBar->setObjectName(QStringLiteral("commandBar"));
    auto *bar = new QHBoxLayout(m_navigationBar);
    bar->setContentsMargins(12, 8, 12, 8);
    bar->setSpacing(8);

    auto *left = new QHBoxLayout;
    left->setSpacing(4);
    QPushButton *fastBack = createNavigationButton(IconFont::Icon::ArrowBack, tr("Schnell zurück (1 Jahr)"));
    QPushButton *back = createNavigationButton(IconFont::Icon::ChevronLeft, tr("Zurück (1 Monat)"));
    left->addWidget(fastBack);
    left->addWidget(back);
    bar->addLayout(left);
    bar->addStretch();

    auto *right = new QHBoxLayout;
    right->setSpacing(4);
    auto *today = new QPushButton(tr("Heute"), m_navigationBar);
    today->setMinimumWidth(80);
    today->setToolTip(tr("Zu heute springen"));
    today->setProperty("variant", QStringLiteral("primary"));
    auto *date = new QPushButton(tr("Datum..."), m_navigationBar);
    date->setMinimumWidth(80);
    date->setToolTip(tr("Zu bestimmtem Datum springen"));
    date->setProperty("variant", QStringLiteral("secondary"));
    QPushButton *forward = createNavigationButton(IconFont::Icon::ChevronRight, tr("Vorwärts (1 Monat)"));
    QPushButton *fastForward = createNavigationButton(IconFont::Icon::ArrowForward, tr("Schnell vorwärts (1 Jahr)"));
    right->addWidget(today);
    right->addWidget(date);
    right->addWidget(forward);
    right->addWidget(fastForward);
    bar->addLayout(right);

    // The navigation comes with the calendar, after this bar.
    const auto navigate = [this](QPushButton *button, auto move) {
        connect(button, &QPushButton::clicked, this, [this, move] {
            if (m_navigation)
                move(*m_navigation);
        });
    };
    navigate(fastBack, [](CalendarNavigation &navigation) { navigation.step(-12); });
    navigate(back, [](CalendarNavigation &navigation) { navigation.step(-1); });
    navigate(today, [](CalendarNavigation &navigation) { navigation.showDay(QDate::currentDate()); });
    navigate(date, [](CalendarNavigation &navigation) { navigation.goToDate(); });
    navigate(forward, [](CalendarNavigation &navigation) { navigation.step(1); });
    navigate(fastForward, [](CalendarNavigation &navigation) { navigation.step(12); });

    layout->addWidget(m_navigationBar, 0);
}

QPushButton *MainWindow::createNavigationButton(IconFont::Icon icon, const QString &toolTip)
{
    auto *button = new QPushButton(this);
    IconFont::setupButton(button, IconFont::glyph(icon), 32, 28, 11);
    button->setToolTip(toolTip);
    button->setProperty("baseIconW", 32);
    button->setProperty("baseIconH", 28);
    return button;
}

void MainWindow::setupStatusBar()
{
    m_statusBar = statusBar();
    m_statusBar->showMessage(tr("Bereit"));
    m_statusBar->addPermanentWidget(m_accounts->signedInStatus());
}

void MainWindow::updateStatusBar()
{
    if (!m_statusBar || !m_dataStore)
        return;
    // The booking count is kept by the model; only the few rooms are counted.
    const auto active = [](const Room &room) { return room.is_active; };
    const QList<Room> &rooms = m_dataStore->roomList();
    const auto activeRooms = std::count_if(rooms.cbegin(), rooms.cend(), active);
    const int bookings = m_dataStore->uncancelledBookingCount();
    m_statusBar->showMessage(tr("Zimmer: %1/%2 | Gäste: %3 | Buchungen: %4")
                                 .arg(activeRooms)
                                 .arg(m_dataStore->roomCount())
                                 .arg(m_dataStore->guestCount())
                                 .arg(bookings));
}

void MainWindow::onToggleDrawingMode()
{
    const bool drawing = m_drawModeButton && m_drawModeButton->isChecked();
    if (m_calendarView)
        m_calendarView->setDrawMode(drawing);
    if (m_selectModeButton)
        m_selectModeButton->setChecked(!drawing);
}

void MainWindow::onToggleSelectMode()
{
    const bool selecting = m_selectModeButton && m_selectModeButton->isChecked();
    if (m_calendarView)
        m_calendarView->setDrawMode(!selecting);
    if (m_drawModeButton)
        m_drawModeButton->setChecked(!selecting);
}
