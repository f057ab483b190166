#pragma once

#include "ui/recordlisttable.h"

// The rows of the extras window: the global services in model order, with
// the columns "ID" (the service id), "Bezeichnung", "Preis", "Einheit" and
// "Kategorie".
class GlobalServiceListModel : public RecordListTable
{
    Q_OBJECT

public:
    enum Column { IdColumn, NameColumn, PriceColumn, UnitColumn, CategoryColumn };

    explicit GlobalServiceListModel(QObject *parent = nullptr);

    int serviceIdAt(int row) const { return idAt(row); }
};
