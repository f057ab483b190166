#pragma once

#include "persistence/jsonarray.h"
#include "persistence/jsonfields.h"
#include "persistence/jsonvalue.h"

#include "foundation/isodatetime.h"
#include "model/modeldata.h"

#include <QCoreApplication>
#include <QLatin1String>

#include <cmath>

// The readers of the records that fill most of a large data file, written
// once for any object type: a QJsonObject, or the fast reader's view of a
// parsed object. An object type gives value(QLatin1String) as a QJsonValue;
// a list of records inside a record is read through readRecordList, which
// each object type provides (found by argument-dependent lookup).

template<typename T, typename Reader>
QList<T> readRecordList(const QJsonObject &o, QLatin1String key, Reader read)
{
    return recordsFromJsonArray<T>(o.value(key), read);
}

namespace RecordReaders {

inline QString tr(const char *text)
{
    return QCoreApplication::translate("JsonPersistence", text);
}

template<typename Object>
Guest guest(const Object &o)
{
    return JsonFields::fromObject<Guest>(o);
}

template<typename Object>
Booking booking(const Object &o)
{
    Booking b = JsonFields::fromObject<Booking>(o);
    if (b.price_unit.isEmpty())
        b.price_unit = tr("pro Nacht");
    return b;
}

template<typename Object>
Payment payment(const Object &o)
{
    return JsonFields::fromObject<Payment>(o);
}

template<typename Object>
Service service(const Object &o, bool withBookingId)
{
    Service s = JsonFields::fromObject<Service>(o);
    if (withBookingId)
        s.booking_id = readJsonInt(o.value(QLatin1String("booking_id")), 0);
    if (s.category.isEmpty())
        s.category = tr("extra");
    return s;
}

template<typename Object>
Correspondence correspondence(const Object &o)
{
    return JsonFields::fromObject<Correspondence>(o);
}

template<typename Object>
BookingGuest bookingGuest(const Object &o)
{
    return JsonFields::fromObject<BookingGuest>(o);
}

template<typename Object>
InvoicePosition invoicePosition(const Object &o)
{
    InvoicePosition l = JsonFields::fromObject<InvoicePosition>(o);
    // Read as a number and cut toward zero; a line without it has quantity 0.
    const double quantity = std::trunc(readJsonDouble(o.value(QLatin1String("amount")), 0.0));
    l.amount = quantity >= -2147483648.0 && quantity <= 2147483647.0 ? static_cast<int>(quantity) : 0;
    return l;
}

template<typename Object>
Invoice invoice(const Object &o)
{
    Invoice d = JsonFields::fromObject<Invoice>(o);
    // ISO only, and every element kept, valid or not.
    for (const QJsonValue &reminder : o.value(QLatin1String("reminder_history")).toArray())
        d.reminder_history.append(IsoDateTime::dateTime(reminder.toString()));
    if (d.language.isEmpty())
        d.language = readJsonText(o.value(QLatin1String("correspondence_language")));
    d.payments = readRecordList<InvoicePayment>(o, QLatin1String("payments"), [](const auto &element) {
        return JsonFields::fromObject<InvoicePayment>(element);
    });
    d.positions = readRecordList<InvoicePosition>(o, QLatin1String("positions"), [](const auto &element) {
        return invoicePosition(element);
    });
    return d;
}

// An offer or a confirmation: the table's members and the list of lines.
template<typename Letter, typename Line, typename Object>
Letter letterWithLines(const Object &o)
{
    Letter d = JsonFields::fromObject<Letter>(o);
    d.positions = readRecordList<Line>(o, QLatin1String("positions"), [](const auto &element) {
        return JsonFields::fromObject<Line>(element);
    });
    return d;
}

template<typename Object>
Offer offer(const Object &o)
{
    return letterWithLines<Offer, OfferPosition>(o);
}

template<typename Object>
Confirmation confirmation(const Object &o)
{
    return letterWithLines<Confirmation, ConfirmationPosition>(o);
}

} // namespace RecordReaders
