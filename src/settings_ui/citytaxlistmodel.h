#pragma once

#include "ui/linetablemodel.h"

// The cities with a city-tax rule, by name. A rule changed in the store
// keeps its row, so the city being edited stays current.
class CityTaxListModel : public LineTableModel
{
    Q_OBJECT

public:
    explicit CityTaxListModel(QObject *parent = nullptr);

protected:
    QStringList headers() const override;
    QList<Line> computeLines() const override;
    Touch touchedBy(const ModelChange &change) const override;
};
