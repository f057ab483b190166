#pragma once

#include "ui/recordtablemodel.h"

// The booking labels, each its name in its colour. Column 0 carries the
// label id under Qt::UserRole.
class BookingLabelListModel : public RecordTableModel
{
    Q_OBJECT

public:
    explicit BookingLabelListModel(QObject *parent = nullptr);

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QVariant cell(int id, int column, int role) const override;
    Touch touchedBy(const ModelChange &change) const override;
};
