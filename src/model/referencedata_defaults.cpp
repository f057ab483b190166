// Default records of a new model.
#include "model/referencedata.h"
#include "model/datastore.h"
#include "model/recordids.h"

#include <QCoreApplication>
#include <QWriteLocker>

// Fills empty lists of a new model with starting records: three payment methods, one property and
// three VAT rates. Each method looks at its own list first and leaves existing records as they
// are. Ids are drawn from the shared next_id counter, where 0 means that none is left and the
// record is not added. The payment and property methods take no lock and send no notice, so no
// other thread may be using the model; the VAT method takes the write lock and commits a notice
// when it adds.
void ReferenceData::ensureDefaultPaymentMethods()
{
    if (!d().payment_methods.isEmpty())
        return;
    const struct {
        const char *name;
        const char *abbreviation;
        bool isDefault;
    } defaults[] = {
        {"Bar", "BAR", true},
        {"EC-Karte", "EC", false},
        {"Überweisung", "UEW", false},
    };
    int sortOrder = 0;
    for (const auto &entry : defaults) {
        PaymentMethod method;
        method.id = RecordIds::take(d().next_id);
        if (method.id == 0)
            return; // no id left
        method.name = QString::fromUtf8(entry.name);
        method.abbreviation = QString::fromUtf8(entry.abbreviation);
        method.is_active = true;
        method.is_default = entry.isDefault;
        method.sort_order = sortOrder++;
        method.created_at = QDateTime::currentDateTime();
        method.updated_at = method.created_at;
        d().payment_methods.append(method);
    }
}

void ReferenceData::ensureDefaultProperty()
{
    if (!d().properties.isEmpty())
        return;
    Property property;
    property.id = RecordIds::take(d().next_id);
    if (property.id == 0)
        return;
    property.name = QStringLiteral("Mein Hotel");
    property.street = QStringLiteral("Musterstraße 1");
    property.zip = QStringLiteral("10115");
    property.city = QStringLiteral("Berlin");
    property.country = QStringLiteral("Deutschland");
    property.is_active = true;
    d().properties.append(property);
}

VatRate *ReferenceData::ensureDefaultVatRates()
{
    // Defaults, not a change of the house: saved with the next one.
    const DataStore::Upkeep upkeep(m_store);
    ChangeNotice notice(m_store, ModelChange::VatRate, ModelChange::Added);
    QWriteLocker locker(lock());
    for (VatRate &rate : d().vat_rates) {
        if (rate.is_default)
            return &rate;
    }
    // Rates without a marked default are left as they are, so the caller must be ready for null.
    if (!d().vat_rates.isEmpty())
        return nullptr;

    // Without a free id the rate is skipped, so the list can end up shorter than three.
    const auto addRate = [this](const QString &name, const char *abbreviation, double percent,
                                bool isDefault) {
        VatRate rate;
        rate.id = RecordIds::take(d().next_id);
        if (rate.id == 0)
            return;
        rate.name = name;
        rate.abbreviation = QString::fromLatin1(abbreviation);
        rate.rate = percent;
        rate.is_default = isDefault;
        rate.is_locked = true; // built-in rates cannot be deleted
        d().vat_rates.append(rate);
    };
    addRate(QStringLiteral("Mehrwertsteuer voll"), "V", 19.0, true);
    addRate(QCoreApplication::translate("DataStore", "Mehrwertsteuer ermäßigt"), "E", 7.0, false);
    addRate(QStringLiteral("Ohne Mehrwertsteuer"), "O", 0.0, false);
    m_store.resetCaches(); // city tax may carry these rates
    notice.commit();
    // Looked up only after the last append, because appending can move the records and leave an
    // earlier pointer dangling. Normally this finds the 19 % rate; it gives null when no id was
    // left for that one.
    for (VatRate &rate : d().vat_rates) {
        if (rate.is_default)
            return &rate;
    }
    return nullptr;
}
