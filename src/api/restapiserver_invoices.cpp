/*
 * Answers API requests about invoices: a filtered list, a single record, a PDF, a new payment and
 * a payment reminder. The list and the single record are read from the data a ResourceJson holds,
 * so they need no turn on the owner thread. The PDF is split, with the page gathered there and
 * laid out afterwards on the calling thread. Payment and reminder run entirely inside
 * runOnOwnerThread, from look-up through checks and change to the answer, with copies of the
 * request's values captured beforehand. Both write their audit entry only after the invoice
 * service has accepted the change.
 */
#include "api/restapiserver.h"
#include "documents/documentfilename.h"

#include "api/resourcejson.h"
#include "api/requestinput.h"
#include "api/resthandlerkit.h"
#include "api/webhookeventsink.h"

#include "documents/documentprinter.h"
#include "documents/documenttemplateengine.h"
#include "foundation/money.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "users/auditlogger.h"

#include <QJsonArray>

#include <cmath>
#include <optional>

using namespace RestHandlerKit;

namespace {

// Beyond any stay a guest house bills; also keeps the cents in range.

const Invoice *findInvoice(const ResourceJson &res, int id)
{
    // The pointer returned aims into the list that res holds, so it must not be used once res is
    // gone.
    for (const Invoice &inv : res.data()->invoices)
        if (inv.id == id)
            return &inv;
    return nullptr;
}

// A payment the model refuses: the invoice is gone, cancelled, or the
// amount or the date will not do.
int refusalStatus(InvoiceAccount::Refusal refusal)
{
    // There is no default branch, so a compiler that warns about switches points out a refusal
    // added later. None is listed for completeness; the payment handler asks for a status only
    // after a real refusal.
    switch (refusal) {
    case InvoiceAccount::Refusal::NoInvoice: return 404;
    case InvoiceAccount::Refusal::Cancelled: return 409;
    case InvoiceAccount::Refusal::None:
    case InvoiceAccount::Refusal::NotPositive:
    case InvoiceAccount::Refusal::NoDate: break;
    }
    return 400;
}

// "Rechnung_<number>.pdf" with the characters no file name may hold
// replaced, so a client saving it under that name stays in its folder.
QString pdfFileName(const QString &number)
{
    return DocumentFileName::pdf(QStringLiteral("Rechnung"), number);
}

// ISO 8601 date and time; a date alone is the start of that day.
QDateTime parsePaymentDate(const QString &text)
{
    // Text that fits neither form gives an invalid QDateTime, which the payment handler turns into
    // a 400.
    const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    if (when.isValid())
        return when;
    const QDate day = QDate::fromString(text, Qt::ISODate);
    return day.isValid() ? day.startOfDay() : QDateTime();
}

void audit(AuditAction action, const Invoice &invoice, const QString &clientId, const QString &description)
{
    // The user is written as "api:" plus the client id, so a client "desk" appears as "api:desk"
    // and its changes can be told from those made under a plain user name.
    AuditLogger::instance().logForUser(action, AuditEntity::Invoice, invoice.id, invoice.invoice_number,
                                       description, QStringLiteral("api:%1").arg(clientId), 0);
}

} // namespace

// ---- Reads: on the connection's thread, over a snapshot ----

ApiResponse RestApiServer::handleListInvoices(const ModelCall &call)
{
    const QMap<QString, QString> query = ApiPaths::parseQueryParams(call.request.target);
    const PageRequest page = PageRequest::fromQuery(query);
    QString status;
    int bookingId = 0;
    QDate from, to;
    QueryInput in(query);
    // The status is lowered before it is compared, so "Paid" and "paid" ask for the same thing.
    // One that fits no invoice's status is no error in the filter, it just matches nothing.
    in.text(QStringLiteral("status"), status);
    status = status.toLower();
    in.id(QStringLiteral("booking_id"), bookingId);
    in.date(QStringLiteral("from"), from);
    in.date(QStringLiteral("to"), to);
    if (in.failed())
        return in.refusal().response();
    // Taken once, so that a request running over midnight judges its invoices by the same day.
    const QDate today = QDate::currentDate();

    const ResourceJson res = resources(call.model);
    // A filter that was not given lets the invoice pass, and those given must hold together. Both
    // ends of the period count: with from 2024-03-01 and to 2024-03-31, an invoice issued on the
    // 31st is still listed, because the time of day is dropped before comparing.
    const auto matches = [&](const Invoice &inv) {
        return (status.isEmpty() || ResourceJson::invoiceStatus(res.account(inv), today) == status)
            && (bookingId <= 0 || inv.booking_id == bookingId)
            && (!from.isValid() || !dateBefore(inv.issue_date.date(), from))
            && (!to.isValid() || !dateBefore(to, inv.issue_date.date()));
    };
    QJsonArray items;
    // The JSON is built in the callback, for the invoices takePage hands over, while the total it
    // returns goes into the envelope next to page number and size.
    const qint64 total = takePage(res.data()->invoices, page, true, matches, [&](const Invoice &inv) {
        items.append(ApiRoutes::withInvoiceLinks(res.invoice(inv), port()));
    });
    return ApiEnvelope::paginatedResponse(items, page.page, page.size, total);
}

