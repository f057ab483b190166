/*
 * Builds the OpenAPI 3.0 description of the REST API as a tree of QJsonObjects and renders it as
 * indented JSON. build() walks the route table of ApiRoutes and turns each route into an entry of
 * "paths" through operation(), which adds security, request body, query parameters and answers;
 * schemas() supplies the named components those entries point to. Record members, filter keys and
 * text limits are read from their own tables, so a change there reaches the document without an
 * edit here. Routes and schemas meet only by name, as plain strings that nothing here checks. No
 * call leaves state behind, so each call builds the document anew.
 */
#include "api/openapidocument.h"

#include "api/apiroutes.h"
#include "api/recordfilters.h"
#include "api/reportjobrunner.h"
#include "api/requestinput.h"
#include "api/webhookeventsink.h"
#include "model/booking.h"
#include "model/guest.h"
#include "model/textlimits.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <limits>
#include <type_traits>

namespace OpenApiDocument {

namespace {

using ApiRoutes::Access;

// The name has to be a key of schemas(): "Booking" gives {"$ref": "#/components/schemas/Booking"},
// and a name without an entry there gives a reference that leads nowhere. OpenAPI 3.0 ignores
// keywords set beside a $ref, so a limit or format belongs in the schema it points to.
QJsonObject ref(const QString &name)
{
    return QJsonObject{{QStringLiteral("$ref"), QStringLiteral("#/components/schemas/") + name}};
}

// Returns a new object on each call, so a caller such as textInput() can insert further keywords
// without touching other schemas.
QJsonObject type(const char *name)
{
    return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(name)}};
}

// OpenAPI demands "items" for each array schema, which is why the element schema is not optional
// here.
QJsonObject arrayOf(const QJsonObject &items)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("items"), items}};
}

// An object with the given members; members not named are allowed.
QJsonObject objectOf(const QJsonObject &properties, const QStringList &required = {})
{
    QJsonObject o{{QStringLiteral("type"), QStringLiteral("object")}, {QStringLiteral("properties"), properties}};
    // The schema rules of OpenAPI 3.0 ask for at least one entry in "required", so the keyword is
    // left out when the list is empty.
    if (!required.isEmpty())
        o.insert(QStringLiteral("required"), QJsonArray::fromStringList(required));
    return o;
}

// Lets schemas() write its members as a literal list and hands them to objectOf(). A key given
// twice keeps its last schema, and QJsonObject sorts its keys, so the order of the list does not
// show in the document.
QJsonObject object(std::initializer_list<std::pair<const char *, QJsonObject>> members,
                   const QStringList &required = {})
{
    QJsonObject properties;
    for (const auto &member : members)
        properties.insert(QString::fromLatin1(member.first), member.second);
    return objectOf(properties, required);
}

// Money is shown in euros, so as a number.
template<typename T>
const char *schemaType()
{
    // The comparison is exact and happens at compile time. qint64 counts as "number" because
    // amounts held in whole units are shown as euros with decimals, while int stays "integer". A
    // type not named here, such as a date, becomes "string", so a record member of a new type
    // compiles and is described as text unless it gets its own branch.
    if constexpr (std::is_same_v<T, bool>)
        return "boolean";
    else if constexpr (std::is_same_v<T, int>)
        return "integer";
    else if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, double>)
        return "number";
    else
        return "string";
}

