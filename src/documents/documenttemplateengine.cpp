/*
 * Puts together the page for an invoice, offer, confirmation or reminder: a build method takes the
 * default design's style with the kind's number prefix, hands the record pointers to a new
 * template and adds the placeholder list made from the same records. The placeholder methods share
 * the small helpers at the top, which fix how dates and amounts read. The pointers are passed on
 * as they are, so whoever calls a build method keeps the records alive until the HTML is made;
 * invoicePage does this itself with local copies.
 */
#include "documents/documenttemplateengine.h"
#include "documents/documentparts.h"
#include "documents/qrbillslip.h"
#include "documents/stayrecords.h"

#include "model/booking.h"
#include "model/datastore.h"
#include "model/documents.h"
#include "model/guest.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/bookingservice.h"
#include "model/referencedata.h"
#include "model/room.h"

#include <QDate>
#include <QRegularExpression>

#include <optional>

namespace {

// The key is read as Latin-1, so it has to be a plain literal such as "[LEVEL]". The type is
// "string" even for dates, amounts and counts, as their values are already formatted text.
DocumentPlaceholder entry(const char *key, const QString &value)
{
    return {QLatin1String(key), value, QStringLiteral("string")};
}

// An invalid date gives an empty text, so its placeholder stays in the list with an empty value.
// The time of day is dropped: 5 March 2024, 14:30 becomes "05.03.2024".
QString dateText(const QDateTime &dateTime)
{
    return dateTime.isValid() ? dateTime.date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// QString::number ignores the locale: 1234.5 becomes "1234.50", with a point, no thousands
// separator and no currency sign.
QString amountText(double amount)
{
    return QString::number(amount, 'f', 2);
}

void appendStay(QList<DocumentPlaceholder> &list, const Booking *booking)
{
    if (!booking)
        return;
    list << entry("[CHECK_IN]", dateText(booking->start_date))
         << entry("[CHECK_OUT]", dateText(booking->end_date))
         << entry("[TOTAL_NIGHTS]", QString::number(booking->nights()));
}

// Checks the guest itself, so the offer, confirmation and reminder lists can pass a null guest
// straight on.
void appendGuestNames(QList<DocumentPlaceholder> &list, const Guest *guest)
{
    if (!guest)
        return;
    list << entry("[GUEST_NAME]", guestDisplayName(*guest)) << entry("[GUEST_FIRST_NAME]", guest->first_name)
         << entry("[GUEST_LAST_NAME]", guest->last_name);
}

// Takes the common base class, so invoice, offer and confirmation share it; the reminder is given
// no booking or room and sets its guest and store directly.
void setStay(BookingDocumentTemplate &document, const Booking *booking, const Guest *guest, const Room *room,
             const DataStore *store)
{
    document.setBooking(booking);
    document.setGuest(guest);
    document.setRoom(room);
    document.setDataStore(store);
}

// Reads the clock when the list is built, so a list kept past midnight still has the day it was
// made.
void appendToday(QList<DocumentPlaceholder> &list)
{
    list << entry("[CURRENT_DATE]", QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

} // namespace

DocumentTemplateEngine::DocumentTemplateEngine(const DataStore *store)
    : m_store(store)
{
}

StyleDefaults DocumentTemplateEngine::loadStyle(int designId) const
{
    return StyleDefaults::fromStore(m_store, designId);
}

// Starts from design 0 and replaces just the number prefix. The last branch tests for "not offer",
// so "invoice", an unknown kind and even "Offer" with a capital end with "RE-".
StyleDefaults DocumentTemplateEngine::styleForType(const QString &documentType) const
{
    StyleDefaults style = loadStyle(0);
    if (documentType == QLatin1String("confirmation"))
        style.numberPrefix = QStringLiteral("BE-");
    else if (documentType == QLatin1String("reminder"))
        style.numberPrefix = QStringLiteral("MA-");
    else if (documentType != QLatin1String("offer"))
        style.numberPrefix = QStringLiteral("RE-");
    return style;
}

// The placeholder values are formatted here, once; a later change to the records does not reach
// them, although the document still points to those records.
std::unique_ptr<InvoiceDocumentTemplate> DocumentTemplateEngine::buildInvoiceDocument(const Invoice *invoice,
                                                                                      const Booking *booking,
                                                                                      const Guest *guest,
                                                                                      const Room *room,
                                                                                      bool withQrBill) const
{
    auto document = std::make_unique<InvoiceDocumentTemplate>(styleForType(QStringLiteral("invoice")));
    document->setInvoice(invoice);
    setStay(*document, booking, guest, room, m_store);
    document->setPlaceholders(invoicePlaceholders(invoice, booking, guest));
    // Whether the page then carries the slip, and for how much, the
    // invoice's account decides (QrBillSlip::invoiceSlip).
    if (withQrBill && m_store) {
        // Without a store there are no sender settings to read, so the QR-bill is not switched on
        // even when asked for. Creditor and "qr_iban" come from one reading of the settings and so
        // belong together.
        const QVariantMap sender = m_store->settings(ModelData::SenderSettings);
        document->setQrBillEnabled(true);
        document->setQrBillData(QrBillSlip::creditorOf(sender), sender.value(QStringLiteral("qr_iban")).toString());
    }
    return document;
}

QString DocumentTemplateEngine::invoicePage(int invoiceId, bool withQrBill) const
{
    const Invoice *stored = m_store ? m_store->invoicing().invoiceById(invoiceId) : nullptr;
    if (!stored)
        return QString();
    // Copies, so the page does not hold on to records the model may move.
    const Invoice invoice = *stored;
    // takeStay is given the booking id alone, so the store is set on the records first.
    StayRecords stay;
    stay.store = m_store;
    stay.takeStay(invoice.booking_id);
    // An empty optional becomes a null pointer, which leaves its placeholders out. The other
    // pointers lead into invoice and stay, which are declared before the document and so outlive
    // it, including the generateHtml call below.
    const auto document =
        buildInvoiceDocument(&invoice, stay.booking ? &*stay.booking : nullptr, stay.guest ? &*stay.guest : nullptr,
                             stay.room ? &*stay.room : nullptr, withQrBill);
    return document->generateHtml();
}

std::unique_ptr<OfferDocumentTemplate> DocumentTemplateEngine::buildOfferDocument(const Offer *offer,
                                                                                  const Booking *booking,
                                                                                  const Guest *guest,
                                                                                  const Room *room) const
{
    auto document = std::make_unique<OfferDocumentTemplate>(styleForType(QStringLiteral("offer")));
    document->setOffer(offer);
    setStay(*document, booking, guest, room, m_store);
    document->setPlaceholders(offerPlaceholders(offer, booking, guest));
    return document;
}

std::unique_ptr<ConfirmationDocumentTemplate>
DocumentTemplateEngine::buildConfirmationDocument(const Confirmation *confirmation, const Booking *booking,
                                                  const Guest *guest, const Room *room) const
{
    auto document = std::make_unique<ConfirmationDocumentTemplate>(styleForType(QStringLiteral("confirmation")));
    document->setConfirmation(confirmation);
    setStay(*document, booking, guest, room, m_store);
    document->setPlaceholders(confirmationPlaceholders(confirmation, booking, guest));
    return document;
}

// Level, open amount and days overdue come from the caller and are not worked out here; the
// document and its placeholders get the same values, so the two agree.
std::unique_ptr<ReminderDocumentTemplate> DocumentTemplateEngine::buildReminderDocument(const Invoice *invoice,
                                                                                        const Guest *guest,
                                                                                        int level,
                                                                                        double openAmount,
                                                                                        int daysOverdue) const
{
    auto document = std::make_unique<ReminderDocumentTemplate>(styleForType(QStringLiteral("reminder")));
    document->setInvoice(invoice);
    document->setGuest(guest);
    document->setLevel(level);
    document->setOpenAmount(openAmount);
    document->setDaysOverdue(daysOverdue);
    document->setDataStore(m_store);
    document->setPlaceholders(reminderPlaceholders(invoice, guest, level, openAmount, daysOverdue));
    return document;
}

// The total is the invoice's own, while paid and open amounts come from its account, which is
// worked out with the store.
QList<DocumentPlaceholder> DocumentTemplateEngine::invoicePlaceholders(const Invoice *invoice,
                                                                       const Booking *booking,
                                                                       const Guest *guest) const
{
    QList<DocumentPlaceholder> list;
    if (invoice) {
        const InvoiceAccount account = DocumentParts::accountOf(m_store, *invoice);
        list << entry("[INVOICE_NUMBER]", invoice->invoice_number)
             << entry("[INVOICE_DATE]", dateText(invoice->issue_date))
             << entry("[DUE_DATE]", dateText(invoice->due_date))
             << entry("[TOTAL_AMOUNT]", amountText(invoice->totalAmount()))
             << entry("[PAID_AMOUNT]", amountText(account.paidAmount()))
             << entry("[OPEN_AMOUNT]", amountText(account.openAmount()));
    }
    appendStay(list, booking);
    // The guest is checked here as well because e-mail and phone are read directly; the other
    // kinds of document list the names alone.
    if (guest) {
        appendGuestNames(list, guest);
        list << entry("[GUEST_EMAIL]", guest->email) << entry("[GUEST_PHONE]", guest->phone);
    }
    appendToday(list);
    return list;
}

QList<DocumentPlaceholder> DocumentTemplateEngine::offerPlaceholders(const Offer *offer, const Booking *booking,
                                                                     const Guest *guest) const
{
    QList<DocumentPlaceholder> list;
    if (offer) {
        list << entry("[OFFER_NUMBER]", offer->offer_number) << entry("[OFFER_DATE]", dateText(offer->issue_date))
             << entry("[VALID_UNTIL]", dateText(offer->valid_until))
             << entry("[TOTAL_AMOUNT]", amountText(offer->totalAmount()));
    }
    appendStay(list, booking);
    appendGuestNames(list, guest);
    appendToday(list);
    return list;
}

QList<DocumentPlaceholder> DocumentTemplateEngine::confirmationPlaceholders(const Confirmation *confirmation,
                                                                            const Booking *booking,
                                                                            const Guest *guest) const
{
    QList<DocumentPlaceholder> list;
    if (confirmation) {
        list << entry("[CONFIRMATION_NUMBER]", confirmation->confirmation_number)
             << entry("[CONFIRMATION_DATE]", dateText(confirmation->issue_date));
    }
    appendStay(list, booking);
    appendGuestNames(list, guest);
    appendToday(list);
    return list;
}

// Without an invoice, level, open amount and days overdue are still listed, as they are plain
// values. The open amount is the one passed in, not read from the account as in
// invoicePlaceholders.
QList<DocumentPlaceholder> DocumentTemplateEngine::reminderPlaceholders(const Invoice *invoice,
                                                                        const Guest *guest, int level,
                                                                        double openAmount,
                                                                        int daysOverdue) const
{
    QList<DocumentPlaceholder> list;
    if (invoice) {
        list << entry("[INVOICE_NUMBER]", invoice->invoice_number)
             << entry("[INVOICE_DATE]", dateText(invoice->issue_date))
             << entry("[DUE_DATE]", dateText(invoice->due_date));
    }
    appendGuestNames(list, guest);
    list << entry("[LEVEL]", QString::number(level)) << entry("[OPEN_AMOUNT]", amountText(openAmount))
         << entry("[DAYS_OVERDUE]", QString::number(daysOverdue));
    appendToday(list);
    return list;
}

// Removing comes before cutting, so the 27 characters count what is kept. Lower-case letters are
// removed, not turned into capitals: "RF18 5390-ab7" becomes "RF1853907".
QString DocumentTemplateEngine::cleanReference(const QString &reference)
{
    static const QRegularExpression notAllowed(QStringLiteral("[^A-Z0-9]"));
    QString cleaned = reference;
    cleaned.remove(notAllowed);
    return cleaned.left(27);
}