ApiResponse RestApiServer::handleGetInvoice(const ModelCall &call)
{
    const ResourceJson res = resources(call.model);
    // Points into the data of res, which therefore has to live until the answer is built.
    const Invoice *inv = findInvoice(res, call.id);
    if (!inv)
        return fail(404, QStringLiteral("Invoice not found"));
    return ApiEnvelope::successResponse(ApiRoutes::withInvoiceLinks(res.invoice(*inv), port()));
}

ApiResponse RestApiServer::handleInvoicePdf(const ModelCall &call)
{
    const int id = call.id;

    // The page is put together on the GUI thread, from copies of the
    // records (the style and design look-ups are the model's lock-free
    // ones); the slow part, laying it out into PDF, runs here.
    struct Page
    {
        QString html;
        QString number;
        DocumentPrinter printer;
    };
    // Shared between this function and the lambda that fills it on the other thread, so it lives
    // as long as either still holds it.
    auto page = std::make_shared<Page>();
    // Fills the page or says why it can't. The plain ApiResponse at the end stands for success,
    // which the check for 200 after the call relies on.
    const ApiResponse built = runOnOwnerThread([model = call.model, id, page] {
        const Invoice *stored = model->invoicing().invoiceById(id);
        if (!stored)
            return fail(404, QStringLiteral("Invoice not found"));
        page->html = DocumentTemplateEngine(model.get()).invoicePage(id, false);
        if (page->html.isEmpty())
            return fail(500, QStringLiteral("Failed to create invoice template"));
        // Number, page text and printer settings are stored in page while still on the owner
        // thread; the rendering below then works without the stored invoice.
        page->number = stored->invoice_number;
        page->printer = DocumentPrinter(model.get());
        page->printer.loadSettings();
        return ApiResponse();
    });
    // Passes on whatever went wrong on the owner thread. The fields of page may be incomplete in
    // that case and are read only past this point.
    if (built.statusCode != 200)
        return built;

    const QByteArray pdf = page->printer.renderPdf(page->html);
    if (pdf.isEmpty())
        return fail(500, QStringLiteral("Failed to render invoice PDF"));
    // The PDF travels as Base64 text inside the JSON, which makes it a third longer: 300,000 bytes
    // become 400,000 characters. The member size_bytes gives the length before encoding.
    return ApiEnvelope::successResponse(QJsonObject{
        {QStringLiteral("invoice_id"), id},
        {QStringLiteral("invoice_number"), page->number},
        {QStringLiteral("status"), QStringLiteral("pdf_ready")},
        {QStringLiteral("content_type"), QStringLiteral("application/pdf")},
        {QStringLiteral("filename"), pdfFileName(page->number)},
        {QStringLiteral("generated_at"), ApiEnvelope::timestampNow()},
        {QStringLiteral("size_bytes"), qint64(pdf.size())},
        {QStringLiteral("pdf_base64"), QString::fromLatin1(pdf.toBase64())},
    });
}

// ---- Writes: on the GUI thread ----

