#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class QPainter;

// The printed occupancy plan, taken from the calendar as it stands: the
// rooms it shows in their order, and one bar per stay it shows.
struct OccupancyPlan {
    struct Row {
        int roomId = 0;
        QString text;
    };
    struct Bar {
        int roomId = 0;
        QDate arrival;
        QDate departure; // the room is free again on this day
        QColor color;
        QString label;
    };

    QDate firstDay;      // the calendar's first day column
    QDate lastDay;       // its last day column
    // The first day in view; a range too long for the page is printed from
    // here, so the paper shows the days the screen shows.
    QDate firstShownDay;
    QList<Row> rows;
    QList<Bar> bars;
    bool dark = false;
};

namespace OccupancyPlanPrinter {

// Paints the plan onto the painter's device, starting on the current page;
// `newPage` moves on to the next one and returns false when it cannot.
// Lengths are laid out in units of 1/96 inch, scaled to the device's
// resolution, so a 1200 dpi printer gets the same plan as the screen.
// Rows go on as many pages as they need, each page with the day header.
// Returns the number of pages painted.
int paint(QPainter &painter, const OccupancyPlan &plan, const std::function<bool()> &newPage,
          const QDateTime &printedAt);

} // namespace OccupancyPlanPrinter
