// Offers, invoices and confirmations with their lines and payments in the
// data file.

#include "persistence/jsonarray.h"
#include "persistence/jsonpersistence.h"
#include "persistence/jsonvalue.h"

#include <cmath>

namespace {

QString currencyOrEuro(const QJsonObject &object)
{
    const QString code = readJsonText(object, QStringLiteral("currency_code"));
    return code.isEmpty() ? QStringLiteral("EUR") : code;
}

// Offer and confirmation lines share one shape; only the document number's
// key differs.
template<typename Line>
QJsonObject documentLineToJson(const Line &l, const QString &numberKey, const QString &number)
{
    QJsonObject o;
    o.insert(QStringLiteral("amount"), moneyToJsonNumber(l.amount_hundredths));
    o.insert(QStringLiteral("booking_type"), l.booking_type);
    insertDateIfValid(o, QStringLiteral("date_from"), l.date_from);
    insertDateIfValid(o, QStringLiteral("date_to"), l.date_to);
    o.insert(QStringLiteral("id"), l.id);
    o.insert(QStringLiteral("inclusive"), l.inclusive);
    o.insert(QStringLiteral("label"), l.label);
    o.insert(numberKey, number);
    o.insert(QStringLiteral("people_count"), l.people_count);
    o.insert(QStringLiteral("pos_number"), l.pos_number);
    o.insert(QStringLiteral("position_id"), l.position_id);
    o.insert(QStringLiteral("print_line_bold"), l.print_line_bold);
    o.insert(QStringLiteral("room_name"), l.room_name);
    o.insert(QStringLiteral("total_amount"), moneyToJsonNumber(l.total_amount));
    o.insert(QStringLiteral("unit_price"), moneyToJsonNumber(l.unit_price));
    o.insert(QStringLiteral("vat_rate"), l.vat_rate);
    return o;
}

template<typename Line>
Line documentLineFromJson(const QJsonObject &o)
{
    Line l;
    l.id = readJsonInt(o, QStringLiteral("id"));
    l.label = readJsonText(o, QStringLiteral("label"));
    l.setAmount(readJsonDouble(o, QStringLiteral("amount")));
    l.setUnitPrice(readJsonEuros(o, QStringLiteral("unit_price")));
    l.vat_rate = readJsonDouble(o, QStringLiteral("vat_rate"));
    l.setTotalAmount(readJsonEuros(o, QStringLiteral("total_amount")));
    l.position_id = readJsonInt(o, QStringLiteral("position_id"));
    l.pos_number = readJsonInt(o, QStringLiteral("pos_number"));
    l.booking_type = readJsonInt(o, QStringLiteral("booking_type"));
    l.people_count = readJsonInt(o, QStringLiteral("people_count"));
    l.date_from = readJsonDate(o, QStringLiteral("date_from"));
    l.date_to = readJsonDate(o, QStringLiteral("date_to"));
    l.print_line_bold = readJsonBool(o, QStringLiteral("print_line_bold"), false);
    l.inclusive = readJsonBool(o, QStringLiteral("inclusive"), false);
    l.room_name = readJsonText(o, QStringLiteral("room_name"));
    return l;
}

QJsonObject offerPositionToJson(const OfferPosition &l)
{
    return documentLineToJson(l, QStringLiteral("offer_number"), l.offer_number);
}

OfferPosition offerPositionFromJson(const QJsonObject &o)
{
    OfferPosition l = documentLineFromJson<OfferPosition>(o);
    l.offer_number = readJsonText(o, QStringLiteral("offer_number"));
    return l;
}

QJsonObject confirmationPositionToJson(const ConfirmationPosition &l)
{
    return documentLineToJson(l, QStringLiteral("confirmation_number"), l.confirmation_number);
}

ConfirmationPosition confirmationPositionFromJson(const QJsonObject &o)
{
    ConfirmationPosition l = documentLineFromJson<ConfirmationPosition>(o);
    l.confirmation_number = readJsonText(o, QStringLiteral("confirmation_number"));
    return l;
}

QJsonObject invoicePositionToJson(const InvoicePosition &l)
{
    QJsonObject o;
    o.insert(QStringLiteral("amount"), l.amount);
    insertDateIfValid(o, QStringLiteral("date_from"), l.date_from);
    insertDateIfValid(o, QStringLiteral("date_to"), l.date_to);
    o.insert(QStringLiteral("label"), l.label);
    o.insert(QStringLiteral("people_count"), l.people_count);
    o.insert(QStringLiteral("total_amount"), moneyToJsonNumber(l.total_amount));
    o.insert(QStringLiteral("unit_price"), moneyToJsonNumber(l.unit_price));
    o.insert(QStringLiteral("vat_rate"), l.vat_rate);
    return o;
}

InvoicePosition invoicePositionFromJson(const QJsonObject &o)
{
    InvoicePosition l;
    l.label = readJsonText(o, QStringLiteral("label"));
    // Read as a number and cut toward zero; a line without it has quantity 0.
    const double quantity = std::trunc(readJsonDouble(o, QStringLiteral("amount")));
    l.amount = quantity >= -2147483648.0 && quantity <= 2147483647.0 ? static_cast<int>(quantity) : 0;
    l.setUnitPrice(readJsonEuros(o, QStringLiteral("unit_price")));
    l.vat_rate = readJsonDouble(o, QStringLiteral("vat_rate"));
    l.setTotalAmount(readJsonEuros(o, QStringLiteral("total_amount")));
    l.people_count = readJsonInt(o, QStringLiteral("people_count"));
    l.date_from = readJsonDate(o, QStringLiteral("date_from"));
    l.date_to = readJsonDate(o, QStringLiteral("date_to"));
    return l;
}

QJsonObject invoicePaymentToJson(const InvoicePayment &p)
{
    QJsonObject o;
    o.insert(QStringLiteral("amount"), moneyToJsonNumber(p.amount_cents));
    o.insert(QStringLiteral("id"), p.id);
    o.insert(QStringLiteral("invoice_number"), p.invoice_number);
    o.insert(QStringLiteral("notes"), p.notes);
    o.insert(QStringLiteral("payment_date"), dateTimeToJsonText(p.payment_date));
    o.insert(QStringLiteral("payment_method_id"), p.payment_method_id);
    return o;
}

InvoicePayment invoicePaymentFromJson(const QJsonObject &o)
{
    InvoicePayment p;
    p.id = readJsonInt(o, QStringLiteral("id"));
    p.invoice_number = readJsonText(o, QStringLiteral("invoice_number"));
    p.payment_date = readJsonDateTime(o, QStringLiteral("payment_date"));
    p.setAmount(readJsonEuros(o, QStringLiteral("amount")));
    p.payment_method_id = readJsonInt(o, QStringLiteral("payment_method_id"));
    p.notes = readJsonText(o, QStringLiteral("notes"));
    return p;
}

} // namespace