QString nameOf(std::string_view name)
{
    // A string_view need not end in a zero byte, so its length is passed along; the pointer alone
    // could read past the name.
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// A text member of a body as the server holds it (TextLimits).
QJsonObject textInput(const QString &key)
{
    QJsonObject schema = type("string");
    // The limit hangs on the JSON key alone, so the same key has the same maxLength in every body
    // that uses it.
    schema.insert(QStringLiteral("maxLength"), TextLimits::forKey(key));
    if (key == QLatin1String("email"))
        schema.insert(QStringLiteral("format"), QStringLiteral("email"));
    // The suffix test also takes in keys with a prefix before currency_code, but not the plain
    // "currency" of InvoiceRef, which has just its length limit. The pattern accepts "eur" and
    // "EUR" and refuses "EURO" or "E1R".
    if (key.endsWith(QLatin1String("currency_code")))
        schema.insert(QStringLiteral("pattern"), QStringLiteral("^[A-Za-z]{3}$"));
    return schema;
}

// The record's members that name() gives a name, each with its type; in
// a body (`input`) text members with their limits.
template<typename Record, typename Name>
QJsonObject members(Name name, bool input = false)
{
    QJsonObject properties;
    // The lambda is instantiated for each field of the record, with T as the type of that member.
    // A return inside it skips only the current field, not the rest of the record.
    Fields::forEach<Record>([&](const auto &field) {
        using T = typename std::decay_t<decltype(field)>::value_type;
        // An empty name is how the name() callback leaves a field out. The callers use this to
        // pick the REST, body or bulk view of the same record.
        const std::string_view given = name(field.names);
        if (given.empty())
            return;
        // Only QString members get a length limit. Other members that are shown as "string" go
        // through the general line below even in a body, so they carry no maxLength.
        if constexpr (std::is_same_v<T, QString>) {
            if (input) {
                properties.insert(nameOf(given), textInput(nameOf(given)));
                return;
            }
        }
        properties.insert(nameOf(given), type(schemaType<T>()));
    });
    return properties;
}

// The members of a body that makes or changes a record: a change is read
// for the same members as a new record.
template<typename Record>
QJsonObject inputMembers()
{
    // A position above 0 in restBody marks a member as part of the body; the others return an
    // empty name, which members() skips. The final true switches on the text limits.
    return members<Record>([](const FieldNames &names) {
        return names.restBody.at > 0 ? names.restBody.name : std::string_view();
    }, true);
}

// The members a new booking must give, in the body's reading order.
QStringList bookingRequired()
{
    QStringList required;
    // The callback answers with a name for required members and an empty one for the others, so
    // the order of restBody is kept and the empty entries are dropped in the loop.
    for (const std::string_view name : Fields::ordered<Booking>(&FieldNames::restBody, [](const auto &field) {
             return field.names.inputSchema == InputSchema::Required ? field.names.restBody.name
                                                                      : std::string_view();
         })) {
        if (!name.empty())
            required << nameOf(name);
    }
    return required;
}

QJsonObject bookingSchema()
{
    // The stored members come first and the extra ones are inserted after them. insert() replaces
    // an existing key, so if Booking had a field shown as "total_price", the type given here would
    // win.
    QJsonObject shown = members<Booking>([](const FieldNames &names) { return names.rest; });
    shown.insert(QStringLiteral("nights"), type("integer"));
    shown.insert(QStringLiteral("total_price"), type("number"));
    shown.insert(QStringLiteral("guest"), type("object"));
    shown.insert(QStringLiteral("room"), type("object"));
    shown.insert(QStringLiteral("_links"), ref(QStringLiteral("Links")));
    return objectOf(shown, {QStringLiteral("id")});
}

// The guest's schema shows its short form and the booking count.
QJsonObject guestSchema()
{
    // A guest field needs both a REST name and the restSchema mark to be listed. A field with a
    // name but without the mark is left out of the schema, which still allows it, since objectOf()
    // does not forbid unnamed members.
    QJsonObject shown = members<Guest>([](const FieldNames &names) {
        return names.restSchema ? names.rest : std::string_view();
    });
    shown.insert(QStringLiteral("full_name"), type("string"));
    shown.insert(QStringLiteral("display_name"), type("string"));
    shown.insert(QStringLiteral("_links"), ref(QStringLiteral("Links")));
    return objectOf(shown, {QStringLiteral("id")});
}

// With no properties listed and additional members allowed by default, this accepts any JSON
// object. It stands for payloads whose members are not spelled out.
QJsonObject freeObject()
{
    return type("object");
}

// Both bounds belong to the range. They are doubles so that one helper serves integers and
// amounts; the largest int, 2147483647, is held exactly by a double.
QJsonObject ranged(const char *kind, double minimum, double maximum)
{
    return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(kind)},
                       {QStringLiteral("minimum"), minimum},
                       {QStringLiteral("maximum"), maximum}};
}

// The comparison with an enum is exact, including upper and lower case. An empty list would
// describe a value that nothing can match, so callers must pass at least one name.
QJsonObject oneOfTexts(const QStringList &names)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                       {QStringLiteral("enum"), QJsonArray::fromStringList(names)}};
}

// A money amount in euros as the payment routes take it.
QJsonObject euros()
{
    // The upper bound is the constant from BodyInput, so the document follows when that constant
    // changes. Zero is allowed here, which the refund bodies need.
    return ranged("number", 0, BodyInput::MaxEuros);
}

QJsonObject positiveEuros()
{
    QJsonObject schema = euros();
    // In OpenAPI 3.0 this keyword is a boolean that sharpens "minimum": with minimum 0, an amount
    // of 0 is refused and 0.01 accepted. From 3.1 on it is a number instead, so this line depends
    // on the "openapi" version that build() states.
    schema.insert(QStringLiteral("exclusiveMinimum"), true);
    return schema;
}

