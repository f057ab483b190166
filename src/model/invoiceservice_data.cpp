#include "model/invoiceservice.h"

#include "model/bookingrepository.h"
#include "foundation/money.h"
#include "model/datastore_lookup.h"
#include "model/referencedata.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QReadLocker>

#include <algorithm>

// What is still to be invoiced for a booking (or its whole group), and the
// city tax of a booking.

namespace {

// Items of less than a cent's worth are not offered.
constexpr double kMinItemEuros = 0.01;

QString cityTaxLabel()
{
    return QCoreApplication::translate("DataStore", "Kurtaxe / City Tax");
}

// The invoice lines that bill city tax: the line the invoice dialog makes
// from the city-tax item, or one written by hand.
bool isCityTaxLine(const InvoicePosition &position)
{
    const QString label = position.label.trimmed();
    return label.compare(cityTaxLabel(), Qt::CaseInsensitive) == 0
           || label.startsWith(QLatin1String("Kurtaxe"), Qt::CaseInsensitive)
           || label.contains(QLatin1String("City Tax"), Qt::CaseInsensitive);
}

double cityTaxBilledOn(const Invoice &invoice)
{
    double sum = 0.0;
    for (const InvoicePosition &position : invoice.positions) {
        if (isCityTaxLine(position))
            sum += position.totalAmount();
    }
    return sum;
}

// Amounts that become invoice lines or sums to pay are whole cents.
double toCents(double euros)
{
    return Money::toEuros(Money::fromEuros(euros));
}

} // namespace

// ---- City tax --------------------------------------------------------------

bool InvoiceService::isCityTaxEnabledNoLock() const
{
    return d().group(ModelData::TaxSettings).value(QStringLiteral("city_tax_enabled"), false).toBool();
}

bool InvoiceService::isCityTaxEnabled() const
{
    QReadLocker locker(lock());
    return isCityTaxEnabledNoLock();
}

const CityTaxConfig *InvoiceService::cityTaxConfigForBookingNoLock(const Booking &booking) const
{
    const Room *room = DataStoreLookup::find(d().rooms, &Room::id, booking.room_id);
    const Property *property =
        room ? DataStoreLookup::find(d().properties, &Property::id, room->property_id) : nullptr;
    if (!property || property->city.isEmpty())
        return nullptr;
    const auto it = d().city_tax_configs.constFind(property->city);
    if (it == d().city_tax_configs.cend() || it->amount <= 0.0)
        return nullptr;
    return &*it;
}

double InvoiceService::withCityTaxVatNoLock(const CityTaxConfig &config, double tax) const
{
    if (config.vat_applicable && config.vat_rate_id > 0) {
        if (const VatRate *rate = DataStoreLookup::find(d().vat_rates, &VatRate::id, config.vat_rate_id))
            tax *= rate->rate / 100.0 + 1.0;
    }
    return tax;
}

double InvoiceService::cityTaxForBookingNoLock(int bookingId) const
{
    // Asked before the cache, so that switching city tax off or on needs no
    // clearing of it.
    if (!isCityTaxEnabledNoLock())
        return 0.0;
    {
        QMutexLocker cacheLocker(&m_store.m_cityTaxCacheMutex);
        const auto it = m_store.m_cityTaxCache.constFind(bookingId);
        if (it != m_store.m_cityTaxCache.cend())
            return *it;
    }

    const Booking *booking = bookingRepo().bookingById(bookingId);
    if (!booking)
        return 0.0;
    const CityTaxConfig *config = cityTaxConfigForBookingNoLock(*booking);
    if (!config || booking->nights() < 0)
        return 0.0;

    // A percentage is taken of the stay itself, not of the booking's own
    // city tax; reversed dates or a negative price never make it negative.
    const double persons = std::max(0.0, double(booking->adults) + booking->children);
    const int nights = std::max(0, booking->nights());
    double tax = 0.0;
    if (config->amount_type == QLatin1String("percentage"))
        tax = config->amount / 100.0 * Money::toEuros(booking->stayPriceCents());
    else
        tax = persons * (config->amount * nights);
    tax = toCents(std::max(0.0, withCityTaxVatNoLock(*config, tax)));

    QMutexLocker cacheLocker(&m_store.m_cityTaxCacheMutex);
    m_store.m_cityTaxCache.insert(bookingId, tax);
    return tax;
}

double InvoiceService::cityTaxForBooking(int bookingId) const
{
    QReadLocker locker(lock());
    return cityTaxForBookingNoLock(bookingId);
}

double InvoiceService::cityTaxForBookingOnDate(int bookingId, const QDate &date) const
{
    QReadLocker locker(lock());
    const Booking *booking = bookingRepo().bookingById(bookingId);
    if (!booking || !isCityTaxEnabledNoLock() || !date.isValid()
        || date < booking->start_date.date() || date >= booking->end_date.date())
        return 0.0;
    const CityTaxConfig *config = cityTaxConfigForBookingNoLock(*booking);
    if (!config)
        return 0.0;

    double tax = 0.0;
    if (config->amount_type == QLatin1String("percentage")) {
        // One night's share of the percentage on the stay's price; the
        // percentage itself is no amount of money.
        const int nights = std::max(1, booking->nights());
        tax = config->amount / 100.0 * Money::toEuros(booking->stayPriceCents()) / nights;
    } else {
        tax = std::max(0.0, double(booking->adults) + booking->children) * config->amount;
    }
    return toCents(std::max(0.0, withCityTaxVatNoLock(*config, tax)));
}

