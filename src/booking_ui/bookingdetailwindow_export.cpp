#include "booking_ui/bookingdetailwindow.h"
#include "ui/editaccess.h"

#include "ui/messageprompt.h"
#include "booking_ui/splitbookingdialog.h"
#include "documents/documentprinter.h"
#include "exchange/icalexporter.h"
#include "foundation/html.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "users/auditlogger.h"

#include <QDate>
#include <QDir>
#include <QLineEdit>

QString BookingDetailWindow::guestName(int guestId) const
{
    const Guest *guest = m_store ? m_store->guestService().guestById(guestId) : nullptr;
    return guest ? guestDisplayName(*guest) : tr("(unbekannt)");
}

void BookingDetailWindow::copyBooking()
{
    if (!m_store || !EditAccess::allowed(this, m_store, EditArea::Bookings))
        return;
    Booking copy = m_booking;
    copy.id = 0;
    copy.status = BookingStatus::Tentative;
    copy.group_id = 0;
    copy.start_date = copy.start_date.addDays(1);
    copy.end_date = copy.end_date.addDays(1);
    copy.created_at = QDateTime::currentDateTime();
    copy.updated_at = copy.created_at;

    // The copy lands one day later in the same room, so it usually shares
    // nights with a stay there; the user decides whether that is wanted.
    const int blocking = m_store->bookingService().blockingBookingId(copy.room_id, copy.start_date, copy.end_date);
    if (blocking > 0
        && MessagePrompt::question(this, tr("Zimmer belegt"),
                                   tr("Der neue Zeitraum überschneidet sich mit Buchung #%1 in dieser "
                                      "Mieteinheit.\nBuchung trotzdem kopieren?")
                                       .arg(blocking))
               != QMessageBox::Yes)
        return;

    m_store->bookingService().addBooking(copy);
    AuditLogger::instance().logBookingCopied(m_booking.id, copy.id, guestName(m_booking.guest_id));
    emit bookingCopied(copy);
    accept();
}

void BookingDetailWindow::splitBooking()
{
    if (!m_store || m_booking.id < 1 || !EditAccess::allowed(this, m_store, EditArea::Bookings))
        return;
    SplitBookingDialog dialog(m_store, &m_booking, this);
    dialog.setWindowTitle(tr("Buchung teilen"));
    connect(&dialog, &SplitBookingDialog::bookingSplitRequested, this, &BookingDetailWindow::performSplit);
    dialog.exec();
}

void BookingDetailWindow::performSplit(int bookingId, const QDateTime &splitTime)
{
    if (!EditAccess::allowed(this, m_store, EditArea::Bookings))
        return;
    if (m_store->bookingService().blockingBookingId(m_booking.room_id, splitTime, m_booking.end_date, bookingId)) {
        MessagePrompt::warning(this, tr("Nicht verfügbar"),
                               tr("Das Zimmer ist ab dem Teilungsdatum bereits belegt.\n"
                                  "Buchung kann nicht geteilt werden."));
        return;
    }
    const QPair<Booking, Booking> parts = m_store->bookingService().splitBooking(bookingId, splitTime);
    if (parts.first.id == 0 || parts.second.id == 0) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Die Buchung konnte nicht geteilt werden."));
        return;
    }
    MessagePrompt::information(this, tr("Erfolg"),
                               tr("Buchung wurde in #%1 und #%2 geteilt.").arg(parts.first.id).arg(parts.second.id));
    m_booking = parts.first;
    emit bookingUpdated(parts.first);
    emit bookingUpdated(parts.second);
    AuditLogger::instance().logBookingSplit(m_booking.id, parts.second.id, guestName(parts.first.guest_id));
    accept();
}

QString BookingDetailWindow::summaryHtml() const
{
    const QString dateFormat = QStringLiteral("dd.MM.yyyy");
    return QStringLiteral("<html><body>")
           + QStringLiteral("<h1>%1</h1>").arg(Html::escape(tr("Buchung %1").arg(m_booking.id)))
           + QStringLiteral("<p>%1</p>").arg(Html::escape(tr("Gast: %1").arg(m_mainContactEdit->text())))
           + QStringLiteral("<p>%1</p>")
                 .arg(Html::escape(tr("Zeitraum: %1 - %2")
                                       .arg(m_booking.start_date.date().toString(dateFormat),
                                            m_booking.end_date.date().toString(dateFormat))))
           + QStringLiteral("</body></html>");
}

void BookingDetailWindow::exportPdf()
{
    if (!m_store)
        return;
    const QString path = MessagePrompt::saveFileName(
        this, tr("PDF speichern"),
        QDir::homePath() + QStringLiteral("/Buchung_%1_%2.pdf").arg(m_booking.id).arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))),
        tr("PDF-Dateien (*.pdf)"));
    if (path.isEmpty())
        return;
    DocumentPrinter printer(m_store);
    printer.loadSettings();
    QString error;
    if (!printer.writePdf(summaryHtml(), path, &error))
        MessagePrompt::warning(this, tr("Export-Fehler"), error);
}

void BookingDetailWindow::exportICal()
{
    if (!m_store)
        return;
    const QString path = MessagePrompt::saveFileName(this, tr("iCal-Datei speichern"),
                                                     QDir::homePath() + QStringLiteral("/Buchung_%1.ics").arg(m_booking.id),
                                                     tr("iCal-Dateien (*.ics)"));
    if (path.isEmpty())
        return;
    // Only this booking: the file goes to the guest or a calendar, and the
    // other stays of those days are other guests' business.
    const ICalExporter exporter(m_store);
    QString error;
    if (exporter.exportBooking(m_booking.id, path, &error))
        MessagePrompt::information(this, tr("Export erfolgreich"),
                                   tr("Die Buchung wurde erfolgreich als iCal-Datei exportiert."));
    else
        MessagePrompt::warning(this, tr("Export-Fehler"), error);
}
