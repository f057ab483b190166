// VAT rates, city-tax configurations, agents and payment methods.
#include "model/referencedata.h"
#include "model/bookingrepository.h"
#include "model/datastore_lookup.h"
#include "model/recordids.h"

#include <QReadLocker>
#include <QWriteLocker>

#include <algorithm>

using DataStoreLookup::find;
using DataStoreLookup::indexOf;

// ---------------------------------------------------------------- VAT rates

int ReferenceData::saveVatRate(VatRate &rate)
{
    ChangeNotice notice(m_store, ModelChange::VatRate, ModelChange::Changed);
    QWriteLocker locker(lock());
    if (rate.id == 0)
        rate.id = RecordIds::take(d().next_id);
    else
        RecordIds::keepAbove(d().next_id, rate.id);
    if (rate.id == 0)
        return 0; // no id left
    const int i = indexOf(d().vat_rates, &VatRate::id, rate.id);
    if (i >= 0)
        d().vat_rates[i] = rate;
    else
        d().vat_rates.append(rate);
    m_store.resetCaches(); // city tax may carry this rate
    return notice.added(rate.id);
}

bool ReferenceData::updateVatRate(const VatRate &rate)
{
    ChangeNotice notice(m_store, ModelChange::VatRate, ModelChange::Changed);
    QWriteLocker locker(lock());
    const int i = indexOf(d().vat_rates, &VatRate::id, rate.id);
    if (i < 0)
        return false;
    d().vat_rates[i] = rate;
    m_store.resetCaches(); // city tax may carry this rate

    notice.add(rate.id);
    return true;
}

bool ReferenceData::deleteVatRate(int id)
{
    ChangeNotice notice(m_store, ModelChange::VatRate, ModelChange::Removed);
    QWriteLocker locker(lock());
    const int i = indexOf(d().vat_rates, &VatRate::id, id);
    if (i < 0 || d().vat_rates.at(i).is_locked)
        return false;
    d().vat_rates.removeAt(i);
    m_store.resetCaches(); // city tax may have carried this rate

    notice.add(id);
    return true;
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
    QWriteLocker locker(lock());
    for (VatRate &rate : d().vat_rates)
        rate.is_default = (rate.id == id);
    notice.commit();
}

const VatRate *ReferenceData::defaultVatRate() const
{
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
    double highest = -1.0;
    for (const VatRate &rate : d().vat_rates)
        highest = std::max(highest, rate.rate);
    return highest > 0.0 ? highest : 19.0;
}

double ReferenceData::defaultServiceVatRate(const QString &category, const Booking &booking) const
{
    if (category == QLatin1String("accommodation"))
        return vatRateForBooking(booking);
    return standardVatRate();
}

// ---------------------------------------------------- city-tax configurations

void ReferenceData::saveCityTaxConfig(const CityTaxConfig &config)
{
    ChangeNotice notice(m_store, ModelChange::CityTax, ModelChange::Changed);
    QWriteLocker locker(lock());
    d().city_tax_configs.insert(config.city_name, config);
    m_store.resetCaches(); // cached city tax followed the old rule
    notice.commit();
}

bool ReferenceData::removeCityTaxConfig(const QString &cityName)
{
    ChangeNotice notice(m_store, ModelChange::CityTax, ModelChange::Removed);
    QWriteLocker locker(lock());
    const bool removed = d().city_tax_configs.remove(cityName) > 0;
    if (removed) {
        m_store.resetCaches(); // cached city tax followed the removed rule
        notice.commit();
    }
    return removed;
}

CityTaxConfig *ReferenceData::cityTaxConfig(const QString &cityName)
{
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
    ChangeNotice notice(m_store, ModelChange::Agent, ModelChange::Changed);
    QWriteLocker locker(lock());
    if (agent.id == 0)
        agent.id = RecordIds::take(d().next_id);
    else
        RecordIds::keepAbove(d().next_id, agent.id);
    if (agent.id == 0)
        return 0;
    agent.created_at = QDateTime::currentDateTime();
    const int i = indexOf(d().agents, &Agent::id, agent.id);
    if (i >= 0)
        d().agents[i] = agent;
    else
        d().agents.append(agent);
    return notice.added(agent.id);
}

bool ReferenceData::updateAgent(const Agent &agent)
{
    ChangeNotice notice(m_store, ModelChange::Agent, ModelChange::Changed);
    QWriteLocker locker(lock());
    const int i = indexOf(d().agents, &Agent::id, agent.id);
    if (i < 0)
        return false;
    d().agents[i] = agent;

    notice.add(agent.id);
    return true;
}

bool ReferenceData::deleteAgent(int id)
{
    ChangeNotice notice(m_store, ModelChange::Agent, ModelChange::Removed);
    QWriteLocker locker(lock());
    // Unlink first, so bookings never point at an agent that is gone,
    // even when the agent itself was already removed.
    const bool bookingsChanged = d().bookings.changeWhere(
        [id](const Booking &booking) { return booking.agent_id == id; },
        [](Booking &booking) { booking.agent_id = 0; }) > 0;
    // The range cache holds copies of bookings; they must not keep the
    // removed agent.
    if (bookingsChanged)
        bookingRepo().invalidateIndexes();
    const int i = indexOf(d().agents, &Agent::id, id);
    if (i < 0)
        return false;
    d().agents.removeAt(i);

    notice.add(id);
    return true;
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
    ChangeNotice notice(m_store, ModelChange::PaymentMethod, ModelChange::Added);
    QWriteLocker locker(lock());
    method.id = RecordIds::take(d().next_id);
    if (method.id == 0)
        return 0;
    const QDateTime now = QDateTime::currentDateTime();
    if (!method.created_at.isValid())
        method.created_at = now;
    method.updated_at = now;
    if (method.is_default) {
        for (PaymentMethod &other : d().payment_methods)
            other.is_default = false;
    }
    d().payment_methods.append(method);
    return notice.added(method.id);
}

bool ReferenceData::updatePaymentMethod(const PaymentMethod &method)
{
    ChangeNotice notice(m_store, ModelChange::PaymentMethod, ModelChange::Changed);
    QWriteLocker locker(lock());
    const int i = indexOf(d().payment_methods, &PaymentMethod::id, method.id);
    if (i < 0)
        return false;
    if (method.is_default) {
        for (PaymentMethod &other : d().payment_methods)
            other.is_default = (other.id == method.id);
    }
    d().payment_methods[i] = method;
    d().payment_methods[i].updated_at = QDateTime::currentDateTime();

    notice.add(method.id);
    return true;
}

bool ReferenceData::deletePaymentMethod(int id)
{
    ChangeNotice notice(m_store, ModelChange::PaymentMethod, ModelChange::Removed);
    QWriteLocker locker(lock());
    const int i = indexOf(d().payment_methods, &PaymentMethod::id, id);
    if (i < 0)
        return false;
    const bool wasDefault = d().payment_methods.at(i).is_default;
    d().payment_methods.removeAt(i);
    if (wasDefault && !d().payment_methods.isEmpty())
        d().payment_methods.first().is_default = true;

    notice.add(id);
    return true;
}

PaymentMethod *ReferenceData::paymentMethodById(int id)
{
    return find(d().payment_methods, &PaymentMethod::id, id);
}

const PaymentMethod *ReferenceData::paymentMethodById(int id) const
{
    return find(d().payment_methods, &PaymentMethod::id, id);
}
