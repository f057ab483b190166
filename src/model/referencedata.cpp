// VAT rates, city-tax configurations, agents and payment methods.
#include "model/referencedata.h"
#include "model/bookingrepository.h"
#include "model/recordwrites.h"

#include <QReadLocker>
#include <QWriteLocker>

#include <algorithm>

using namespace RecordListOps;

// ---------------------------------------------------------------- VAT rates

int ReferenceData::saveVatRate(VatRate &rate)
{
    // City tax may carry this rate.
    return saveTo(ModelChange::VatRate, &ModelData::vat_rates, rate,
                      [this](VatRate &) { m_store.resetCaches(); });
}

// The hook drops the caches, since cached city tax may still carry the old percentage. It leaves
// the default flags of other rates alone; setDefaultVatRate is the call that moves the default.
bool ReferenceData::updateVatRate(const VatRate &rate)
{
    return updateIn(ModelChange::VatRate, &ModelData::vat_rates, rate,
                        [this](VatRate &) { m_store.resetCaches(); });
}

bool ReferenceData::deleteVatRate(int id)
{
    // The first lambda decides whether the rate may go: a locked one, such as a built-in rate, is
    // refused. The second drops cached city tax that may carry the removed rate.
    return removeFrom(
        ModelChange::VatRate, &ModelData::vat_rates, id,
        [](const VatRate &rate) { return !rate.is_locked; },
        [this](const VatRate &) { m_store.resetCaches(); });
}

VatRate *ReferenceData::vatRateById(int id)
{
    return find(d().vat_rates, &VatRate::id, id);
}

const VatRate *ReferenceData::vatRateById(int id) const
{
    return find(d().vat_rates, &VatRate::id, id);
}

QList<VatRate> ReferenceData::vatRates() const
{
    QReadLocker locker(lock());
    return d().vat_rates;
}

void ReferenceData::setDefaultVatRate(int id)
{
    ChangeNotice notice(m_store, ModelChange::VatRate, ModelChange::Changed);
    if (notice.refused())
        return;
    // Declared after the notice, so on return the lock is released before the notice is destroyed.
    // Keep this order.
    QWriteLocker locker(lock());
    makeOnlyDefault(d().vat_rates, id);
    notice.commit();
}

const VatRate *ReferenceData::defaultVatRate() const
{
    // List order decides when more than one rate is marked, which saveVatRate does not prevent.
    for (const VatRate &rate : d().vat_rates) {
        if (rate.is_default)
            return &rate;
    }
    return nullptr;
}

double ReferenceData::vatRateForBooking(const Booking &booking) const
{
    QReadLocker locker(lock());
    return vatRateForBookingNoLock(booking);
}

// Takes no lock, for callers that already hold it. With a default of 7, a booking at 19 gives 19
// and a booking at 0 gives 7; with no default marked, the second gives 0.
double ReferenceData::vatRateForBookingNoLock(const Booking &booking) const
{
    // A booking's own 0 means "the house default", not 0 %.
    if (booking.vat_rate > 0)
        return booking.vat_rate;
    if (const VatRate *rate = defaultVatRate())
        return rate->rate;
    return 0.0;
}

double ReferenceData::standardVatRate() const
{
    QReadLocker locker(lock());
    // Rates of 19, 7 and 0 give 19. A table holding nothing but 0 % ends at 0, which is not above
    // 0, so it falls back to 19 just as an empty one does.
    double highest = -1.0;
    for (const VatRate &rate : d().vat_rates)
        highest = std::max(highest, rate.rate);
    return highest > 0.0 ? highest : 19.0;
}

double ReferenceData::defaultServiceVatRate(const QString &category, const Booking &booking) const
{
    // Both branches call methods that take the read lock themselves, so none is taken here.
    if (category == QLatin1String("accommodation"))
        return vatRateForBooking(booking);
    return standardVatRate();
}

// ---------------------------------------------------- city-tax configurations

void ReferenceData::saveCityTaxConfig(const CityTaxConfig &config)
{
    ChangeNotice notice(m_store, ModelChange::CityTax, ModelChange::Changed);
    if (notice.refused())
        return;
    QWriteLocker locker(lock());
    // The city name is the key: saving a known name replaces its rule, while saving under a
    // changed name adds a second entry and leaves the old one until removeCityTaxConfig is called.
    d().city_tax_configs.insert(config.city_name, config);
    m_store.resetCaches(); // cached city tax followed the old rule
    notice.commit();
}