QJsonObject JsonPersistence::offerToJson(const Offer &d)
{
    QJsonObject o;
    o.insert(QStringLiteral("accepted_date"), dateTimeToJsonText(d.accepted_date));
    o.insert(QStringLiteral("booking_id"), d.booking_id);
    o.insert(QStringLiteral("correspondence_language"), d.correspondence_language);
    o.insert(QStringLiteral("created_at"), dateTimeToJsonText(d.created_at));
    o.insert(QStringLiteral("currency_code"), d.currency_code);
    o.insert(QStringLiteral("id"), d.id);
    o.insert(QStringLiteral("is_accepted"), d.is_accepted);
    o.insert(QStringLiteral("issue_date"), dateTimeToJsonText(d.issue_date));
    o.insert(QStringLiteral("letter_layout_id"), d.letter_layout_id);
    o.insert(QStringLiteral("notes"), d.notes);
    o.insert(QStringLiteral("offer_number"), d.offer_number);
    o.insert(QStringLiteral("positions"), recordsToJsonArray(d.positions, offerPositionToJson));
    o.insert(QStringLiteral("recipient_address"), d.recipient_address);
    o.insert(QStringLiteral("recipient_name"), d.recipient_name);
    o.insert(QStringLiteral("status"), d.status);
    o.insert(QStringLiteral("total_amount"), moneyToJsonNumber(d.total_amount));
    o.insert(QStringLiteral("valid_until"), dateTimeToJsonText(d.valid_until));
    return o;
}

Offer JsonPersistence::offerFromJson(const QJsonObject &o)
{
    Offer d;
    d.id = readJsonInt(o, QStringLiteral("id"));
    d.booking_id = readJsonInt(o, QStringLiteral("booking_id"));
    d.offer_number = readJsonText(o, QStringLiteral("offer_number"));
    d.issue_date = readJsonDateTime(o, QStringLiteral("issue_date"));
    d.valid_until = readJsonDateTime(o, QStringLiteral("valid_until"));
    d.setTotalAmount(readJsonEuros(o, QStringLiteral("total_amount")));
    d.currency_code = currencyOrEuro(o);
    d.notes = readJsonText(o, QStringLiteral("notes"));
    d.is_accepted = readJsonBool(o, QStringLiteral("is_accepted"), false);
    d.accepted_date = readJsonDateTime(o, QStringLiteral("accepted_date"));
    d.created_at = readJsonDateTime(o, QStringLiteral("created_at"));
    d.status = readJsonInt(o, QStringLiteral("status"));
    d.correspondence_language = readJsonText(o, QStringLiteral("correspondence_language"));
    d.letter_layout_id = readJsonText(o, QStringLiteral("letter_layout_id"));
    d.recipient_name = readJsonText(o, QStringLiteral("recipient_name"));
    d.recipient_address = readJsonText(o, QStringLiteral("recipient_address"));
    d.positions = recordsFromJsonArray<OfferPosition>(o.value(QStringLiteral("positions")), offerPositionFromJson);
    return d;
}

