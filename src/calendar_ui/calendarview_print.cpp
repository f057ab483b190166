// The occupancy plan as a PDF file: the rooms and stays the calendar shows,
// painted page by page onto a printer.

#include "calendar_ui/calendarview.h"

#include "ui/messageprompt.h"
#include "calendar_ui/bookingbarstyle.h"
#include "ui/dialogprompts.h"
#include "calendar_ui/occupancyplanprinter.h"
#include "model/bookingstatus.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"

#include <QDir>
#include <QPainter>
#include <QPrinter>

namespace {

// Gathers what the printer class needs from the live view: the dates from the table's start and
// column count, the rooms from the texts and ids in column 0, and the bars from the data store.
// The store is dereferenced without a check, so a caller must make sure there is one, as
// printCalendar does at its start.
OccupancyPlan planOf(const CalendarView &view)
{
    OccupancyPlan plan;
    plan.firstDay = view.startDate();
    // Column 0 holds the rooms and the days start at column 1, so the day count is one less than
    // the column count. With 31 columns there are 30 days, and the last is firstDay plus 29.
    plan.lastDay = plan.firstDay.addDays(view.columnCount() - 2);
    const int firstColumn = view.columnAtX(view.roomColumnPaintWidth());
    // Column 1 is firstDay, so a view scrolled until column 5 meets the room column gives firstDay
    // plus 4. Below 1 no day column was hit and firstShownDay keeps its default.
    if (firstColumn >= 1)
        plan.firstShownDay = plan.firstDay.addDays(firstColumn - 1);
    plan.dark = false; // paper is light in either theme

    QSet<int> roomIds;
    for (int row = 0; row < view.rowCount(); ++row) {
        const QTableWidgetItem *cell = view.item(row, 0);
        // A row without text is left out, and since its id never reaches roomIds, no bar is made
        // for it below.
        if (!cell || cell->text().isEmpty())
            continue;
        const int roomId = cell->data(Qt::UserRole).toInt();
        plan.rows.append({roomId, cell->text()});
        roomIds.insert(roomId);
    }

    DataStore *store = view.dataStore();
    for (const Booking &booking : store->bookings()) {
        // The same stays as on the screen: cancelled ones take no place.
        if (!roomIds.contains(booking.room_id) || !BookingBarStyle::showsOnCalendar(int(booking.status))
            || !view.passesFilters(booking))
            continue;
        OccupancyPlan::Bar bar;
        bar.roomId = booking.room_id;
        bar.arrival = booking.start_date.date();
        bar.departure = booking.end_date.date();
        bar.color = bookingStatusColor(booking.status);
        const Guest *guest = std::as_const(store->guestService()).guestById(booking.guest_id);
        // A booking whose guest is not found still gets a bar, labelled with the guest id, such as
        // "#17".
        bar.label = guest ? guestDisplayName(*guest) : QStringLiteral("#%1").arg(booking.guest_id);
        plan.bars.append(bar);
    }
    return plan;
}

} // namespace

void CalendarView::printCalendar()
{
    if (!m_dataStore)
        return;
    const QString proposed = QDir::homePath()
        + QStringLiteral("/Quelmont_Kalender_%1.pdf").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    const QString fileName = DialogPrompts::askSaveFile(this, tr("Kalender als PDF exportieren"), proposed,
                                                              tr("PDF-Dateien (*.pdf)"));
    if (fileName.isEmpty())
        return;

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    if (!DialogPrompts::askPrint(printer, this))
        return;

    QPainter painter;
    // Opening the printer can fail, for instance when the chosen file cannot be written. Nothing
    // has been painted by then, so leaving here is enough.
    if (!painter.begin(&printer)) {
        MessagePrompt::warning(this, tr("Drucken"), tr("Drucker konnte nicht initialisiert werden."));
        return;
    }
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The callback holds the local printer by reference, so it must not be kept beyond this call.
    OccupancyPlanPrinter::paint(painter, planOf(*this), [&printer] { return printer.newPage(); },
                                QDateTime::currentDateTime());
    // Ends the document before the message below reports it as saved. Left to the destructor, that
    // would happen only after the user had closed the message.
    painter.end();

    MessagePrompt::information(this, tr("PDF erstellt"),
                               tr("Der Kalender wurde erfolgreich als PDF gespeichert:\n%1").arg(fileName));
}
