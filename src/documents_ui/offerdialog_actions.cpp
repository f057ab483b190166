// Saving, preview, print and mail of the offer editor.

#include "documents_ui/offerdialog.h"
#include "ui/editaccess.h"

#include "documents/documentprinter.h"
#include "documents/invoicelinebuilder.h"
#include "documents/offerdocumenthtml.h"
#include "documents_ui/documentprintdialogs.h"
#include "documents_ui/mailprogram.h"
#include "documents_ui/mailsending.h"
#include "documents_ui/offerviewerdialog.h"
#include "model/bookingservice.h"
#include "model/stayrules.h"
#include "model/datastore.h"
#include "model/documentrecords.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "ui/messageprompt.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTextEdit>

#include <exception>

// An edited offer starts as a copy of the existing one, so its id, number, status and whatever
// else the dialog does not show survive the update. Nothing is stored here, which lets
// documentHtml use the same record for printing.
Offer OfferDialog::buildRecord() const
{
    Offer record = m_editing ? *m_existing : Offer();
    // "Unbefristet" means no end: no date is stored for it.
    record.valid_until = m_unlimited->isChecked() ? QDateTime() : QDateTime(m_validUntil->date(), QTime(0, 0));
    // The sum of the lines comes first, so lines of 300 and 50 store 350. When they give zero or
    // less, as with no lines at all, the booking's total is used instead.
    double total = InvoiceLineBuilder::linesTotal(InvoiceLineBuilder::fromBooking(m_store, m_booking));
    if (total <= 0.0)
        total = offerTotal();
    record.setTotalAmount(total);
    // Positions and total are taken from the booking as it is now, also when editing; saving an
    // older offer again therefore brings its amounts up to date with the booking.
    record.positions = m_store ? InvoiceLineBuilder::positionsFromBooking(m_store, m_booking) : QList<OfferPosition>();
    record.notes = notesText();
    // Booking and issue date are set for a new offer only; an edited one keeps those it was first
    // issued with.
    if (!m_editing) {
        record.id = 0;
        record.booking_id = m_booking.id;
        record.issue_date = QDateTime::currentDateTime();
    }
    return record;
}

// Stores the offer, announces it with offerSaved and then, if asked to, confirms the booking. A
// failure shows a warning and returns before accept(), so the dialog stays open with the texts the
// user has typed.
void OfferDialog::saveOffer()
{
    try {
        Offer record = buildRecord();
        if (m_store) {
            if (m_editing) {
                m_store->documents().updateOffer(record);
            } else {
                // The number is worked out at the moment of saving, so offers stored since the
                // dialog opened are taken into account, and it must be in the record before
                // addOffer receives it.
                record.offer_number = newOfferNumber(m_store, m_booking.id, QDate::currentDate());
                record.id = m_store->documents().addOffer(record);
                // An id of zero or less means the offer was not stored. Going on would announce a
                // record that does not exist.
                if (record.id <= 0) {
                    MessagePrompt::warning(this, QStringLiteral("Fehler"), QStringLiteral("Fehler beim Speichern."));
                    return;
                }
            }
            emit offerSaved(record);
            // The box is tested first, so access is asked for only when the booking is to be
            // changed. If access is denied, the booking stays as it is while the offer remains
            // saved.
            if (m_fixBooking->isChecked() && EditAccess::allowed(this, m_store, EditArea::Bookings)) {
                // The stored booking, so nothing changed since the dialog
                // opened is written back over.
                const Booking *stored = m_store->bookingService().bookingById(m_booking.id);
                Booking fixed = stored ? *stored : m_booking;
                fixed.status = BookingStatus::Confirmed;
                // Only a stay that did not hold its room so far can newly
                // get in another's way.
                const int blocking = stored && StayRules::blocksRoom(stored->status)
                                         ? 0
                                         : m_store->bookingService().blockingBookingId(
                                               fixed.room_id, fixed.start_date, fixed.end_date, fixed.id);
                // Zero means that nothing is in the way, and the question is not asked. With an id
                // such as 17 the user is told of booking #17, and any answer but Yes leaves this
                // booking unchanged.
                if (!blocking
                    || MessagePrompt::question(this, QStringLiteral("Zimmer belegt"),
                                               QStringLiteral("Das Zimmer ist in diesem Zeitraum bereits belegt "
                                                              "(Buchung #%1). Trotzdem fest buchen?")
                                                   .arg(blocking),
                                               QMessageBox::No)
                           == QMessageBox::Yes)
                    m_store->bookingService().updateBooking(fixed);
            }
        }
    } catch (const std::exception &) {
        MessagePrompt::warning(this, QStringLiteral("Fehler"), QStringLiteral("Fehler beim Speichern."));
        return;
    }
    MessagePrompt::information(this, QStringLiteral("Erfolg"), QStringLiteral("Angebot wurde gespeichert."));
    accept();
}