bool ReferenceData::removeCityTaxConfig(const QString &cityName)
{
    ChangeNotice notice(m_store, ModelChange::CityTax, ModelChange::Removed);
    if (notice.refused())
        return false;
    QWriteLocker locker(lock());
    const bool removed = d().city_tax_configs.remove(cityName) > 0;
    // An unknown city changes nothing, so the caches stay and the notice is left uncommitted.
    if (removed) {
        m_store.resetCaches(); // cached city tax followed the removed rule
        notice.commit();
    }
    return removed;
}

CityTaxConfig *ReferenceData::cityTaxConfig(const QString &cityName)
{
    // Uses find rather than the index operator, which would insert an empty rule for an unknown
    // city.
    auto it = d().city_tax_configs.find(cityName);
    return it == d().city_tax_configs.end() ? nullptr : &it.value();
}

const CityTaxConfig *ReferenceData::cityTaxConfig(const QString &cityName) const
{
    auto it = d().city_tax_configs.constFind(cityName);
    return it == d().city_tax_configs.constEnd() ? nullptr : &it.value();
}

QList<CityTaxConfig> ReferenceData::cityTaxConfigs() const
{
    QReadLocker locker(lock());
    return d().city_tax_configs.values();
}

// ------------------------------------------------------------------- agents

int ReferenceData::saveAgent(Agent &agent)
{
    return saveTo(ModelChange::Agent, &ModelData::agents, agent,
                      [](Agent &saved) { saved.created_at = QDateTime::currentDateTime(); });
}

bool ReferenceData::updateAgent(const Agent &agent)
{
    return updateIn(ModelChange::Agent, &ModelData::agents, agent);
}

bool ReferenceData::deleteAgent(int id)
{
    // The result tells only whether the agent record was there; bookings are unlinked even when it
    // is false.
    return writeDone(ModelChange::Agent, ModelChange::Removed, id, [this, id] {
        // Unlink first, so bookings never point at an agent that is gone,
        // even when the agent itself was already removed.
        unlinkBookings(&Booking::agent_id, id);
        return removeRecord(d().agents, id);
    });
}

Agent *ReferenceData::agentById(int id)
{
    return find(d().agents, &Agent::id, id);
}

const Agent *ReferenceData::agentById(int id) const
{
    return find(d().agents, &Agent::id, id);
}

// ---------------------------------------------------------- payment methods

int ReferenceData::addPaymentMethod(PaymentMethod &method)
{
    return addTo(ModelChange::PaymentMethod, &ModelData::payment_methods, method,
                     [this](PaymentMethod &added) {
                         stampSaved(added);
                         // The hook runs before the new method joins the list, so clearing every
                         // default there cannot touch the flag of the one being added.
                         if (added.is_default)
                             clearDefaults(d().payment_methods);
                     });
}

bool ReferenceData::updatePaymentMethod(const PaymentMethod &method)
{
    return updateIn(ModelChange::PaymentMethod, &ModelData::payment_methods, method,
                        [this](PaymentMethod &stored) {
                            // The stored record is already in the list here, so the others are
                            // cleared by id and this one keeps its flag. A method saved without
                            // the flag leaves the others untouched.
                            if (stored.is_default)
                                makeOnlyDefault(d().payment_methods, stored.id);
                            stored.updated_at = QDateTime::currentDateTime();
                        });
}

bool ReferenceData::deletePaymentMethod(int id)
{
    // Allow() sets no condition on the removal. The hook gets the removed record, so that a
    // default can be passed on if that record held it.
    return removeFrom(ModelChange::PaymentMethod, &ModelData::payment_methods, id, Allow(),
                        [this](const PaymentMethod &removed) {
                            keepADefault(d().payment_methods, removed);
                        });
}

PaymentMethod *ReferenceData::paymentMethodById(int id)
{
    return find(d().payment_methods, &PaymentMethod::id, id);
}

const PaymentMethod *ReferenceData::paymentMethodById(int id) const
{
    return find(d().payment_methods, &PaymentMethod::id, id);
}
