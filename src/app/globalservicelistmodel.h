#pragma once

#include "ui/cachedrecordtablemodel.h"

// The rows of the extras window: the global services in model order, with
// the columns "ID" (the service id), "Bezeichnung", "Preis", "Einheit" and
// "Kategorie".
class GlobalServiceListModel : public CachedTextTableModel
{
    Q_OBJECT

public:
    enum Column { IdColumn, NameColumn, PriceColumn, UnitColumn, CategoryColumn };

    explicit GlobalServiceListModel(QObject *parent = nullptr);

    int serviceIdAt(int row) const { return idAt(row); }

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    Touch touchedBy(const ModelChange &change) const override;
    QStringList buildRow(int id) const override;
};