QJsonObject JsonPersistence::invoiceToJson(const Invoice &d)
{
    QJsonObject o;
    o.insert(QStringLiteral("booking_id"), d.booking_id);
    o.insert(QStringLiteral("commission_amount"), moneyToJsonNumber(d.commission_amount));
    o.insert(QStringLiteral("created_at"), dateTimeToJsonText(d.created_at));
    o.insert(QStringLiteral("currency_code"), d.currency_code);
    o.insert(QStringLiteral("due_date"), dateTimeToJsonText(d.due_date));
    o.insert(QStringLiteral("dunning_fees"), moneyToJsonNumber(d.dunning_fees));
    o.insert(QStringLiteral("dunning_level"), d.dunning_level);
    o.insert(QStringLiteral("id"), d.id);
    o.insert(QStringLiteral("invoice_number"), d.invoice_number);
    o.insert(QStringLiteral("is_down_payment"), d.is_down_payment);
    o.insert(QStringLiteral("is_paid"), d.is_paid);
    o.insert(QStringLiteral("issue_date"), dateTimeToJsonText(d.issue_date));
    o.insert(QStringLiteral("language"), d.language);
    insertDateTimeIfValid(o, QStringLiteral("last_reminder_date"), d.last_reminder_date);
    o.insert(QStringLiteral("notes"), d.notes);
    insertDateTimeIfValid(o, QStringLiteral("paid_date"), d.paid_date);
    o.insert(QStringLiteral("paid_amount"), moneyToJsonNumber(d.paid_amount));
    o.insert(QStringLiteral("payment_method_id"), d.payment_method_id);
    o.insert(QStringLiteral("payments"), recordsToJsonArray(d.payments, invoicePaymentToJson));
    o.insert(QStringLiteral("positions"), recordsToJsonArray(d.positions, invoicePositionToJson));
    o.insert(QStringLiteral("recipient_address"), d.recipient_address);
    o.insert(QStringLiteral("recipient_name"), d.recipient_name);
    QJsonArray history;
    for (const QDateTime &reminder : d.reminder_history) {
        if (reminder.isValid())
            history.append(dateTimeToJsonText(reminder));
    }
    if (!history.isEmpty())
        o.insert(QStringLiteral("reminder_history"), history);
    insertDateTimeIfValid(o, QStringLiteral("storno_date"), d.storno_date);
    o.insert(QStringLiteral("template_id"), d.template_id);
    o.insert(QStringLiteral("total_amount"), moneyToJsonNumber(d.total_amount));
    if (!d.zq_key.isEmpty())
        o.insert(QStringLiteral("zq_key"), d.zq_key);
    return o;
}

Invoice JsonPersistence::invoiceFromJson(const QJsonObject &o)
{
    Invoice d;
    d.id = readJsonInt(o, QStringLiteral("id"));
    d.booking_id = readJsonInt(o, QStringLiteral("booking_id"));
    d.invoice_number = readJsonText(o, QStringLiteral("invoice_number"));
    d.issue_date = readJsonDateTime(o, QStringLiteral("issue_date"));
    d.due_date = readJsonDateTime(o, QStringLiteral("due_date"));
    d.setTotalAmount(readJsonEuros(o, QStringLiteral("total_amount")));
    d.setPaidAmount(readJsonEuros(o, QStringLiteral("paid_amount")));
    d.currency_code = currencyOrEuro(o);
    d.is_paid = readJsonBool(o, QStringLiteral("is_paid"), false);
    d.paid_date = readJsonDateTime(o, QStringLiteral("paid_date"));
    d.is_down_payment = readJsonBool(o, QStringLiteral("is_down_payment"), false);
    d.storno_date = readJsonDateTime(o, QStringLiteral("storno_date"));
    d.zq_key = readJsonText(o, QStringLiteral("zq_key"));
    d.notes = readJsonText(o, QStringLiteral("notes"));
    d.created_at = readJsonDateTime(o, QStringLiteral("created_at"));
    d.template_id = readJsonInt(o, QStringLiteral("template_id"));
    d.payment_method_id = readJsonInt(o, QStringLiteral("payment_method_id"));
    d.setCommissionAmount(readJsonEuros(o, QStringLiteral("commission_amount")));
    d.setDunningFees(readJsonEuros(o, QStringLiteral("dunning_fees")));
    d.dunning_level = readJsonInt(o, QStringLiteral("dunning_level"));
    d.last_reminder_date = readJsonDateTime(o, QStringLiteral("last_reminder_date"));
    // ISO only, and every element kept, valid or not.
    for (const QJsonValue &reminder : o.value(QStringLiteral("reminder_history")).toArray())
        d.reminder_history.append(QDateTime::fromString(reminder.toString(), Qt::ISODate));
    d.language = readJsonText(o, QStringLiteral("language"));
    if (d.language.isEmpty())
        d.language = readJsonText(o, QStringLiteral("correspondence_language"));
    d.recipient_name = readJsonText(o, QStringLiteral("recipient_name"));
    d.recipient_address = readJsonText(o, QStringLiteral("recipient_address"));
    d.payments = recordsFromJsonArray<InvoicePayment>(o.value(QStringLiteral("payments")), invoicePaymentFromJson);
    d.positions = recordsFromJsonArray<InvoicePosition>(o.value(QStringLiteral("positions")), invoicePositionFromJson);
    return d;
}