ApiResponse RestApiServer::handleInvoicePayment(const ModelCall &call)
{
    // The lambda gets copies of what it needs from the call. Whether the body was an object comes
    // along as a flag, so that an unknown invoice is answered with 404 even when the body is
    // unusable too.
    return runOnOwnerThread([this, model = call.model, id = call.id, bodyOk = call.bodyIsObject, body = call.body,
                             clientId = call.request.clientId] {
        InvoiceService &invoicing = model->invoicing();
        if (!invoicing.invoiceById(id))
            return fail(404, InvoiceAccount::refusalMessage(InvoiceAccount::Refusal::NoInvoice));
        if (!bodyOk)
            return invalidBody();
        // Starts at 0, so a body without an amount fails the same check as one that is too small.
        // For example, 0.004 euros rounds to 0 cents and is refused, while 0.01 gives 1 cent and
        // passes.
        double amount = 0.0;
        BodyInput amountIn(body);
        amountIn.number(QStringLiteral("amount"), amount, 0.0, BodyInput::MaxEuros);
        // A payment that rounds to no cent would be recorded as nothing.
        if (amountIn.failed() || Money::fromEuros(amount) <= 0)
            return InputRefusal::withText(400, QStringLiteral("amount"),
                                          QStringLiteral("Missing or invalid required field: amount"))
                .response();
        // A second reader keeps the two kinds of refusal apart: amount has a fixed text of its
        // own, the optional members below answer with the reader's.
        BodyInput in(body);
        QString dateText;
        in.text(QStringLiteral("payment_date"), dateText);
        int methodId = 0;
        in.wholeNumber(QStringLiteral("payment_method_id"), methodId);
        QString notes;
        in.text(QStringLiteral("notes"), notes);
        if (in.failed())
            return in.refusal().response();
        // No date means now. A date that can't be read is refused rather than replaced by today,
        // since the payment would otherwise be booked on the wrong day.
        const QDateTime paymentDate = dateText.isEmpty() ? QDateTime::currentDateTime() : parsePaymentDate(dateText);
        if (!paymentDate.isValid())
            return InputRefusal::withText(400, QStringLiteral("payment_date"),
                                          QStringLiteral("Invalid payment_date format. Use ISO 8601"))
                .response();
        // The same operation as a payment taken in a window; its refusal in
        // the envelope's words.
        const bool wasPaid = invoicing.account(id).isPaid();
        // The booking is made in whole cents, so 19.99 euros is recorded as 1999.
        const qint64 cents = Money::fromEuros(amount);
        const InvoiceAccount::Refusal refusal =
            invoicing.recordInvoicePayment(id, cents, paymentDate.date(), methodId, notes);
        if (refusal != InvoiceAccount::Refusal::None)
            return fail(refusalStatus(refusal), InvoiceAccount::refusalMessage(refusal));
        // Looked up again after the change instead of reusing a pointer from before it, as the
        // service may have replaced the record.
        const Invoice *recorded = invoicing.invoiceById(id);
        if (!recorded)
            return fail(500, QStringLiteral("Failed to record payment"));
        // A copy, so the steps below don't depend on the stored record staying in place. The last
        // entry of its payments is read as the one just recorded.
        const Invoice invoice = *recorded;
        // The model keeps the day; the answer names what was stored.
        const QDateTime recordedOn =
            invoice.payments.isEmpty() ? paymentDate : invoice.payments.constLast().payment_date;
        audit(AuditAction::PaymentReceived, invoice, clientId,
              QStringLiteral("Zahlung über die API erfasst: %1").arg(Money::displayText(Money::toEuros(cents))));

        // Worked out anew, because the state from before the payment is needed only as wasPaid.
        // The event marks the change from open to paid: with 100 euros due, a payment of 60 raises
        // nothing and the following 40 raises it once.
        const InvoiceAccount account = invoicing.account(id);
        if (account.isPaid() && !wasPaid) {
            // The snapshot is taken after recording, so the status sent with the event already
            // includes this payment.
            QJsonObject payload = ResourceJson(std::make_shared<const ModelData>(model->snapshot())).invoice(invoice);
            payload.insert(QStringLiteral("payment_amount"), amount);
            payload.insert(QStringLiteral("payment_date"), ResourceJson::dateTimeText(recordedOn));
            raise(WebhookEvents::InvoicePaid, payload);
        }
        return ApiEnvelope::successResponse(QJsonObject{
            {QStringLiteral("payment_recorded"), true},
            {QStringLiteral("invoice_id"), id},
            {QStringLiteral("amount_paid"), amount},
            {QStringLiteral("total_paid"), account.paidAmount()},
            {QStringLiteral("total_amount"), invoice.totalAmount()},
            {QStringLiteral("is_fully_paid"), account.isPaid()},
            {QStringLiteral("payment_date"), ResourceJson::dateTimeText(recordedOn)},
            {QStringLiteral("remaining"), account.openAmount()},
        });
    });
}

