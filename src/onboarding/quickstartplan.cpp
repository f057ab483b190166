/*
 * Turns the wizard's plan into records of the data store. apply() is the entry point and works in
 * order of dependency: rooms need the ids of the property and the room types, and the booking
 * needs a room and a guest. The cell readers turn edited table texts into values and fall back to
 * 0 instead of failing. Records are added step by step with no rollback, so an early return leaves
 * out the booking but keeps what was added before it.
 */
#include "onboarding/quickstartplan.h"

#include "foundation/iban.h"
#include "foundation/numbertext.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"

#include <QStringList>

namespace QuickStartRules {

namespace {

// The wizard asks no country for the house; each of its time zones but UTC
// names one. The code is what the sender's country holds (the Swiss QR-bill
// reads it as such).
QString houseCountry(const QuickStartPlan &plan)
{
    if (plan.timezone == QLatin1String("Europe/Berlin"))
        return QStringLiteral("DE");
    if (plan.timezone == QLatin1String("Europe/Vienna"))
        return QStringLiteral("AT");
    if (plan.timezone == QLatin1String("Europe/Zurich"))
        return QStringLiteral("CH");
    return QString();
}

bool houseInGermany(const QuickStartPlan &plan)
{
    return houseCountry(plan) == QLatin1String("DE");
}

bool newGuestNamed(const QuickStartPlan &plan)
{
    // A first or a last name is enough; a company name alone does not make a guest. wantsBooking()
    // and addGuest() share this test so that they agree.
    return !plan.lastName.trimmed().isEmpty() || !plan.firstName.trimmed().isEmpty();
}

int addGuest(DataStore &store, const QuickStartPlan &plan)
{
    // The chosen id is passed on as it is, and no guest record is made or changed.
    if (plan.guestMode == QLatin1String("existing"))
        return plan.existingGuestId;
    if (plan.guestMode != QLatin1String("new") || !newGuestNamed(plan))
        return 0;
    Guest guest;
    guest.id = store.nextId();
    guest.first_name = plan.firstName.trimmed();
    guest.last_name = plan.lastName.trimmed();
    guest.email = plan.email.trimmed();
    guest.phone = plan.phone.trimmed();
    guest.city = plan.guestCity.trimmed();
    guest.country = plan.country.trimmed();
    guest.is_company = plan.isCompany;
    guest.company_name = plan.companyName.trimmed();
    store.guestService().addGuest(guest);
    return guest.id;
}
// The house as the sender of invoices and letters; what the user already
// entered in the settings stays.
void fillSender(DataStore &store, const QuickStartPlan &plan)
{
    const QVariantMap current = store.settings(ModelData::SenderSettings);
    QVariantMap values;
    // Offers a value for one setting. It is taken when the plan's text is not blank and the stored
    // one is, with spaces counting as blank on both sides: a stored " " is replaced, a stored
    // street stays.
    const auto offer = [&](const char *key, const QString &text) {
        const QString value = text.trimmed();
        if (!value.isEmpty() && current.value(QLatin1String(key)).toString().trimmed().isEmpty())
            values.insert(QLatin1String(key), value);
    };
    offer("company", plan.propertyName);
    offer("street", plan.street);
    offer("zip", plan.zip);
    offer("city", plan.city);
    offer("country", houseCountry(plan));
    offer("tax_number", plan.taxNumber);
    offer("tax_id", plan.vatId);
    if (!values.isEmpty())
        store.setSettings(ModelData::SenderSettings, values);
}

// The account is what the invoices print; bank details entered in the
// settings before stay as they are.
void fillBankDetails(DataStore &store, const QuickStartPlan &plan)
{
    const QString text = bankDetailsText(plan);
    const QVariantMap current = store.settings(ModelData::InvoiceSettings);
    // The bank details are one text, so they are filled as a whole or not at all; a BIC is not
    // added to details that already exist.
    if (text.isEmpty() || !current.value(QStringLiteral("bank_details")).toString().trimmed().isEmpty())
        return;
    store.setSettings(ModelData::InvoiceSettings,
                      {{QStringLiteral("bank_details"), text}, {QStringLiteral("show_bank_details"), true}});
}
} // namespace

QString bankDetailsText(const QuickStartPlan &plan)
{
    // Compacted first, so an IBAN field holding nothing but spaces counts as empty.
    if (Iban::compact(plan.iban).isEmpty())
        return QString();
    QStringList lines;
    if (const QString bank = plan.bankName.trimmed(); !bank.isEmpty())
        lines << QStringLiteral("Bank: ") + bank;
    lines << QStringLiteral("IBAN: ") + Iban::grouped(plan.iban);
    if (const QString bic = Iban::compact(plan.bic); !bic.isEmpty())
        lines << QStringLiteral("BIC: ") + bic;
    // With a bank, an IBAN and no BIC this gives two lines, "Bank: …" and "IBAN: …", without a
    // line break at the end.
    return lines.join(QLatin1Char('\n'));
}

QString capacityCell(int capacity)
{
    return QString::number(capacity);
}

int capacityFromCell(const QString &cell)
{
    bool ok = false;
    const int value = cell.toInt(&ok, 10);
    // The whole cell must be a decimal integer: "4" gives 4, while "4 Personen", "2.5" and an
    // empty cell give 0.
    return ok ? value : 0;
}

double priceFromCell(const QString &cell)
{
    return NumberText::parse(cell).value_or(0.0);
}

QString floorFromCell(const QString &cell)
{
    return cell == QLatin1String("-") ? QString() : cell;
}

bool stayDatesValid(const QDate &arrival, const QDate &departure)
{
    // Arrival on 3 May needs a departure on 4 May or later; the same day is refused, so a valid
    // stay has at least one night.
    return arrival.isValid() && departure.isValid() && departure > arrival;
}

bool wantsBooking(const QuickStartPlan &plan)
{
    if (plan.guestMode == QLatin1String("existing"))
        return plan.existingGuestId > 0;
    return plan.guestMode == QLatin1String("new") && newGuestNamed(plan);
}

QuickStartResult apply(DataStore &store, const QuickStartPlan &plan)
{
    QuickStartResult result;

    Property property;
    property.id = store.nextId();
    property.name = plan.propertyName.trimmed();
    property.street = plan.street.trimmed();
    property.zip = plan.zip.trimmed();
    property.city = plan.city.trimmed();
    property.timezone = plan.timezone;
    // The id returned by the store is kept, because the rooms below refer to it.
    result.propertyId = store.reference().addProperty(property);
    // Existing VAT rates mean that the user or an earlier run has set them up, so neither the list
    // nor the default is touched then.
    if (houseInGermany(plan) && store.reference().vatRates().isEmpty()) {
        // Stays follow the default rate: here the reduced lodging rate.
        store.reference().ensureDefaultVatRates();
        for (const VatRate &rate : store.reference().vatRates()) {
            // The exact comparison works because 7.0 has an exact binary form. If no rate matches,
            // the default stays as ensureDefaultVatRates() left it.
            if (rate.rate == 7.0)
                store.reference().setDefaultVatRate(rate.id);
        }
    }
    fillSender(store, plan);
    fillBankDetails(store, plan);

    for (const QuickStartPlan::RoomTypeRow &row : plan.roomTypes) {
        RoomType roomType;
        roomType.id = store.nextId();
        roomType.name = row.name;
        roomType.base_capacity = capacityFromCell(row.baseCapacity);
        roomType.max_capacity = capacityFromCell(row.maxCapacity);
        roomType.setBasePrice(priceFromCell(row.price));
        // Appended once per row, in row order, so an index into the list equals the row in the
        // wizard's table.
        result.roomTypeIds << store.reference().addRoomType(roomType);
    }

    for (const QuickStartPlan::RoomRow &row : plan.rooms) {
        Room room;
        room.id = store.nextId();
        room.name = row.name;
        room.property_id = result.propertyId;
        room.floor = floorFromCell(row.floor);
        room.is_active = true;
        // Only the room types made here count; of equal names the first.
        for (int typeId : std::as_const(result.roomTypeIds)) {
            const RoomType *type = store.reference().roomTypeById(typeId);
            // The name must match exactly, including case and spaces. With two types called
            // "Doppelzimmer" the loop stops at the first; with no match the room keeps the default
            // room_type_id.
            if (type && type->name == row.roomType) {
                room.room_type_id = typeId;
                break;
            }
        }
        result.roomIds << store.reference().addRoom(room);
    }

    const int guestId = addGuest(store, plan);
    // Reported just for a guest made here; an existing guest is used for the booking but leaves
    // result.guestId at 0.
    if (plan.guestMode == QLatin1String("new"))
        result.guestId = guestId;
    // A new guest is already stored at this point and stays, even when invalid dates prevent the
    // booking.
    if (guestId <= 0 || !stayDatesValid(plan.arrival, plan.departure))
        return result;

    Booking booking;
    booking.id = store.nextId();
    // The row becomes an id through the list built above. A row of -1, or one past the end, leaves
    // the booking's default room_id.
    if (plan.bookingRoomRow >= 0 && plan.bookingRoomRow < result.roomIds.size())
        booking.room_id = result.roomIds.at(plan.bookingRoomRow);
    booking.guest_id = guestId;
    // Check-in is at 15:00 and check-out at 11:00. A stay ending on 5 May and another starting
    // that day in the same room therefore do not overlap, which matters for the blocking test
    // below.
    booking.start_date = QDateTime(plan.arrival, QTime(15, 0));
    booking.end_date = QDateTime(plan.departure, QTime(11, 0));
    booking.status = BookingStatus::Confirmed;
    booking.adults = plan.adults;
    booking.children = plan.children;
    // The nightly price is taken from the room's type. If the room or its type cannot be found,
    // the booking's default price stays.
    if (const Room *room = store.reference().roomById(booking.room_id)) {
        if (const RoomType *type = store.reference().roomTypeById(room->room_type_id))
            booking.setPricePerNight(type->basePrice());
    }
    booking.created_at = QDateTime::currentDateTime();
    booking.updated_at = booking.created_at;
    // The plan may name a room that is taken already: no booking then.
    if (store.bookingService().blockingBookingId(booking.room_id, booking.start_date, booking.end_date))
        return result;
    // Stored after the blocking test; in the early returns above, bookingId stays 0 and tells the
    // caller that no booking was made.
    result.bookingId = store.bookingService().addBooking(booking);
    return result;
}

} // namespace QuickStartRules
