/*
 * Provides each settings group of the store as a getter and setter pair, with m_lock guarding the
 * stored maps. Reads go through copyGroup(), which locks for itself; writes take the write lock in
 * the setter and then call mergeInto(), which does not lock. A macro generates the pairs that need
 * no further step. The currency group is written out by hand because its setter also has to
 * refresh the exchange rates.
 */
#include "model/datastore.h"

#include <QReadLocker>
#include <QWriteLocker>

// The model knows no key of any group: a read is a copy of the whole map,
// a write merges the given keys in (nothing is ever removed).

namespace {

// The returned map is built before locker is destroyed, so the copy is taken entirely under the
// read lock, and a later setter cannot change what the caller holds. The lock comes in as a
// non-const reference because locking changes it, even when a const getter asks.
QVariantMap copyGroup(QReadWriteLock &lock, const QVariantMap &group)
{
    QReadLocker locker(&lock);
    return group;
}

// Needs the caller to hold the write lock. A key already present gets the new value: {a: 1, b: 2}
// merged with {b: 3} gives {a: 1, b: 3}. An empty map changes nothing.
void mergeInto(QVariantMap &group, const QVariantMap &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        group.insert(it.key(), it.value());
}

} // namespace

// The member named in the third argument must be declared in DataStore along with both methods. A
// group whose setter has to do more than merge does not fit here and needs its own methods, as the
// currency group below has.
#define QUELMONT_SETTINGS_GROUP(getter, setter, member)                 \
    QVariantMap DataStore::getter() const                               \
    {                                                                   \
        return copyGroup(m_lock, member);                               \
    }                                                                   \
    void DataStore::setter(const QVariantMap &settings)                 \
    {                                                                   \
        QWriteLocker locker(&m_lock);                                   \
        mergeInto(member, settings);                                    \
    }

QUELMONT_SETTINGS_GROUP(occupancySettings, setOccupancySettings, m_occupancySettings)
QUELMONT_SETTINGS_GROUP(bookingSettings, setBookingSettings, m_bookingSettings)
QUELMONT_SETTINGS_GROUP(taxSettings, setTaxSettings, m_taxSettings)
QUELMONT_SETTINGS_GROUP(paymentSettings, setPaymentSettings, m_paymentSettings)
QUELMONT_SETTINGS_GROUP(emailSettings, setEmailSettings, m_emailSettings)
QUELMONT_SETTINGS_GROUP(printSettings, setPrintSettings, m_printSettings)
QUELMONT_SETTINGS_GROUP(invoiceSettings, setInvoiceSettings, m_invoiceSettings)
QUELMONT_SETTINGS_GROUP(backupSettings, setBackupSettings, m_backupSettings)
QUELMONT_SETTINGS_GROUP(guestSettings, setGuestSettings, m_guestSettings)
QUELMONT_SETTINGS_GROUP(senderSettings, setSenderSettings, m_senderSettings)
QUELMONT_SETTINGS_GROUP(addressFormatSettings, setAddressFormatSettings, m_addressFormatSettings)
QUELMONT_SETTINGS_GROUP(confirmationSettings, setConfirmationSettings, m_confirmationSettings)
QUELMONT_SETTINGS_GROUP(downPaymentSettings, setDownPaymentSettings, m_downPaymentSettings)
QUELMONT_SETTINGS_GROUP(updateSettings, setUpdateSettings, m_updateSettings)
QUELMONT_SETTINGS_GROUP(proxySettings, setProxySettings, m_proxySettings)
QUELMONT_SETTINGS_GROUP(accountingExportSettings, setAccountingExportSettings, m_accountingExportSettings)
QUELMONT_SETTINGS_GROUP(tseSettings, setTseSettings, m_tseSettings)
QUELMONT_SETTINGS_GROUP(rksvSettings, setRksvSettings, m_rksvSettings)
QUELMONT_SETTINGS_GROUP(meldescheinSettings, setMeldescheinSettings, m_meldescheinSettings)
QUELMONT_SETTINGS_GROUP(lockSystemSettings, setLockSystemSettings, m_lockSystemSettings)
QUELMONT_SETTINGS_GROUP(posSystemSettings, setPosSystemSettings, m_posSystemSettings)

#undef QUELMONT_SETTINGS_GROUP

QVariantMap DataStore::currencySettings() const
{
    return copyGroup(m_lock, m_currencySettings);
}

void DataStore::setCurrencySettings(const QVariantMap &settings)
{
    // Held until the rates are loaded as well, so nobody reading under m_lock finds new currency
    // settings beside an old rate table.
    QWriteLocker locker(&m_lock);
    mergeInto(m_currencySettings, settings);
    // The rate table follows the whole merged group, not only the keys
    // passed in this call.
    m_exchangeRateService.loadFromSettings(m_currencySettings);
}