// An entry of a bulk list: a booking's members for a creation or change
// (with its id), or for delete and cancel the id alone.
QJsonObject bulkItem()
{
    QJsonObject item = members<Booking>([](const FieldNames &names) { return names.bulk; }, true);
    // The id is added by hand and is not listed as required, because one item schema serves all
    // operations and a creation has no id yet.
    item.insert(QStringLiteral("id"), ranged("integer", 1, std::numeric_limits<int>::max()));
    // An entry is either a bare id or an object, never both, so exactly one branch of oneOf can
    // match. For a delete, [7, {"id": 8}] fits this schema: 7 meets the first branch and the
    // object the second.
    return QJsonObject{{QStringLiteral("oneOf"),
                        QJsonArray{ranged("integer", 1, std::numeric_limits<int>::max()), objectOf(item)}}};
}

QJsonObject schemas()
{
    // These small schemas are shared by many entries below. QJsonObject is copied on write, so
    // reusing them is cheap and no entry can change another.
    const QJsonObject integer = type("integer");
    const QJsonObject number = type("number");
    const QJsonObject text = type("string");
    const QJsonObject flag = type("boolean");
    const QJsonObject links{{QStringLiteral("type"), QStringLiteral("object")},
                            {QStringLiteral("additionalProperties"), text}};
    // Two page shapes exist side by side: BookingPage carries "meta" and "_links", while the guest
    // and invoice pages carry "pagination" with has_next and has_prev. Merging the two would
    // change what clients are told to read.
    const QJsonObject meta = object({{"page", integer}, {"page_size", integer}, {"total", integer},
                                     {"total_pages", integer}});
    const QJsonObject pagination = object({{"page", integer}, {"page_size", integer}, {"total", integer},
                                           {"total_pages", integer}, {"has_next", flag}, {"has_prev", flag}});
    // The keys are the names that ref(), route.body and route.answer use, so renaming one means
    // renaming it in the route table too. BookingInput and BookingChange list the same members and
    // differ only in "required": a change may leave out any member. A bulk request holds 1 to 100
    // items.
    return QJsonObject{
        {QStringLiteral("Error"),
         object({{"success", flag}, {"error", text}, {"code", integer}, {"timestamp", text}, {"request_id", text}},
                {QStringLiteral("success"), QStringLiteral("error"), QStringLiteral("code")})},
        {QStringLiteral("Links"), links},
        {QStringLiteral("Result"), freeObject()},
        {QStringLiteral("Health"), object({{"status", text}, {"version", text}, {"api_version", text},
                                           {"timestamp", text}, {"endpoints", arrayOf(text)}})},
        {QStringLiteral("Info"), object({{"version", text}, {"endpoints", arrayOf(text)},
                                         {"authentication", arrayOf(text)}, {"deprecation", freeObject()}})},
        {QStringLiteral("MetricsJson"), object({{"total_requests", integer}, {"total_errors", integer},
                                                {"avg_duration_ms", number}, {"uptime_seconds", integer}})},
        {QStringLiteral("Booking"), bookingSchema()},
        {QStringLiteral("BookingInput"), objectOf(inputMembers<Booking>(), bookingRequired())},
        {QStringLiteral("BookingChange"), objectOf(inputMembers<Booking>())},
        {QStringLiteral("BookingPage"),
         object({{"_links", ref(QStringLiteral("Links"))}, {"data", arrayOf(ref(QStringLiteral("Booking")))},
                 {"meta", meta}})},
        {QStringLiteral("BookingList"), arrayOf(ref(QStringLiteral("Booking")))},
        {QStringLiteral("BulkRequest"),
         object({{"operation", oneOfTexts({QStringLiteral("create"), QStringLiteral("update"), QStringLiteral("delete"),
                                           QStringLiteral("cancel")})},
                 {"items", QJsonObject{{QStringLiteral("type"), QStringLiteral("array")}, {QStringLiteral("items"), bulkItem()},
                                       {QStringLiteral("minItems"), 1}, {QStringLiteral("maxItems"), 100}}}},
                {QStringLiteral("operation"), QStringLiteral("items")})},
        {QStringLiteral("BulkResult"), object({{"operation", text}, {"success_count", integer},
                                               {"error_count", integer}})},
        {QStringLiteral("Guest"), guestSchema()},
        {QStringLiteral("GuestList"), arrayOf(ref(QStringLiteral("Guest")))},
        {QStringLiteral("GuestInput"), objectOf(inputMembers<Guest>())},
        {QStringLiteral("GuestPage"),
         object({{"data", arrayOf(ref(QStringLiteral("Guest")))}, {"pagination", pagination}})},
        {QStringLiteral("MergeRequest"), object({{"source_guest_id", ranged("integer", 1, std::numeric_limits<int>::max())}},
                                                {QStringLiteral("source_guest_id")})},
        {QStringLiteral("Room"), object({{"id", integer}, {"name", text}, {"_links", ref(QStringLiteral("Links"))}},
                                        {QStringLiteral("id")})},
        {QStringLiteral("RoomList"), arrayOf(ref(QStringLiteral("Room")))},
        {QStringLiteral("Invoice"),
         object({{"id", integer}, {"invoice_number", text}, {"booking_id", integer}, {"status", text},
                 {"issue_date", text}, {"due_date", text}, {"_links", ref(QStringLiteral("Links"))}},
                {QStringLiteral("id")})},
        {QStringLiteral("InvoicePage"),
         object({{"data", arrayOf(ref(QStringLiteral("Invoice")))}, {"pagination", pagination}})},
        {QStringLiteral("InvoicePdf"), object({{"invoice_id", integer}, {"invoice_number", text},
                                               {"content_type", text}, {"filename", text},
                                               {"size_bytes", integer}, {"pdf_base64", text}})},
        {QStringLiteral("PaymentRequest"), object({{"amount", positiveEuros()}, {"payment_date", textInput(QStringLiteral("payment_date"))},
                                                   {"payment_method_id", ranged("integer", 0, std::numeric_limits<int>::max())},
                                                   {"notes", textInput(QStringLiteral("notes"))}},
                                                  {QStringLiteral("amount")})},
        {QStringLiteral("ReminderRequest"),
         object({{"level", QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}, {QStringLiteral("minimum"), 1},
                                       {QStringLiteral("maximum"), 3}}},
                 {"message", textInput(QStringLiteral("message"))}})},
        {QStringLiteral("ReportRequest"), object({{"report_type", oneOfTexts(ReportJobRunner::reportTypes())},
                                                  {"format", textInput(QStringLiteral("format"))}},
                                                 {QStringLiteral("report_type")})},
        {QStringLiteral("Job"), object({{"job_id", text}, {"status", text}})},
        {QStringLiteral("Webhook"), object({{"id", integer}, {"url", text}, {"events", arrayOf(text)},
                                            {"active", flag}, {"description", text}})},
        {QStringLiteral("WebhookList"), arrayOf(ref(QStringLiteral("Webhook")))},
        {QStringLiteral("WebhookInput"), object({{"url", textInput(QStringLiteral("url"))},
                                                 {"events", arrayOf(QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                                                                {QStringLiteral("enum"), QJsonArray::fromStringList(WebhookEvents::subscribable())}})},
                                                 {"active", flag}, {"description", textInput(QStringLiteral("description"))}},
                                                {QStringLiteral("url")})},
        {QStringLiteral("SyncRequest"), object({{"last_sync_timestamp", textInput(QStringLiteral("last_sync_timestamp"))}})},
        {QStringLiteral("PushDevice"),
         object({{"token", textInput(QStringLiteral("token"))},
                 {"platform", QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                          {QStringLiteral("enum"), QJsonArray{"android", "ios", "web"}}}},
                 {"user_id", textInput(QStringLiteral("user_id"))}, {"app_version", textInput(QStringLiteral("app_version"))},
                 {"locale", textInput(QStringLiteral("locale"))}},
                {QStringLiteral("token"), QStringLiteral("platform")})},
        {QStringLiteral("PushToken"), object({{"token", textInput(QStringLiteral("token"))}}, {QStringLiteral("token")})},
        {QStringLiteral("PhotoUpload"), object({{"file", QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                                                     {QStringLiteral("format"), QStringLiteral("binary")}}}})},
        {QStringLiteral("InvoiceRef"), object({{"invoice_id", integer}, {"currency", textInput(QStringLiteral("currency"))},
                                               {"description", textInput(QStringLiteral("description"))}},
                                              {QStringLiteral("invoice_id")})},
        // An amount of 0 or none refunds the whole payment.
        {QStringLiteral("StripeRefund"), object({{"payment_intent_id", textInput(QStringLiteral("payment_intent_id"))},
                                                 {"amount", euros()}},
                                                {QStringLiteral("payment_intent_id")})},
        {QStringLiteral("PayPalCapture"), object({{"order_id", textInput(QStringLiteral("order_id"))}}, {QStringLiteral("order_id")})},
        {QStringLiteral("PayPalRefund"), object({{"capture_id", textInput(QStringLiteral("capture_id"))}, {"amount", euros()}},
                                                {QStringLiteral("capture_id")})},
        {QStringLiteral("ProviderEvent"), freeObject()},
    };
}

