// Booking groups, packages, booking labels, VAT rates and city-tax
// configurations in the data file.

#include "persistence/jsonarray.h"
#include "persistence/jsonfields.h"
#include "persistence/jsonmembers.h"
#include "persistence/jsonpersistence.h"
#include "persistence/jsonvalue.h"

// Writes the reference lists and the city-tax configurations to the root object and reads them
// back under the same keys. The configurations are a map in the model but an array in the file, so
// two helper functions turn one into the other, and the map's keys are rebuilt from the records on
// loading.
QJsonArray cityTaxConfigsToJson(const QMap<QString, CityTaxConfig> &configs)
{
    QJsonArray array;
    // Iterating a QMap gives its values in ascending key order. The key itself is not written: a
    // configuration held under "A" with city_name "B" comes back under "B".
    for (const CityTaxConfig &c : configs)
        array.append(JsonFields::toJson(c));
    return array;
}

void cityTaxConfigsFromJson(const QJsonArray &array, QMap<QString, CityTaxConfig> &configs)
{
    // The map is filled in place, so old entries have to go first or they would mix with those of
    // the file.
    configs.clear();
    for (const QJsonValue &element : array) {
        const CityTaxConfig c = JsonFields::fromJson<CityTaxConfig>(element.toObject());
        // A record without a city name has no key and is skipped. If two records name the same
        // city, the later one replaces the earlier.
        if (!c.city_name.isEmpty())
            configs.insert(c.city_name, c);
    }
}

void JsonPersistence::writeReferenceRecords(JsonMembers &root, const ModelData &c)
{
    root.insertTableRecords(QStringLiteral("booking_groups"), c.booking_groups);
    root.insertTableRecords(QStringLiteral("packages"), c.packages);
    root.insertTableRecords(QStringLiteral("booking_labels"), c.booking_labels);
    root.insertTableRecords(QStringLiteral("vat_rates"), c.vat_rates);
    root.insert(QStringLiteral("city_tax_configs"), cityTaxConfigsToJson(c.city_tax_configs));
}

void JsonPersistence::readReferenceRecords(const QJsonObject &root, ModelData &c)
{
    c.booking_groups =
        recordsFromJsonArray<BookingGroup>(root.value(QStringLiteral("booking_groups")), JsonFields::fromJson<BookingGroup>);
    c.packages = recordsFromJsonArray<Package>(root.value(QStringLiteral("packages")), JsonFields::fromJson<Package>);
    c.booking_labels =
        recordsFromJsonArray<BookingLabel>(root.value(QStringLiteral("booking_labels")), JsonFields::fromJson<BookingLabel>);
    c.vat_rates = recordsFromJsonArray<VatRate>(root.value(QStringLiteral("vat_rates")), JsonFields::fromJson<VatRate>);
    cityTaxConfigsFromJson(readJsonArray(root, QStringLiteral("city_tax_configs")), c.city_tax_configs);
}
