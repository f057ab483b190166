// The dashboard strip above the calendar and the occupancy text of the
// room dock.

#include "app/dashboardfigures.h"
#include "app/mainwindow.h"

#include "app/bookingcommands.h"

#include "app/appcontext.h"
#include "app/guestwindows.h"

#include "documents/currencyformat.h"
#include "model/datastore.h"
#include "foundation/money.h"
#include "model/referencedata.h"
#include "ui/iconfont.h"
#include "ui/kpicard.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

void MainWindow::setupDashboard()
{
    m_dashboardWidget = new QWidget(this);
    m_dashboardWidget->setObjectName(QStringLiteral("kpiContainer"));
    auto *layout = new QVBoxLayout(m_dashboardWidget);
    layout->setContentsMargins(12, 8, 12, 4);
    layout->setSpacing(6);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(12);
    m_dashboardSubtitle = new QLabel(m_dashboardWidget);
    m_dashboardSubtitle->setProperty("variant", QStringLiteral("subtitle"));
    header->addWidget(m_dashboardSubtitle);
    header->addStretch();
    auto *refresh = new QPushButton(tr("Aktualisieren"), m_dashboardWidget);
    refresh->setProperty("variant", QStringLiteral("subtle"));
    connect(refresh, &QPushButton::clicked, this, &MainWindow::refreshDashboard);
    header->addWidget(refresh);
    auto *newBooking = new QPushButton(tr("+ Buchung"), m_dashboardWidget);
    newBooking->setProperty("variant", QStringLiteral("primary"));
    connect(newBooking, &QPushButton::clicked, this, [this] {
        if (m_bookings)
            m_bookings->newBooking();
    });
    header->addWidget(newBooking);
    auto *newGuest = new QPushButton(tr("+ Gast"), m_dashboardWidget);
    connect(newGuest, &QPushButton::clicked, m_guests->newGuestAction(), &QAction::trigger);
    header->addWidget(newGuest);
    layout->addLayout(header);

    auto *row = new QWidget(m_dashboardWidget);
    row->setObjectName(QStringLiteral("kpiContainer"));
    auto *cards = new QHBoxLayout(row);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);

    auto makeCard = [row, cards](IconFont::Icon icon, const QString &caption,
                                 const QString &value, int variant) {
        auto *card = new KpiCard(IconFont::glyph(icon), caption, row);
        card->setValue(value);
        card->setVariant(variant);
        cards->addWidget(card, 0);
        return card;
    };
    m_kpiCheckIns = makeCard(IconFont::Icon::CheckIn, tr("Check-ins heute"), QStringLiteral("0"), 1);
    m_kpiCheckOuts = makeCard(IconFont::Icon::CheckOut, tr("Check-outs heute"), QStringLiteral("0"), 0);
    m_kpiOccupancy = makeCard(IconFont::Icon::Occupancy, tr("Belegung"), QStringLiteral("0/0"), 2);
    m_kpiRevenue = makeCard(IconFont::Icon::Revenue, tr("Tagesumsatz"), context().currency().format(0.0), 3);
    cards->addStretch();
    layout->addWidget(row);

    refreshDashboard();
}

void MainWindow::refreshDashboard()
{
    if (!m_dataStore)
        return;
    const QDate today = QDate::currentDate();
    const DashboardFigures figures = DashboardFigures::forDay(*m_dataStore, today);

    if (m_kpiCheckIns)
        m_kpiCheckIns->setValue(QString::number(figures.arrivals));
    if (m_kpiCheckOuts)
        m_kpiCheckOuts->setValue(QString::number(figures.departures));
    if (m_kpiOccupancy)
        m_kpiOccupancy->setValue(figures.occupancyText());
    if (m_kpiRevenue)
        m_kpiRevenue->setValue(context().currency().format(figures.revenue));
    if (m_dashboardSubtitle)
        m_dashboardSubtitle->setText(
            tr("Heute %1").arg(QLocale().toString(today, QLocale::LongFormat)));

    updateOccupancyInfo();
}

void MainWindow::updateOccupancyInfo()
{
    if (!m_occupancyInfoLabel || !m_dataStore)
        return;
    const QVariantMap settings = m_dataStore->settings(ModelData::OccupancySettings);
    const bool showEval = settings.value(QStringLiteral("show_occupancy_eval"), true).toBool();
    const bool showByType = settings.value(QStringLiteral("show_available_by_type"), true).toBool();
    if (!showEval && !showByType) {
        m_occupancyInfoLabel->hide();
        return;
    }

    const QDate today = QDate::currentDate();
    const QList<Room> rooms = m_dataStore->rooms();
    // The same rooms the dashboard's "Belegung" counts.
    const QSet<int> occupiedRooms = DashboardFigures::occupiedRoomsTonight(*m_dataStore, today);
    int total = 0;
    int occupied = 0;
    QMap<QString, int> totalByType;    // sorted by name
    QMap<QString, int> occupiedByType;
    for (const Room &room : rooms) {
        if (!room.is_active)
            continue;
        ++total;
        QString typeName;
        if (const RoomType *type = m_dataStore->reference().roomTypeById(room.room_type_id))
            typeName = type->name;
        if (typeName.isEmpty())
            typeName = tr("Standard");
        ++totalByType[typeName];

        if (occupiedRooms.contains(room.id)) {
            ++occupied;
            ++occupiedByType[typeName];
        }
    }

    QStringList lines;
    if (showEval && total > 0)
        lines << tr("Auslastung: %1/%2 (%3)")
                     .arg(occupied)
                     .arg(total)
                     .arg(wholePercent(100.0 * occupied / total));
    if (showByType) {
        for (auto it = totalByType.cbegin(); it != totalByType.cend(); ++it)
            lines << tr("%1: %2 frei").arg(it.key()).arg(it.value() - occupiedByType.value(it.key()));
    }
    m_occupancyInfoLabel->setText(lines.join(QLatin1Char('\n')));
    m_occupancyInfoLabel->setVisible(!lines.isEmpty());
}
