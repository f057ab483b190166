// The invoice side of the legacy document import: invoices with their
// positions, payments, commission and dunning fees, and the templates.

#include "exchange/legacydocumentimporter.h"

#include "exchange/legacyfile.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"

#include <QHash>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace LegacyFile;

namespace {

// An absent column gives an invalid QVariant, whose text is empty, so callers cannot tell it from
// a NULL cell or a stored empty text. The tests on isEmpty() in readInvoices rely on this to move
// on to the next source.
QString text(const QSqlRecord &r, const char *column)
{
    return columnValue(r, {QLatin1String(column)}).toString();
}
// Gives 0 for an absent column as well as for a stored 0, which is why readInvoices takes a
// counter as present only when it is above 0.
int number(const QSqlRecord &r, const char *column)
{
    return variantToInt(columnValue(r, {QLatin1String(column)}), 0);
}
// Goes through variantToDouble, so a stored text "1.234,56" is read as 1234.56; an absent column
// counts as 0.0.
double euros(const QSqlRecord &r, const char *column)
{
    return variantToDouble(columnValue(r, {QLatin1String(column)}), 0.0);
}
bool flag(const QSqlRecord &r, const char *column)
{
    return columnValue(r, {QLatin1String(column)}).toBool();
}
// Drops the time of day; an absent or unreadable value becomes an invalid QDate.
QDate day(const QSqlRecord &r, const char *column)
{
    return variantToDateTime(columnValue(r, {QLatin1String(column)})).date();
}

// Copies one stored position row. The invoice_number set here is RE_NUMBER, the key that
// readInvoices groups by, and can differ from the printed number that the finished invoice
// carries.
InvoicePosition readPosition(const QSqlRecord &r)
{
    InvoicePosition p;
    p.amount = 0;
    p.id = number(r, "POS_ID");
    p.invoice_number = text(r, "RE_NUMBER");
    p.label = text(r, "POS_LABEL");
    // A stored 2,7 becomes 2. The position's total comes from POS_SUMME and is not worked out
    // again from this shortened amount.
    p.amount = int(euros(r, "POS_AMOUNT")); // whole units, cut toward zero
    p.setUnitPrice(euros(r, "POS_EPRICE"));
    p.vat_rate = euros(r, "POS_MWST");
    p.setTotalAmount(euros(r, "POS_SUMME"));
    p.position_id = p.id;
    p.pos_number = number(r, "POS_NUMBER");
    p.booking_type = number(r, "POS_BOOKING_TYP");
    p.booking_type_id = number(r, "POS_BOOKING_TYP_ID");
    p.zl_row_id = number(r, "POS_ZL_ROWID");
    p.belongs_to_pos_number = number(r, "POS_BELONGS_TO_POS_NUMBER");
    p.people_count = number(r, "POS_PEOPLE");
    p.inclusive = flag(r, "inclusive");
    p.flat_fee = flag(r, "flat_fee");
    p.account = number(r, "account");
    p.rentable_unit_id = number(r, "rentable_unit_id");
    p.object_id = number(r, "object_id");
    p.date_from = day(r, "POS_DATE_FROM");
    p.date_to = day(r, "POS_DATE_TO");
    p.setOriginalPriceForPriceLabel(euros(r, "originalPriceForPriceLabel"));
    p.setInclusiveUnitPrice(euros(r, "inclusiveUnitPrice"));
    p.setInclusiveTotalPrice(euros(r, "inclusiveTotalPrice"));
    p.item_print_line_bold = flag(r, "ItemPrintLineBold");
    return p;
}

// As with positions, invoice_number is the key for grouping, here from a column named in lower
// case. The payment date keeps its time of day, unlike the position dates, which pass through
// day().
InvoicePayment readPayment(const QSqlRecord &r)
{
    InvoicePayment p;
    p.id = number(r, "id");
    p.invoice_number = text(r, "invoice_number");
    p.payment_date = variantToDateTime(columnValue(r, {QStringLiteral("paid_on")}));
    p.setAmount(euros(r, "amount"));
    p.payment_method_id = number(r, "payment_method_id");
    p.financial_account = number(r, "financialAccount");
    p.notes = text(r, "user_identifier");
    p.exported_for_bookkeeping = flag(r, "exportedForBookkeeping");
    p.setPaidOverdueFines(euros(r, "paid_overdue_fines"));
    p.dunning_account = number(r, "dunning_account");
    p.status = number(r, "rbz_status");
    return p;
}

// The row is an invoice row: the old file keeps the template texts on each invoice, not in a table
// of their own. With language "de" the name becomes "Vorlage de", so templates that differ only in
// layout or design share a name.
InvoiceTemplate readTemplate(const QSqlRecord &r, const QString &language)
{
    InvoiceTemplate t;
    t.name = QStringLiteral("Vorlage %1").arg(language);
    t.language = language;
    t.letter_layout_id = text(r, "letterLayoutID");
    t.design = text(r, "design");
    t.header_text = text(r, "headerText");
    t.footer_text = text(r, "footerText");
    t.begin_string = text(r, "RE_BEGINSTRING");
    t.end_string = text(r, "RE_ENDSTRING");
    t.payment_terms_string = text(r, "RE_THERMOFPAYMENT_STRING");
    t.invoice_number_text = text(r, "InvoiceNumberText");
    t.invoice_date_text = text(r, "InvoiceDateText");
    t.header_description = text(r, "InvoiceHeaderDescription");
    t.header_people = text(r, "InvoiceHeaderPeople");
    t.header_quantity = text(r, "InvoiceHeaderQuantity");
    t.header_unit_price = text(r, "InvoiceHeaderUnitPrice");
    t.header_tax = text(r, "InvoiceHeaderTax");
    t.header_total = text(r, "InvoiceHeaderTotal");
    t.end_subtotal = text(r, "InvoiceEndSubtotalOrTotalCommission");
    t.end_total = text(r, "InvoiceEndTotal");
    t.tax_explanatory_text = text(r, "taxExplanatoryText");
    t.currency_symbol = text(r, "RE_CURRENCYSYMBOL");
    t.currency_format = text(r, "currencyFormat");
    t.currency_iso = text(r, "currency_iso");
    t.print_inclusive_extra_items = flag(r, "print_inclusive_extra_items");
    t.print_flat_fee_extra_items = flag(r, "PrintFlatFeeExtraItems");
    t.print_bundle_equal_extra_items = flag(r, "printBundleEqualExtraItems");
    t.print_bundle_equal_logis = flag(r, "printBundleEqualLogis");
    t.with_round_function = flag(r, "with_round_fuction"); // spelled so in the file
    t.unit_price_decimal_places = number(r, "unit_price_decimal_places");
    t.address_format = text(r, "addressFormat");
    t.giro_code_iban = text(r, "GiroCodeIBAN");
    t.giro_code_bic = text(r, "GiroCodeBIC");
    t.giro_code_recipient = text(r, "GiroCodeRecipient");
    t.giro_code_purpose = text(r, "GiroCodePurpose");
    t.giro_code_show_in_payment_text = flag(r, "GiroCodeQrCodeShowInPaymentText");
    t.giro_code_show_in_address_area = flag(r, "GiroCodeQrCodeShowInAddressArea");
    t.giro_code_size = number(r, "GiroCodeQrCodeSize");
    t.is_active = true;
    return t;
}


} // namespace