QJsonObject envelope(const QString &payload)
{
    // Only "success" is required, so an answer without "data" still fits. The payload sits one
    // level down: for a GuestPage, which has a "data" member of its own, the guests are found at
    // data.data and the counts at data.pagination.
    return object({{"success", type("boolean")}, {"data", ref(payload)}}, {QStringLiteral("success")});
}

// The media type is the key of the map, as in {"text/csv": {"schema": ...}}. That is why
// answerContent() can offer a second type by inserting another key.
QJsonObject content(const QString &mediaType, const QJsonObject &schema)
{
    return QJsonObject{{mediaType, QJsonObject{{QStringLiteral("schema"), schema}}}};
}

// This is initialised at program start. A call to build() from the static initialiser of another
// source file could run before that and find it still empty.
const QString jsonType = QStringLiteral("application/json");

// The answer's media types; JSON payloads come in the success envelope.
QJsonObject answerContent(const QString &name)
{
    // The names tested from here on are marks for a media type, not component names, and must not
    // reach ref(), since schemas() has no entry for them.
    if (name == QLatin1String("Csv"))
        return content(QStringLiteral("text/csv"), type("string"));
    if (name == QLatin1String("Html"))
        return content(QStringLiteral("text/html"), type("string"));
    if (name == QLatin1String("File"))
        return content(QStringLiteral("application/octet-stream"),
                       QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                   {QStringLiteral("format"), QStringLiteral("binary")}});
    // The document itself is sent bare, without the success envelope, so it must not fall through
    // to the last line.
    if (name == QLatin1String("OpenApi"))
        return content(jsonType, type("object"));
    // Metrics come in two forms under one status: plain text as it is, and JSON in the envelope
    // with MetricsJson as its payload.
    if (name == QLatin1String("Metrics")) {
        QJsonObject both = content(QStringLiteral("text/plain"), type("string"));
        both.insert(jsonType, QJsonObject{{QStringLiteral("schema"), envelope(QStringLiteral("MetricsJson"))}});
        return both;
    }
    // Any other name is taken as a component. A misspelled one raises no error here and shows up
    // only as a reference that cannot be resolved.
    return content(jsonType, envelope(name));
}

