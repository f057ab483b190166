// VAT rates, city-tax configurations, agents and payment methods.
#include "model/datastore.h"
#include "model/bookingrepository.h"
#include "model/datastore_lookup.h"

#include <QReadLocker>
#include <QWriteLocker>

using DataStoreLookup::find;
using DataStoreLookup::indexOf;

// ---------------------------------------------------------------- VAT rates

int DataStore::saveVatRate(VatRate &rate)
{
    QWriteLocker locker(&m_lock);
    // Inserts or overwrites: id 0 asks for a new id, which the caller finds in its object. Any
    // other id replaces the matching rate or, if there is none, is appended as it is.
    if (rate.id == 0)
        rate.id = m_nextId++;
    const int i = indexOf(m_vatRates, &VatRate::id, rate.id);
    if (i >= 0)
        m_vatRates[i] = rate;
    else
        m_vatRates.append(rate);
    resetCaches(); // city tax may carry this rate
    return rate.id;
}

// Refuses an unknown id, where saveVatRate would append the rate.
bool DataStore::updateVatRate(const VatRate &rate)
{
    QWriteLocker locker(&m_lock);
    const int i = indexOf(m_vatRates, &VatRate::id, rate.id);
    if (i < 0)
        return false;
    m_vatRates[i] = rate;
    resetCaches(); // city tax may carry this rate
    return true;
}

bool DataStore::deleteVatRate(int id)
{
    QWriteLocker locker(&m_lock);
    const int i = indexOf(m_vatRates, &VatRate::id, id);
    // The test for -1 has to come first, as at() needs a valid position. A locked rate stays, and
    // the caller gets the same false as for an unknown id.
    if (i < 0 || m_vatRates.at(i).is_locked)
        return false;
    m_vatRates.removeAt(i);
    resetCaches(); // city tax may have carried this rate
    return true;
}

VatRate *DataStore::vatRateById(int id)
{
    return find(m_vatRates, &VatRate::id, id);
}

const VatRate *DataStore::vatRateById(int id) const
{
    return find(m_vatRates, &VatRate::id, id);
}

QList<VatRate> DataStore::vatRates() const
{
    QReadLocker locker(&m_lock);
    return m_vatRates;
}

void DataStore::setDefaultVatRate(int id)
{
    QWriteLocker locker(&m_lock);
    // One pass sets the new default and clears the old one, so at most one rate stays marked. An
    // id that matches no rate leaves the list without a default.
    for (VatRate &rate : m_vatRates)
        rate.is_default = (rate.id == id);
}

// Returns the first marked rate in list order, or null. Takes no lock, since
// vatRateForBookingNoLock calls it while vatRateForBooking holds the read lock.
const VatRate *DataStore::defaultVatRate() const
{
    for (const VatRate &rate : m_vatRates) {
        if (rate.is_default)
            return &rate;
    }
    return nullptr;
}

double DataStore::vatRateForBooking(const Booking &booking) const
{
    QReadLocker locker(&m_lock);
    return vatRateForBookingNoLock(booking);
}

// For a caller that already holds the lock. A booking with rate 7 gets 7; one with rate 0 gets the
// default, say 19, or 0.0 if no rate is marked as default. A negative rate counts as unset too.
double DataStore::vatRateForBookingNoLock(const Booking &booking) const
{
    // A booking's own 0 means "the house default", not 0 %.
    if (booking.vat_rate > 0)
        return booking.vat_rate;
    if (const VatRate *rate = defaultVatRate())
        return rate->rate;
    return 0.0;
}

// ---------------------------------------------------- city-tax configurations

void DataStore::saveCityTaxConfig(const CityTaxConfig &config)
{
    QWriteLocker locker(&m_lock);
    // The city name is the key, so saving a city again replaces its configuration. Saving under a
    // changed name adds a second entry; the old one stays until it is removed by its old name.
    m_cityTaxConfigs.insert(config.city_name, config);
    resetCaches(); // cached city tax followed the old rule
}

bool DataStore::removeCityTaxConfig(const QString &cityName)
{
    QWriteLocker locker(&m_lock);
    const bool removed = m_cityTaxConfigs.remove(cityName) > 0;
    // Nothing was cached under a rule that did not exist, so the caches survive an unknown city
    // name.
    if (removed)
        resetCaches(); // cached city tax followed the removed rule
    return removed;
}

// Points at the stored configuration, or is null for a city without one; the look-up adds no
// entry. Changing city_name through the pointer does not move the entry to another key.
CityTaxConfig *DataStore::cityTaxConfig(const QString &cityName)
{
    auto it = m_cityTaxConfigs.find(cityName);
    return it == m_cityTaxConfigs.end() ? nullptr : &it.value();
}