// ---- Totals ----------------------------------------------------------------

qint64 InvoiceService::cityTaxBilledCents(const Invoice &invoice)
{
    qint64 cents = 0;
    for (const InvoicePosition &position : invoice.positions) {
        if (isCityTaxLine(position))
            cents = Money::addCents(cents, position.total_amount);
    }
    return cents;
}

double InvoiceService::extrasTotalForBooking(int bookingId) const
{
    QReadLocker locker(lock());
    double sum = 0.0;
    d().services.forEachOfBooking(bookingId, [&sum](const Service &service) {
        if (service.category != QLatin1String("accommodation") && service.category != QLatin1String("tax"))
            sum += service.totalPrice();
    });
    return sum;
}

double InvoiceService::invoicedTotalForBooking(int bookingId) const
{
    QReadLocker locker(lock());
    double sum = 0.0;
    for (const Invoice &invoice : invoicesForBookingNoLock(bookingId)) {
        // A cancelled invoice bills nothing.
        if (!invoice.is_down_payment && !invoice.storno_date.isValid())
            sum += invoice.totalAmount();
    }
    return sum;
}

// ---- Invoice data ----------------------------------------------------------

QHash<QString, QVariant> InvoiceService::invoiceDataForBooking(int bookingId) const
{
    QReadLocker locker(lock());

    QVariantList accommodation;
    QVariantList services;
    QVariantList downPayments;
    QHash<QString, QVariant> result;
    const auto finish = [&]() {
        result.insert(QStringLiteral("accommodation"), accommodation);
        result.insert(QStringLiteral("services"), services);
        result.insert(QStringLiteral("down_payments"), downPayments);
        return result;
    };

    const Booking *booking = bookingRepo().bookingById(bookingId);
    if (!booking)
        return finish();

    const QList<Booking> members = booking->group_id < 1
                                       ? QList<Booking>{*booking}
                                       : bookingRepo().bookingsInGroup(booking->group_id);

    // The invoices of the booking, or of its whole group, each once. What
    // the regular ones bill (city tax aside) is set against the stays in
    // list order, so an invoice made for the whole group settles every
    // booking it covers and none is billed twice. A down payment bills
    // nothing of the stay: the final invoice bills everything and takes
    // the down payment back in deduction lines. Cancelled invoices bill
    // nothing.
    QList<Invoice> invoices = invoicesForBookingNoLock(bookingId);
    invoices.removeIf([](const Invoice &invoice) { return invoice.storno_date.isValid(); });
    const auto later = [](const Invoice &a, const Invoice &b) {
        return a.issue_date != b.issue_date ? a.issue_date > b.issue_date : a.id > b.id;
    };
    bool anyDeduction = false;
    for (const Invoice &invoice : invoices) {
        for (const InvoicePosition &position : invoice.positions)
            anyDeduction = anyDeduction || (!invoice.is_down_payment && position.total_amount < 0);
    }
    double invoicedPool = 0.0;
    double cityTaxInvoiced = 0.0;
    for (const Invoice &invoice : invoices) {
        const double cityTax = cityTaxBilledOn(invoice);
        cityTaxInvoiced += cityTax;
        if (invoice.is_down_payment) {
            // A final invoice of older files, made after the down payment
            // without taking it back, billed only what it left open.
            const bool billedAway = !anyDeduction && std::any_of(invoices.cbegin(), invoices.cend(),
                                                                 [&](const Invoice &other) {
                                                                     return !other.is_down_payment && later(other, invoice);
                                                                 });
            if (billedAway)
                invoicedPool += invoice.totalAmount() - cityTax;
            continue;
        }
        double deducted = 0.0;
        for (const InvoicePosition &position : invoice.positions) {
            if (position.total_amount < 0 && !isCityTaxLine(position))
                deducted -= position.totalAmount();
        }
        invoicedPool += invoice.totalAmount() - cityTax + deducted;
    }

    const QString unknown = QStringLiteral("Unbekannt");
    QHash<int, QPair<QString, QString>> roomAndGuest; // booking id -> texts
    bool anyOpen = false;

    for (const Booking &b : members) {
        const Room *room = DataStoreLookup::find(d().rooms, &Room::id, b.room_id);
        const Guest *guest = DataStoreLookup::find(d().guests, &Guest::id, b.guest_id);
        const QString roomText = room ? room->name : unknown;
        const QString guestText =
            guest ? QStringLiteral("%1, %2").arg(guest->last_name, guest->first_name) : unknown;
        roomAndGuest.insert(b.id, {roomText, guestText});

        const double discount = guest ? guest->discount : 0.0;
        const double factor = discount > 0.0 ? 1.0 - discount / 100.0 : 1.0;

        QList<const Service *> ownServices;
        d().services.forEachOfBooking(b.id, [&ownServices](const Service &service) {
            ownServices.append(&service);
        });

        const double stay = b.totalPrice() * factor;
        double due = stay;
        for (const Service *service : ownServices)
            due += service->totalPrice() * factor;

        const double taken = std::min(invoicedPool, std::max(due, 0.0));
        invoicedPool -= taken;
        if (due > 0.0 && due - taken <= kMinItemEuros)
            continue; // fully invoiced, down payments included
        anyOpen = true;

        double remaining = due - taken;
        const auto item = [&](const QString &description, double amount, double original,
                              double vatRate) {
            QHash<QString, QVariant> entry;
            entry.insert(QStringLiteral("room"), roomText);
            entry.insert(QStringLiteral("guest"), guestText);
            entry.insert(QStringLiteral("description"), description);
            entry.insert(QStringLiteral("amount"), toCents(amount));
            entry.insert(QStringLiteral("originalAmount"), toCents(original));
            entry.insert(QStringLiteral("bookingId"), b.id);
            entry.insert(QStringLiteral("vat_rate"), vatRate);
            return QVariant(entry);
        };

        const double stayRate = m_store.reference().vatRateForBookingNoLock(b);
        const double stayAmount = std::min(stay, remaining);
        if (stayAmount > kMinItemEuros) {
            // One item per price of the stay's nights (a stay over a change
            // of season has two), each with its nights and dates, so the
            // invoice line reads nights times the price of a night.
            const QList<Booking::StayPart> parts = b.stayParts(Money::fromEuros(stayAmount));
            const QList<Booking::StayPart> originals = b.stayParts(b.totalPriceCents());
            for (qsizetype i = 0; i < parts.size(); ++i) {
                const Booking::StayPart &part = parts.at(i);
                QVariant stayItem =
                    item(QCoreApplication::translate("DataStore", "Unterkunft %n Nächte", nullptr, part.nights),
                         Money::toEuros(part.cents), Money::toEuros(originals.value(i).cents), stayRate);
                QHash<QString, QVariant> stayEntry = stayItem.toHash();
                stayEntry.insert(QStringLiteral("quantity"), part.nights);
                stayEntry.insert(QStringLiteral("date_from"), part.from);
                stayEntry.insert(QStringLiteral("date_to"), part.to);
                stayEntry.insert(QStringLiteral("people"), b.adults + b.children);
                accommodation.append(QVariant(stayEntry));
            }
            remaining -= stayAmount;
        }
        for (const Service *service : ownServices) {
            const double amount = std::min(service->totalPrice() * factor, remaining);
            if (amount <= kMinItemEuros)
                continue;
            QHash<QString, QVariant> entry =
                item(service->description, amount, service->totalPrice(), service->vatRateFor(stayRate)).toHash();
            // Billed whole, the item keeps its units: the line reads units
            // times the unit price, as the stay's reads nights.
            if (amount >= service->totalPrice() * factor - kMinItemEuros)
                entry.insert(QStringLiteral("quantity"), service->billedUnits());
            services.append(QVariant(entry));
            remaining -= amount;
        }
    }

    // Open down payments belong to the group as a whole and are listed once.
    if (anyOpen) {
        for (const Invoice &invoice : invoices) {
            if (!invoice.is_down_payment)
                continue;
            const InvoiceAccount account = accountNoLock(invoice);
            if (account.isSettled())
                continue;
            const int owner = roomAndGuest.contains(invoice.booking_id) ? invoice.booking_id
                                                                         : bookingId;
            const QPair<QString, QString> texts =
                roomAndGuest.value(owner, {unknown, unknown});
            QHash<QString, QVariant> entry;
            entry.insert(QStringLiteral("room"), texts.first);
            entry.insert(QStringLiteral("guest"), texts.second);
            entry.insert(QStringLiteral("description"),
                         QStringLiteral("Anzahlung %1").arg(invoice.invoice_number));
            entry.insert(QStringLiteral("amount"), account.openAmount());
            entry.insert(QStringLiteral("bookingId"), owner);
            downPayments.append(entry);
        }
    }

    // City tax of every stay, fully invoiced ones included, less what
    // earlier invoices already billed of it.
    if (isCityTaxEnabledNoLock()) {
        double cityTax = 0.0;
        for (const Booking &b : members)
            cityTax += cityTaxForBookingNoLock(b.id);
        const double open = toCents(cityTax - cityTaxInvoiced);
        if (Money::fromEuros(open) > 0) {
            result.insert(QStringLiteral("city_tax"), open);
            QHash<QString, QVariant> entry;
            entry.insert(QStringLiteral("description"), cityTaxLabel());
            entry.insert(QStringLiteral("amount"), open);
            entry.insert(QStringLiteral("vat_rate"), 0.0);
            services.append(entry);
        }
    }

    return finish();
}