QJsonObject response(const char *text, const QJsonObject &body = {})
{
    QJsonObject r{{QStringLiteral("description"), QString::fromUtf8(text)}};
    // OpenAPI requires the description but not the content, so an answer without a body omits the
    // key instead of holding an empty map.
    if (!body.isEmpty())
        r.insert(QStringLiteral("content"), body);
    return r;
}

// `in` is "path", "query" or "header". OpenAPI insists on required being true for path parameters,
// as pathParameters() passes it.
QJsonObject parameter(const QString &name, const char *in, const QJsonObject &schema, bool required)
{
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("in"), QString::fromLatin1(in)},
                       {QStringLiteral("required"), required}, {QStringLiteral("schema"), schema}};
}

QJsonArray pathParameters(const QString &path)
{
    QJsonArray parameters;
    const QJsonObject positive{{QStringLiteral("type"), QStringLiteral("integer")}, {QStringLiteral("minimum"), 1}};
    // The braces are part of the search text, so "{id}" does not match inside "{bookingId}". Each
    // placeholder used in the route table needs a test here; without one the path would name a
    // parameter that the document never declares.
    if (path.contains(QLatin1String("{id}")))
        parameters.append(parameter(QStringLiteral("id"), "path", positive, true));
    if (path.contains(QLatin1String("{jobId}")))
        parameters.append(parameter(QStringLiteral("jobId"), "path", type("string"), true));
    if (path.contains(QLatin1String("{bookingId}")))
        parameters.append(parameter(QStringLiteral("bookingId"), "path", type("integer"), true));
    if (path.contains(QLatin1String("{code}")))
        parameters.append(parameter(QStringLiteral("code"), "path", type("string"), true));
    return parameters;
}

// Takes the same length limit as textInput() but adds neither the email format nor the currency
// pattern, so a query value is bound only by its length.
QJsonObject queryText(const QString &key)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                       {QStringLiteral("maxLength"), TextLimits::forKey(key)}};
}