const CityTaxConfig *DataStore::cityTaxConfig(const QString &cityName) const
{
    auto it = m_cityTaxConfigs.constFind(cityName);
    return it == m_cityTaxConfigs.constEnd() ? nullptr : &it.value();
}

QList<CityTaxConfig> DataStore::cityTaxConfigs() const
{
    QReadLocker locker(&m_lock);
    return m_cityTaxConfigs.values();
}

// ------------------------------------------------------------------- agents

int DataStore::saveAgent(Agent &agent)
{
    QWriteLocker locker(&m_lock);
    // As with VAT rates, id 0 means new, and a known id overwrites the stored agent.
    if (agent.id == 0)
        agent.id = m_nextId++;
    agent.created_at = QDateTime::currentDateTime();
    const int i = indexOf(m_agents, &Agent::id, agent.id);
    if (i >= 0)
        m_agents[i] = agent;
    else
        m_agents.append(agent);
    return agent.id;
}

bool DataStore::updateAgent(const Agent &agent)
{
    QWriteLocker locker(&m_lock);
    const int i = indexOf(m_agents, &Agent::id, agent.id);
    if (i < 0)
        return false;
    m_agents[i] = agent;
    return true;
}

bool DataStore::deleteAgent(int id)
{
    QWriteLocker locker(&m_lock);
    // Unlink first, so bookings never point at an agent that is gone,
    // even when the agent itself was already removed.
    bool bookingsChanged = false;
    for (Booking &booking : m_bookings) {
        if (booking.agent_id == id) {
            // 0 stands for no agent; the booking itself stays.
            booking.agent_id = 0;
            bookingsChanged = true;
        }
    }
    // The range cache holds copies of bookings; they must not keep the
    // removed agent.
    if (bookingsChanged)
        m_bookingRepository->invalidateIndexes();
    const int i = indexOf(m_agents, &Agent::id, id);
    // False means only that the agent was not in the list; bookings may still have been unlinked
    // above. deletePackage differs: it stops before touching bookings if the id is unknown.
    if (i < 0)
        return false;
    m_agents.removeAt(i);
    return true;
}

Agent *DataStore::agentById(int id)
{
    return find(m_agents, &Agent::id, id);
}

const Agent *DataStore::agentById(int id) const
{
    return find(m_agents, &Agent::id, id);
}

// ---------------------------------------------------------- payment methods

int DataStore::addPaymentMethod(PaymentMethod &method)
{
    QWriteLocker locker(&m_lock);
    method.id = m_nextId++;
    const QDateTime now = QDateTime::currentDateTime();
    if (!method.created_at.isValid())
        method.created_at = now;
    method.updated_at = now;
    // The new method is not in the list yet, so all existing ones can lose the flag without
    // sparing any. A method added without the flag does not become the default, even as the first
    // in the list.
    if (method.is_default) {
        for (PaymentMethod &other : m_paymentMethods)
            other.is_default = false;
    }
    m_paymentMethods.append(method);
    return method.id;
}

bool DataStore::updatePaymentMethod(const PaymentMethod &method)
{
    QWriteLocker locker(&m_lock);
    const int i = indexOf(m_paymentMethods, &PaymentMethod::id, method.id);
    if (i < 0)
        return false;
    // Runs only once the id is known to exist; otherwise a failed update would already have taken
    // the default away from the others.
    if (method.is_default) {
        for (PaymentMethod &other : m_paymentMethods)
            other.is_default = (other.id == method.id);
    }
    m_paymentMethods[i] = method;
    // Follows the assignment, which would otherwise overwrite the new time with the caller's.
    m_paymentMethods[i].updated_at = QDateTime::currentDateTime();
    return true;
}

bool DataStore::deletePaymentMethod(int id)
{
    QWriteLocker locker(&m_lock);
    const int i = indexOf(m_paymentMethods, &PaymentMethod::id, id);
    if (i < 0)
        return false;
    // Read before the removal, after which position i holds the next method or nothing.
    const bool wasDefault = m_paymentMethods.at(i).is_default;
    m_paymentMethods.removeAt(i);
    // Passes the default on to the first remaining method: with A, B and C and B as default,
    // deleting B makes A the default. Deleting a method that was not the default leaves the flags
    // alone, and an empty list has no default.
    if (wasDefault && !m_paymentMethods.isEmpty())
        m_paymentMethods.first().is_default = true;
    return true;
}

PaymentMethod *DataStore::paymentMethodById(int id)
{
    return find(m_paymentMethods, &PaymentMethod::id, id);
}

const PaymentMethod *DataStore::paymentMethodById(int id) const
{
    return find(m_paymentMethods, &PaymentMethod::id, id);
}
