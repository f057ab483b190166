// Offers, invoices and confirmations with their lines and payments in the
// data file.

#include "persistence/jsonarray.h"
#include "persistence/jsonfields.h"
#include "persistence/jsonmembers.h"
#include "persistence/jsonpersistence.h"
#include "persistence/jsonrecordreaders.h"
#include "persistence/jsonvalue.h"

namespace {

// Writes documents in two parallel forms, as a QJsonObject and as text appended directly, and
// reads them back through RecordReaders. The field table supplies the plain members, and the
// nested lists are added by hand in both forms. A member added to or dropped from one form
// therefore needs the same change in the other. writeDocuments pairs the two forms for each list,
// and readDocuments uses the same root keys.
QJsonObject invoicePositionToJson(const InvoicePosition &l)
{
    // "amount" comes first in key order, so the table's members follow it.
    QJsonObject o;
    o.insert(QStringLiteral("amount"), l.amount);
    JsonFields::write(o, l);
    return o;
}

// The texts of the objects below, made without them.
void appendPositionText(QByteArray &out, const InvoicePosition &l, int depth)
{
    JsonFields::appendText(out, l, depth, [&l](JsonText::Object &o) { o.insert(QLatin1String("amount"), l.amount); });
}

// Serves documents whose positions the field table describes completely, here Offer and
// Confirmation. Invoices need their own function, since their positions also carry the amount.
template<typename Document>
void appendWithPositions(QByteArray &out, const Document &d, int depth)
{
    JsonFields::appendText(out, d, depth, [&d](JsonText::Object &o) {
        o.insertLater(QLatin1String("positions"),
                      [&d](QByteArray &text, int at) { JsonFields::appendArrayText(text, d.positions, at); });
    });
}

void appendInvoiceText(QByteArray &out, const Invoice &d, int depth)
{
    JsonFields::appendText(out, d, depth, [&d](JsonText::Object &o) {
        o.insertLater(QLatin1String("payments"),
                      [&d](QByteArray &text, int at) { JsonFields::appendArrayText(text, d.payments, at); });
        // The array is appended line by line through appendPositionText; appendArrayText, used for
        // the payments, would not go through the function that adds "amount".
        o.insertLater(QLatin1String("positions"), [&d](QByteArray &text, int at) {
            JsonText::appendArray(text, d.positions.size(), at, [&d](QByteArray &line, qsizetype i, int in) {
                appendPositionText(line, d.positions.at(i), in);
            });
        });
        // Invalid times are filtered out beforehand because appendArray is told the size up front.
        // Of three reminders with the second invalid, two are written and no gap remains.
        QList<QDateTime> history;
        for (const QDateTime &reminder : d.reminder_history) {
            if (reminder.isValid())
                history << reminder;
        }
        // Without a valid reminder the key is left out altogether, whereas payments and positions
        // are inserted even when empty.
        if (history.isEmpty())
            return;
        // The list is captured by value because it is local to this callback, and the inserted
        // function may run after it has returned. The document itself is captured by reference and
        // has to outlive the whole append.
        o.insertLater(QLatin1String("reminder_history"), [history](QByteArray &text, int at) {
            JsonText::appendArray(text, history.size(), at, [&history](QByteArray &line, qsizetype i, int) {
                JsonText::appendDateTime(line, history.at(i));
            });
        });
    });
}

} // namespace

QJsonObject JsonPersistence::offerToJson(const Offer &d)
{
    QJsonObject o = JsonFields::toJson(d);
    o.insert(QStringLiteral("positions"), recordsToJsonArray(d.positions, JsonFields::toJson<OfferPosition>));
    return o;
}

Offer JsonPersistence::offerFromJson(const QJsonObject &o)
{
    return RecordReaders::offer(o);
}

QJsonObject JsonPersistence::invoiceToJson(const Invoice &d)
{
    QJsonObject o = JsonFields::toJson(d);
    o.insert(QStringLiteral("payments"), recordsToJsonArray(d.payments, JsonFields::toJson<InvoicePayment>));
    // Positions go through invoicePositionToJson and not the plain table conversion, so that the
    // amount is included.
    o.insert(QStringLiteral("positions"), recordsToJsonArray(d.positions, invoicePositionToJson));
    QJsonArray history;
    for (const QDateTime &reminder : d.reminder_history) {
        if (reminder.isValid())
            history.append(dateTimeToJsonText(reminder));
    }
    // Same rule as in appendInvoiceText: no valid reminder, no key.
    if (!history.isEmpty())
        o.insert(QStringLiteral("reminder_history"), history);
    return o;
}

Invoice JsonPersistence::invoiceFromJson(const QJsonObject &o)
{
    return RecordReaders::invoice(o);
}

QJsonObject JsonPersistence::confirmationToJson(const Confirmation &d)
{
    QJsonObject o = JsonFields::toJson(d);
    o.insert(QStringLiteral("positions"),
             recordsToJsonArray(d.positions, JsonFields::toJson<ConfirmationPosition>));
    return o;
}

Confirmation JsonPersistence::confirmationFromJson(const QJsonObject &o)
{
    return RecordReaders::confirmation(o);
}

void JsonPersistence::writeDocuments(JsonMembers &root, const ModelData &c)
{
    // The object function and the text function of a list must describe the same document type and
    // produce the same members.
    root.insertRecords(QStringLiteral("offers"), c.offers, offerToJson, appendWithPositions<Offer>);
    root.insertRecords(QStringLiteral("invoices"), c.invoices, invoiceToJson, appendInvoiceText);
    root.insertRecords(QStringLiteral("confirmations"), c.confirmations, confirmationToJson,
                       appendWithPositions<Confirmation>);
}

void JsonPersistence::readDocuments(const QJsonObject &root, ModelData &c)
{
    // Each assignment replaces the whole list in c, so earlier content is not merged with what is
    // read.
    c.offers = recordsFromJsonArray<Offer>(root.value(QStringLiteral("offers")), offerFromJson);
    c.invoices = recordsFromJsonArray<Invoice>(root.value(QStringLiteral("invoices")), invoiceFromJson);
    c.confirmations =
        recordsFromJsonArray<Confirmation>(root.value(QStringLiteral("confirmations")), confirmationFromJson);
}