// A filter of the bookings or guests by its key (BookingFilter, GuestFilter).
QJsonObject filterParameter(const char *key)
{
    const QString name = QString::fromLatin1(key);
    const QJsonObject id{{QStringLiteral("type"), QStringLiteral("integer")}, {QStringLiteral("minimum"), 0}};
    const QJsonObject date{{QStringLiteral("type"), QStringLiteral("string")}, {QStringLiteral("format"), QStringLiteral("date")}};
    // The key's spelling decides the type. "booking_id" ends in "_id" and becomes an integer from
    // 0, "from" and "to" become dates, and "status" becomes text with its length limit. A new
    // filter key is sorted by the same rule, so a number or date under another name needs its own
    // case.
    const QJsonObject schema = name.endsWith(QLatin1String("_id"))                          ? id
                               : name == QLatin1String("from") || name == QLatin1String("to") ? date
                                                                                             : queryText(name);
    return parameter(name, "query", schema, false);
}

template<typename Filter>
QJsonArray filterParameters()
{
    QJsonArray parameters;
    // Filter must offer a static `keys` that can be looped over as C strings; the parameters
    // appear in that order.
    for (const char *key : Filter::keys)
        parameters.append(filterParameter(key));
    return parameters;
}

QJsonArray pageParameters()
{
    // Both parameters are optional, and a page holds between 1 and 100 entries.
    return QJsonArray{
        parameter(QStringLiteral("page"), "query",
                  QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}, {QStringLiteral("minimum"), 1}}, false),
        parameter(QStringLiteral("page_size"), "query",
                  QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}, {QStringLiteral("minimum"), 1},
                              {QStringLiteral("maximum"), 100}},
                  false)};
}

// `first` is taken by value, so the appends change a copy and the caller's array stays as it was.
QJsonArray joined(QJsonArray first, const QJsonArray &second)
{
    for (const QJsonValue &value : second)
        first.append(value);
    return first;
}

// The query parameters each route reads.
QJsonArray queryParameters(ApiRoutes::Id id)
{
    using ApiRoutes::Id;
    const auto whole = [](const char *name, int minimum, int maximum, bool required) {
        return parameter(QString::fromLatin1(name), "query",
                         QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")},
                                     {QStringLiteral("minimum"), minimum}, {QStringLiteral("maximum"), maximum}},
                         required);
    };
    // This list is kept by hand. A route that reads the query but has no case here falls to the
    // default and is documented without query parameters.
    switch (id) {
    case Id::ListBookings:
        return joined(pageParameters(), filterParameters<BookingFilter>());
    // The booking exports take the filters of the list but no page parameters. The guest exports
    // below follow the same pattern with GuestFilter.
    case Id::ExportBookingsAsyncPost:
    case Id::ExportBookingsAsyncGet:
    case Id::ExportBookingsPost:
    case Id::ExportBookingsGet:
        return filterParameters<BookingFilter>();
    case Id::ListGuests:
        return joined(pageParameters(), filterParameters<GuestFilter>());
    case Id::ExportGuestsCsv:
    case Id::ExportGuestsAsyncPost:
    case Id::ExportGuestsAsyncGet:
    case Id::ExportGuestsPost:
    case Id::ExportGuestsGet:
        return filterParameters<GuestFilter>();
    case Id::ListInvoices:
        return joined(pageParameters(), QJsonArray{parameter(QStringLiteral("status"), "query", queryText(QStringLiteral("status")), false),
                                                   filterParameter("booking_id"), filterParameter("from"),
                                                   filterParameter("to")});
    case Id::DeleteBooking:
    case Id::DeleteGuest:
        return QJsonArray{parameter(QStringLiteral("force"), "query", type("boolean"), false)};
    case Id::MobileCalendar:
        return QJsonArray{whole("year", 1, 9999, true), whole("month", 1, 12, true)};
    // Built with whole() and not filterParameter(), because here the id must be given and start at
    // 1; the filter form would be optional and allow 0.
    case Id::GuestPhotoUpload:
        return QJsonArray{whole("guest_id", 1, std::numeric_limits<int>::max(), true)};
    case Id::MobilePage:
        return QJsonArray{parameter(QStringLiteral("ticket"), "query", queryText(QStringLiteral("ticket")), false)};
    default:
        return QJsonArray();
    }
}

