/*
 * Lists the cities that have a city tax rule, one line per configuration in the order the
 * reference data gives them. The lines are computed from the store, and touchedBy() decides which
 * store changes matter to them.
 */
#include "settings_ui/citytaxlistmodel.h"

#include "model/datastore.h"
#include "model/referencedata.h"

CityTaxListModel::CityTaxListModel(QObject *parent)
    : LineTableModel(parent)
{
}

QStringList CityTaxListModel::headers() const
{
    // Shown in a list, without a header.
    return {QString()};
}

QList<LineTableModel::Line> CityTaxListModel::computeLines() const
{
    QList<Line> lines;
    for (const CityTaxConfig &config : dataStore()->reference().cityTaxConfigs())
        lines.append({config.city_name, {textCell(config.city_name)}});
    return lines;
}

RecordTableModel::Touch CityTaxListModel::touchedBy(const ModelChange &change) const
{
    // A city tax change may add, remove or rename a city, so it is reported as a change of the
    // list's membership.
    return change.kind == ModelChange::CityTax ? Touch::membership() : Touch::nothing();
}
