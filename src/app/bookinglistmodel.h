#pragma once

#include "ui/cachedrecordtablemodel.h"

// The rows of the booking list ("Gast", "Zimmer", "Anreise", "Abreise",
// "Status", "Preis"): every booking that is not cancelled, in model order.
// Column 0 carries the booking id under Qt::UserRole.
class BookingListModel : public CachedTextTableModel
{
    Q_OBJECT

public:
    explicit BookingListModel(QObject *parent = nullptr);

    int bookingIdAt(int row) const { return idAt(row); }

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QVariant cell(int id, int column, int role) const override;
    Touch touchedBy(const ModelChange &change) const override;
    QStringList buildRow(int id) const override;
};