QJsonArray security(Access access)
{
    const QString scope = ApiRoutes::scopeOf(access);
    switch (access) {
    // An empty array states that the operation asks for no credentials. For provider calls, the
    // headers that carry the signature are described as parameters in operation().
    case Access::Public:
    case Access::ProviderSignature:
        return QJsonArray();
    // Entries of the outer array are alternatives, so either the key or a bearer token is enough.
    // Putting both schemes into one object would demand both at once. The inner arrays list scopes
    // and stay empty for these two schemes.
    case Access::Authenticated:
        return QJsonArray{QJsonObject{{QStringLiteral("apiKey"), QJsonArray()}},
                          QJsonObject{{QStringLiteral("bearerAuth"), QJsonArray()}}};
    // Every other access level lands here, including one added later. It needs a scope name from
    // scopeOf(), because that name is written into the oauth2 entry.
    default:
        // The key holds every scope; a token must hold this one.
        return QJsonArray{QJsonObject{{QStringLiteral("apiKey"), QJsonArray()}},
                          QJsonObject{{QStringLiteral("oauth2"), QJsonArray{scope}}}};
    }
}

QJsonObject operation(const ApiRoutes::Route &route)
{
    QJsonObject op;
    op.insert(QStringLiteral("summary"), QString::fromUtf8(route.summary));
    op.insert(QStringLiteral("tags"), QJsonArray{QString::fromUtf8(route.tag)});
    op.insert(QStringLiteral("security"), security(route.access));
    // The "x-" prefix marks an extension in OpenAPI, so tools that do not know the key can ignore
    // it.
    op.insert(QStringLiteral("x-access"), ApiRoutes::accessName(route.access));
    // A null body means that the route takes none; otherwise it names a component. PhotoUpload is
    // the one sent as a multipart form, and the others are JSON.
    if (route.body) {
        const QString body = QString::fromUtf8(route.body);
        const QJsonObject media = body == QLatin1String("PhotoUpload")
                                      ? content(QStringLiteral("multipart/form-data"), ref(body))
                                      : content(jsonType, ref(body));
        op.insert(QStringLiteral("requestBody"),
                  QJsonObject{{QStringLiteral("required"), true}, {QStringLiteral("content"), media}});
    }
    // Path parameters are not added here. build() puts them on the path item, where they count for
    // each method of that path.
    if (const QJsonArray query = queryParameters(route.id); !query.isEmpty())
        op.insert(QStringLiteral("parameters"), query);
    // insert() replaces the whole "parameters" list. This works as long as the two webhook routes
    // have no case in queryParameters(); if one gets query parameters, the headers must be
    // appended to them instead.
    if (route.id == ApiRoutes::Id::StripeWebhook)
        op.insert(QStringLiteral("parameters"),
                  QJsonArray{parameter(QStringLiteral("Stripe-Signature"), "header", type("string"), true)});
    if (route.id == ApiRoutes::Id::PayPalWebhook) {
        QJsonArray headers;
        for (const char *name : {"PayPal-Transmission-Id", "PayPal-Transmission-Time", "PayPal-Transmission-Sig",
                                 "PayPal-Cert-Url", "PayPal-Auth-Algo"})
            headers.append(parameter(QString::fromLatin1(name), "header", type("string"), true));
        op.insert(QStringLiteral("parameters"), headers);
    }

    const QJsonObject error = content(jsonType, ref(QStringLiteral("Error")));
    // Keys of "responses" are strings, so a success status of 201 becomes "201". These error
    // answers are listed for each route alike, all with the Error schema and without the success
    // envelope; 401 and 403 depend on the access level and follow below.
    QJsonObject responses{
        {QString::number(route.success), response("OK", answerContent(QString::fromUtf8(route.answer)))},
        {QStringLiteral("400"), response("Bad request", error)},
        {QStringLiteral("404"), response("Not found", error)},
        {QStringLiteral("429"), response("Too many requests", error)},
        {QStringLiteral("500"), response("Server error", error)},
        {QStringLiteral("503"), response("Not available", error)}};
    if (route.access != Access::ProviderSignature && route.access != Access::Public)
        responses.insert(QStringLiteral("401"), response("Unauthorized", error));
    // 403 is listed where the access level names a scope, since there a caller can be known and
    // still lack the permission.
    if (!ApiRoutes::scopeOf(route.access).isEmpty())
        responses.insert(QStringLiteral("403"), response("Forbidden", error));
    op.insert(QStringLiteral("responses"), responses);
    return op;
}

} // namespace