// Shows what is stored, not what is being typed, since the viewer loads the offer by its id.
void OfferDialog::previewOffer()
{
    if (!m_store)
        return;
    int offerId = 0;
    // The offer being edited comes first. Without one that has a valid id, the last entry in the
    // booking's list of offers is shown, and an empty list leads to the request to save first.
    if (m_existing && m_existing->id > 0) {
        offerId = m_existing->id;
    } else {
        const QList<Offer> offers = m_store->invoicing().offersForBooking(m_booking.id);
        if (!offers.isEmpty())
            offerId = offers.last().id;
    }
    if (offerId <= 0) {
        MessagePrompt::information(this, QStringLiteral("Vorschau"),
                                   QStringLiteral("Bitte speichern Sie das Angebot zuerst, um eine Vorschau anzuzeigen."));
        return;
    }
    OfferViewerDialog viewer(m_store, offerId, this);
    viewer.exec();
}

// Builds the letter from the fields as they stand, so printing and PDF need no saving beforehand.
QString OfferDialog::documentHtml() const
{
    Offer shown = buildRecord();
    // The same calculation as in saveOffer: saving later on the same day gives the printed number,
    // as long as no other offer for this booking was stored in between.
    if (!m_editing)
        shown.offer_number = newOfferNumber(m_store, m_booking.id, QDate::currentDate());
    // The letter's own texts around the table; nothing of this is stored.
    shown.begin_string = QStringList{m_salutation->text(), m_introText->toPlainText()}.join(QStringLiteral("\n\n")).trimmed();
    // Trimming removes the blank line that the join leaves when one of the two texts is empty;
    // without it the letter would start or end this part with a gap. The same holds for the
    // opening texts above.
    shown.end_string = QStringList{m_downPaymentText->toPlainText(), m_closingText->toPlainText()}
                           .join(QStringLiteral("\n\n")).trimmed();
    return OfferDocumentHtml::generate(OfferDocumentHtml::around(m_store, shown));
}

void OfferDialog::printOffer()
{
    if (!m_store)
        return;
    DocumentPrintDialogs::print(DocumentPrinter(m_store), documentHtml(), this);
}

void OfferDialog::createPdf()
{
    if (!m_store)
        return;
    DocumentPrintDialogs::saveAsPdf(DocumentPrinter(m_store), documentHtml(), this, QStringLiteral("Angebot.pdf"));
}

// Passes on the introduction as it reads now, without the rest of the letter and without an
// attachment.
void OfferDialog::createEmail()
{
    if (!m_store)
        return;
    MailProgram::openToGuest(this, m_store, m_booking.guest_id,
                             QStringLiteral("Angebot für Buchung #%1").arg(m_booking.id), m_introText->toPlainText(),
                             m_mailOpener);
}

// Asks for a path, writes the PDF, checks the address and sends, and each step ends the action
// when it fails. The file is written first because the mail attaches it from disk; it stays at the
// chosen place even if the mail does not go out.
void OfferDialog::createEmailWithPdf()
{
    if (!m_store)
        return;
    const QString path = DocumentPrintDialogs::askPdfPath(this, QStringLiteral("angebot_%1.pdf").arg(m_booking.id));
    if (path.isEmpty())
        return;
    QString error;
    if (!DocumentPrinter().writePdf(documentHtml(), path, &error)) {
        MessagePrompt::warning(this, QStringLiteral("PDF"), error);
        return;
    }
    // An empty result has already been explained to the user by the check itself, so no second
    // message follows.
    const QString address = MailProgram::checkedGuestAddress(this, m_store, m_booking.guest_id);
    if (address.isEmpty())
        return;
    if (MailSending::send(m_store->settings(ModelData::EmailSettings), address,
                          QStringLiteral("Angebot für Buchung #%1").arg(m_booking.id),
                          MailSending::guestMailBody(m_store->guestService().guestById(m_booking.guest_id),
                                                     m_store->settings(ModelData::SenderSettings),
                                                     QStringLiteral("anbei finden Sie unser Angebot.")),
                          path))
        MessagePrompt::information(this, QStringLiteral("E-Mail"), QStringLiteral("Angebot mit PDF per E-Mail gesendet."));
    else
        MessagePrompt::warning(this, QStringLiteral("E-Mail"), QStringLiteral("SMTP-Versand fehlgeschlagen."));
}