ApiResponse RestApiServer::handleInvoiceReminder(const ModelCall &call)
{
    // Anything but an object counts as {}.
    return runOnOwnerThread([model = call.model, id = call.id, body = call.body, clientId = call.request.clientId] {
        InvoiceService &invoicing = model->invoicing();
        const Invoice *stored = invoicing.invoiceById(id);
        if (!stored)
            return fail(404, QStringLiteral("Invoice not found"));
        // As the account has it: paid up without the flag, or on the
        // booking, is paid too.
        const QDate today = QDate::currentDate();
        // Cancelled is tested before paid, so an invoice that is both is reported as cancelled.
        const InvoiceAccount account = invoicing.account(id);
        if (account.isCancelled())
            return fail(409, QStringLiteral("Invoice is cancelled"));
        if (account.isPaid())
            return fail(409, QStringLiteral("Invoice is already paid"));
        // A level of the wrong type is refused, not taken for none given.
        int level = stored->dunning_level + 1;
        QString message;
        BodyInput in(body);
        // The low bound lets 0 or a negative level through the reader, so that the range check
        // below can answer with its own text.
        in.wholeNumber(QStringLiteral("level"), level, std::numeric_limits<int>::min());
        in.text(QStringLiteral("message"), message);
        if (in.failed())
            return in.refusal().response();
        // Without a level in the body the next one is used: 1 becomes 2. After level 3 that gives
        // 4 and is refused here, so a further reminder has to name its level. A lower level than
        // the stored one is accepted.
        if (level < 1 || level > 3)
            return InputRefusal::withText(400, QStringLiteral("level"),
                                          QStringLiteral("Invalid reminder level. Must be 1, 2 or 3"))
                .response();

        // Changes go into a copy and reach the store through updateInvoice; if that fails, the
        // copy is dropped and no audit entry is written.
        Invoice invoice = *stored;
        // One moment serves the last reminder, the history and the answer, so the three agree.
        const QDateTime now = QDateTime::currentDateTime();
        invoice.dunning_level = level;
        invoice.last_reminder_date = now;
        invoice.reminder_history.append(now);
        if (!invoicing.updateInvoice(invoice))
            return fail(500, QStringLiteral("Failed to update invoice reminder state"));
        audit(AuditAction::Update, invoice, clientId,
              QStringLiteral("Mahnstufe %1 über die API erfasst").arg(level));

        // The days overdue count from the due date to today: due on 1 March, asked on 11 March,
        // gives 10. Before the due date the figure is negative, and without a valid due date it is
        // 0.
        QJsonObject data{
            {QStringLiteral("reminder_sent"), true},
            {QStringLiteral("invoice_id"), id},
            {QStringLiteral("invoice_number"), invoice.invoice_number},
            {QStringLiteral("reminder_level"), level},
            {QStringLiteral("reminder_date"), ResourceJson::dateTimeText(now)},
            {QStringLiteral("due_date"), ResourceJson::dateTimeText(invoice.due_date)},
            {QStringLiteral("days_overdue"), qint64(invoice.due_date.date().daysTo(today))},
            {QStringLiteral("outstanding_amount"), account.openAmount()},
            {QStringLiteral("_links"),
             QJsonObject{{QStringLiteral("self"), ApiRoutes::path(ApiRoutes::Id::GetInvoice, {QString::number(id)})},
                         {QStringLiteral("pdf"), ApiRoutes::path(ApiRoutes::Id::InvoicePdf, {QString::number(id)})},
                         {QStringLiteral("payment"),
                          ApiRoutes::path(ApiRoutes::Id::InvoicePayment, {QString::number(id)})}}},
        };
        // The message is echoed to the client and is not stored with the invoice or the audit
        // entry.
        if (!message.isEmpty())
            data.insert(QStringLiteral("custom_message"), message);
        return ApiEnvelope::successResponse(data);
    });
}