QJsonObject build(const QString &address, quint16 port, quint16 oauthPort)
{
    QJsonObject info{
        {QStringLiteral("title"), QStringLiteral("Quelmont REST API")},
        {QStringLiteral("version"), QStringLiteral("2.0.0")},
        {QStringLiteral("description"),
         QStringLiteral("REST API für Quelmont Booking-System (OAuth2, HATEOAS, JSON)")},
        {QStringLiteral("contact"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Quelmont")}}}};
    const QString root = QStringLiteral("http://%1:%2").arg(address).arg(port);
    const QJsonObject server{
        {QStringLiteral("url"), root + QStringLiteral("/api/v2")},
        {QStringLiteral("description"), QStringLiteral("Lokale Instanz")}};
    const QJsonArray rootServers{QJsonObject{{QStringLiteral("url"), root},
                                             {QStringLiteral("description"), QStringLiteral("Lokale Instanz")}}};

    // security() writes the names from ApiRoutes::scopeOf() into the operations, and OpenAPI
    // expects each of them to be declared in the flow. A new scope therefore needs an entry here
    // as well.
    QJsonObject scopes{{QStringLiteral("read"), QStringLiteral("Read access to bookings, guests, invoices")},
                       {QStringLiteral("write"), QStringLiteral("Write access to bookings, guests, invoices")},
                       {QStringLiteral("admin"), QStringLiteral("Administrative operations")}};
    // The authorization server has the same address but its own port, so its endpoints are given
    // as full URLs and do not depend on the "servers" entry.
    const QString oauthRoot = QStringLiteral("http://%1:%2").arg(address).arg(oauthPort);
    const QJsonObject flows{
        {QStringLiteral("authorizationCode"),
         QJsonObject{{QStringLiteral("authorizationUrl"), oauthRoot + QStringLiteral("/oauth/authorize")},
                     {QStringLiteral("tokenUrl"), oauthRoot + QStringLiteral("/oauth/token")},
                     {QStringLiteral("scopes"), scopes}}}};
    // The keys apiKey, bearerAuth and oauth2 are the names security() refers to; rename them in
    // both places or the operations point to undefined schemes.
    const QJsonObject schemes{
        {QStringLiteral("apiKey"), QJsonObject{{QStringLiteral("type"), QStringLiteral("apiKey")},
                                               {QStringLiteral("in"), QStringLiteral("header")},
                                               {QStringLiteral("name"), QStringLiteral("X-API-Key")}}},
        {QStringLiteral("bearerAuth"), QJsonObject{{QStringLiteral("type"), QStringLiteral("http")},
                                                   {QStringLiteral("scheme"), QStringLiteral("bearer")},
                                                   {QStringLiteral("bearerFormat"), QStringLiteral("JWT")}}},
        {QStringLiteral("oauth2"), QJsonObject{{QStringLiteral("type"), QStringLiteral("oauth2")},
                                               {QStringLiteral("flows"), flows}}}};

    // Version 2 paths are written below the server's "/api/v2"; the others
    // carry their full path and name the server's root.
    QJsonObject paths;
    for (const ApiRoutes::Route &route : ApiRoutes::all()) {
        const bool v2 = route.base == ApiRoutes::Base::V2;
        const QString path = v2 ? QString::fromUtf8(route.path) : ApiRoutes::fullPath(route);
        // Several routes can share a path and differ only in method. The item built so far is
        // fetched first, so that adding POST keeps the GET already there; for a new path, value()
        // yields an empty object.
        QJsonObject item = paths.value(path).toObject();
        const QJsonArray parameters = pathParameters(path);
        if (!parameters.isEmpty())
            item.insert(QStringLiteral("parameters"), parameters);
        // A "servers" list on a path item replaces the one at the top of the document for that
        // path. Without it, tools would put "/api/v2" before a path that is already complete.
        if (!v2)
            item.insert(QStringLiteral("servers"), rootServers);
        // OpenAPI wants method names in lower case, so "GET" becomes "get". Two routes with the
        // same path and method would leave only the later one.
        item.insert(QString::fromLatin1(route.method).toLower(), operation(route));
        // value() returned a copy, so the changed item has to be written back or the new operation
        // would be lost.
        paths.insert(path, item);
    }
    return QJsonObject{
        {QStringLiteral("openapi"), QStringLiteral("3.0.0")},
        {QStringLiteral("info"), info},
        {QStringLiteral("servers"), QJsonArray{server}},
        {QStringLiteral("paths"), paths},
        {QStringLiteral("components"),
         QJsonObject{{QStringLiteral("securitySchemes"), schemes}, {QStringLiteral("schemas"), schemas()}}}};
}

// Builds the whole document on each call and keeps nothing, so a changed address or port takes
// effect at once. toJson() returns UTF-8, which carries the umlaut in the description unchanged.
QByteArray render(const QString &address, quint16 port, quint16 oauthPort)
{
    return QJsonDocument(build(address, port, oauthPort)).toJson(QJsonDocument::Indented);
}

} // namespace OpenApiDocument
