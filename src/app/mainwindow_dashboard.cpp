// The dashboard strip above the calendar.

#include "app/dashboardfigures.h"
#include "app/mainwindow.h"

#include "app/bookingcommands.h"
#include "app/sidepanels.h"

#include "app/appcontext.h"
#include "app/guestwindows.h"

#include "documents/currencyformat.h"
#include "model/datastore.h"
#include "foundation/money.h"
#include "model/referencedata.h"
#include "ui/actionbutton.h"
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

// Builds the strip of subtitle, buttons and figure cards, and later writes new figures into the
// same widgets. The cards start with placeholder values; the build ends with a first refresh, and
// the refresh button runs that same method again. A refresh computes all figures for one day from
// the data store and then updates cards, subtitle and side panels. The build needs m_guests to be
// set already, as it takes the action for the guest button from it, while the refresh checks each
// pointer it writes through.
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
    m_dashboardNewBooking = new QPushButton(tr("+ Buchung"), m_dashboardWidget);
    m_dashboardNewBooking->setProperty("variant", QStringLiteral("primary"));
    header->addWidget(m_dashboardNewBooking);
    auto *newGuest = new QPushButton(tr("+ Gast"), m_dashboardWidget);
    runsAction(newGuest, m_guests->newGuestAction());
    header->addWidget(newGuest);
    layout->addLayout(header);

    auto *row = new QWidget(m_dashboardWidget);
    // Has the same object name as the outer strip, so a style sheet rule for that name matches
    // both.
    row->setObjectName(QStringLiteral("kpiContainer"));
    auto *cards = new QHBoxLayout(row);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);

    // The row owns each card as its parent; the returned pointer is kept only so that a refresh
    // can set the value. Both captures are pointers copied into the lambda.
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
    // Takes the spare width, so the cards stay together at the left.
    cards->addStretch();
    layout->addWidget(row);

    // Comes last, since the refresh writes through the label and card members set above.
    refreshDashboard();
}

void MainWindow::refreshDashboard()
{
    // Without a data store the placeholders such as "0/0" stay in the cards.
    if (!m_dataStore)
        return;
    // The date is read once, so figures and subtitle speak of the same day even if midnight passes
    // in between.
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

    // The panels are brought up to date with the cards, so that both show the occupancy of the
    // same moment. The check lets the strip be built before there are panels.
    if (m_panels)
        m_panels->updateOccupancyInfo();
}