// Reads the side tables into hashes by invoice key first, then walks the invoices and lets each
// take its share. The invoices and templates end up in the batch only if the whole reading stays
// within the bound and no query fails.
void LegacyDocumentImporter::readInvoices(const QSqlDatabase &db, LegacyDocumentBatch &batch)
{
    // One bound covers the invoice table and all side tables, so their rows add up against the
    // same limits.
    ReadBound bound(db);
    QSqlQuery invoices(db);
    if (!selectAll(db, invoiceTables(), invoices, bound)) {
        // selectAll gives false both for a file without an invoice table and for a failing query.
        // Only the second leaves a refusal, so a file without invoices counts as an empty result.
        if (bound.refused())
            batch.refusal = bound.refusal();
        return;
    }
    // Starts from the batch's value, so ids found by an earlier reader on the same batch are never
    // lowered.
    int highest = batch.highestId;
    QHash<QString, QList<InvoicePosition>> positions;
    QHash<QString, QList<InvoicePayment>> payments;
    QHash<QString, double> commission;
    QHash<QString, double> fees;
    // The results of these eachRow calls can be ignored: a missing side table just leaves its hash
    // empty, and a refusal stays in the bound, which keeps the invoice loop below from starting.
    eachRow(db, {QStringLiteral("b_rechnung_pos")}, bound, [&](const QSqlRecord &r) {
        InvoicePosition p = readPosition(r);
        highest = qMax(highest, p.id);
        // The key is looked up before append moves the position away; taking p.invoice_number
        // after the move would read an emptied object.
        positions[p.invoice_number].append(std::move(p));
    });
    eachRow(db, {QStringLiteral("b_rechnung_bezahlt")}, bound, [&](const QSqlRecord &r) {
        InvoicePayment p = readPayment(r);
        highest = qMax(highest, p.id);
        payments[p.invoice_number].append(std::move(p));
    });
    // Several rows for one invoice add up: 12.5 and 7.5 give 20. The first access creates the
    // entry as 0.0.
    eachRow(db, {QStringLiteral("b_rechnung_commission")}, bound, [&](const QSqlRecord &r) {
        commission[text(r, "invoice_number")] += euros(r, "price");
    });
    eachRow(db, {QStringLiteral("b_rechnung_mahngebuer")}, bound, [&](const QSqlRecord &r) {
        fees[text(r, "invoice_number")] += euros(r, "amount");
    });
    // Only the ids of this table are used, so that highest covers them too.
    eachRow(db, {QStringLiteral("b_rechnung_version")}, bound,
            [&](const QSqlRecord &r) { highest = qMax(highest, number(r, "id")); });

    // In these lists the first column that exists wins, even if its cell is NULL. A NULL in "id"
    // therefore gives 0 and does not fall through to "sys_id", so the order of the names matters.
    static const QStringList idColumns = {QStringLiteral("id"), QStringLiteral("sys_id"), QStringLiteral("rn_id")};
    static const QStringList bookingColumns = {QStringLiteral("RE_BOOKINGID"), QStringLiteral("bnr"),
                                               QStringLiteral("buchung_id"), QStringLiteral("booking_id")};
    static const QStringList keyColumns = {QStringLiteral("RE_NUMBER"), QStringLiteral("rnr"), QStringLiteral("inv_num"),
                                           QStringLiteral("rechnungsnummer"), QStringLiteral("nr")};
    static const QStringList issueColumns = {QStringLiteral("RE_DATUM"), QStringLiteral("datum"),
                                             QStringLiteral("issue_date"), QStringLiteral("date"),
                                             QStringLiteral("created_on")};
    static const QStringList dueColumns = {QStringLiteral("RE_THERMOFPAYMENT_DATE"), QStringLiteral("due_date")};
    static const QStringList totalColumns = {QStringLiteral("RE_GESAMT"), QStringLiteral("summe"),
                                             QStringLiteral("total"), QStringLiteral("amount")};
    static const QStringList stornoColumns = {QStringLiteral("RE_STORNO_DATE"), QStringLiteral("storno_date")};
    static const QStringList notesColumns = {QStringLiteral("RE_BEGINSTRING"), QStringLiteral("notes")};

    QMap<QString, InvoiceTemplate> templates; // ordered by key
    // The bound is tested before next(), so no invoice is fetched once a side table has been
    // refused.
    while (!bound.refused() && invoices.next()) {
        const QSqlRecord r = invoices.record();
        if (!bound.take(r))
            break;
        Invoice invoice;
        invoice.id = variantToInt(columnValue(r, idColumns), 0);
        invoice.booking_id = variantToInt(columnValue(r, bookingColumns), 0);
        highest = qMax(highest, invoice.id);

        // The printed number has three sources, tried in order: the finished text, then the format
        // filled with the counter, then the key. Counter 42 with a format is passed to
        // formatNumber; counter 0 or an empty format leads on to the key.
        invoice.invoice_number = text(r, "printed_invoice_number_with_format");
        if (invoice.invoice_number.isEmpty()) {
            const int counter = number(r, "printed_invoice_number");
            const QString format = text(r, "printed_invoice_number_format");
            if (counter > 0 && !format.isEmpty())
                invoice.invoice_number = formatNumber(format, counter);
        }
        // Kept apart from the printed number because the side tables refer to this key.
        invoice.zq_key = columnValue(r, keyColumns).toString();
        if (invoice.invoice_number.isEmpty())
            invoice.invoice_number = invoice.zq_key;

        invoice.issue_date = variantToDateTime(columnValue(r, issueColumns));
        invoice.due_date = variantToDateTime(columnValue(r, dueColumns));
        invoice.setTotalAmount(variantToDouble(columnValue(r, totalColumns), 0.0));
        invoice.storno_date = variantToDateTime(columnValue(r, stornoColumns));
        // Either mark is enough: status 1 or the flag.
        invoice.is_paid = number(r, "RE_STATUS") == 1 || flag(r, "paid_complete");
        // Must follow setTotalAmount, as it copies the total: a paid invoice over 250 starts with
        // 250 paid, an open one with 0.
        invoice.paid_amount = invoice.is_paid ? invoice.total_amount : 0;
        invoice.is_down_payment = flag(r, "invoicePartialPayment");
        invoice.notes = columnValue(r, notesColumns).toString();

        // The rows of a key go to the first invoice that has it, the rows
        // without one to none: handed to every invoice without a number,
        // they would grow with both counts.
        const QString attach = invoice.zq_key.isEmpty() ? invoice.invoice_number : invoice.zq_key;
        // take() removes the entry, so a second invoice with the same key gets empty lists and
        // 0.0. A key without rows gives the same.
        if (!attach.isEmpty()) {
            invoice.positions = positions.take(attach);
            invoice.payments = payments.take(attach);
            invoice.setCommissionAmount(commission.take(attach));
            invoice.setDunningFees(fees.take(attach));
        }
        // Called after positions, payments, commission and fees are attached, so that it works on
        // the filled invoice.
        InvoiceService::updateInvoicePaymentState(invoice);

        invoice.language = text(r, "correspondence_language");
        invoice.recipient_name = recipientName(r);
        invoice.recipient_address = recipientAddress(r);

        // One template per language, layout and design, for example "de_3_classic". This form of
        // arg fills all three places in one pass, so a "%2" inside a value stays as it is.
        const QString key = QStringLiteral("%1_%2_%3")
                                .arg(invoice.language, text(r, "letterLayoutID"), text(r, "design"));
        // The first invoice with a combination supplies the texts; differing texts on later
        // invoices are ignored.
        if (!templates.contains(key))
            templates.insert(key, readTemplate(r, invoice.language));
        batch.invoices.append(std::move(invoice));
    }
    // Clears the whole batch, including what it held before this call, and leaves only the
    // refusal, so that no partly read invoices are imported.
    if (!bound.finished(invoices)) {
        batch = LegacyDocumentBatch();
        batch.refusal = bound.refusal();
        return;
    }
    // Templates follow the order of their keys, not that of the invoices, so the same file gives
    // the same order each time.
    for (auto it = templates.begin(); it != templates.end(); ++it)
        batch.templates.append(std::move(it.value()));
    batch.highestId = highest;
}

// Reads into a fresh batch, so the highest id covers the invoice tables alone.
LegacyDocuments::Added LegacyDocumentImporter::importInvoicesFromZqdb(DataStore &store, const QSqlDatabase &db,
                                                                      QString *refusal)
{
    LegacyDocumentBatch batch;
    readInvoices(db, batch);
    return addRead(store, std::move(batch), refusal);
}

// The last step of the imports in this class: a refused batch never reaches the store and gives an
// empty result. The refusal text is written on success too, as empty text, so a caller's old
// message does not linger.
LegacyDocuments::Added LegacyDocumentImporter::addRead(DataStore &store, LegacyDocumentBatch &&batch,
                                                       QString *refusal)
{
    if (refusal)
        *refusal = batch.refusal;
    if (!batch.refusal.isEmpty())
        return {};
    return LegacyDocuments(store).add(std::move(batch));
}