QJsonObject JsonPersistence::confirmationToJson(const Confirmation &d)
{
    QJsonObject o;
    o.insert(QStringLiteral("booking_id"), d.booking_id);
    o.insert(QStringLiteral("confirmation_number"), d.confirmation_number);
    o.insert(QStringLiteral("correspondence_language"), d.correspondence_language);
    o.insert(QStringLiteral("created_at"), dateTimeToJsonText(d.created_at));
    o.insert(QStringLiteral("currency_code"), d.currency_code);
    o.insert(QStringLiteral("id"), d.id);
    o.insert(QStringLiteral("issue_date"), dateTimeToJsonText(d.issue_date));
    // Kept like an offer's, so a confirmation prints with its chosen layout
    // after a restart.
    o.insert(QStringLiteral("letter_layout_id"), d.letter_layout_id);
    o.insert(QStringLiteral("notes"), d.notes);
    o.insert(QStringLiteral("positions"), recordsToJsonArray(d.positions, confirmationPositionToJson));
    o.insert(QStringLiteral("recipient_address"), d.recipient_address);
    o.insert(QStringLiteral("recipient_name"), d.recipient_name);
    o.insert(QStringLiteral("status"), d.status);
    o.insert(QStringLiteral("total_amount"), moneyToJsonNumber(d.total_amount));
    return o;
}

Confirmation JsonPersistence::confirmationFromJson(const QJsonObject &o)
{
    Confirmation d;
    d.id = readJsonInt(o, QStringLiteral("id"));
    d.booking_id = readJsonInt(o, QStringLiteral("booking_id"));
    d.confirmation_number = readJsonText(o, QStringLiteral("confirmation_number"));
    d.issue_date = readJsonDateTime(o, QStringLiteral("issue_date"));
    d.notes = readJsonText(o, QStringLiteral("notes"));
    d.created_at = readJsonDateTime(o, QStringLiteral("created_at"));
    d.status = readJsonInt(o, QStringLiteral("status"));
    d.setTotalAmount(readJsonEuros(o, QStringLiteral("total_amount")));
    d.currency_code = currencyOrEuro(o);
    d.correspondence_language = readJsonText(o, QStringLiteral("correspondence_language"));
    d.letter_layout_id = readJsonText(o, QStringLiteral("letter_layout_id"));
    d.recipient_name = readJsonText(o, QStringLiteral("recipient_name"));
    d.recipient_address = readJsonText(o, QStringLiteral("recipient_address"));
    d.positions = recordsFromJsonArray<ConfirmationPosition>(o.value(QStringLiteral("positions")),
                                                             confirmationPositionFromJson);
    return d;
}

void JsonPersistence::writeDocuments(QJsonObject &root, const ModelData &c)
{
    root.insert(QStringLiteral("offers"), recordsToJsonArray(c.offers, offerToJson));
    root.insert(QStringLiteral("invoices"), recordsToJsonArray(c.invoices, invoiceToJson));
    root.insert(QStringLiteral("confirmations"), recordsToJsonArray(c.confirmations, confirmationToJson));
}

void JsonPersistence::readDocuments(const QJsonObject &root, ModelData &c)
{
    c.offers = recordsFromJsonArray<Offer>(root.value(QStringLiteral("offers")), offerFromJson);
    c.invoices = recordsFromJsonArray<Invoice>(root.value(QStringLiteral("invoices")), invoiceFromJson);
    c.confirmations =
        recordsFromJsonArray<Confirmation>(root.value(QStringLiteral("confirmations")), confirmationFromJson);
}
