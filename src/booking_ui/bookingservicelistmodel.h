#pragma once

#include "booking_ui/bookingscopedmodel.h"
#include "booking_ui/pricetable.h"
#include "booking_ui/recordsnapshot.h"
#include "model/bookingitems.h"
#include "ui/cachedrecordtablemodel.h"

#include <functional>

// The extra services of one booking in the price-table columns (see
// PriceTable), then the quantity and the item's total; the stay's own
// items ("accommodation", "tax") belong to the stay's row and are left
// out. A typed cell goes to the window's edit function, which stores it
// or refuses it; a refused cell shows the stored value again.
class BookingServiceListModel : public BookingScopedModel<CachedTextTableModel>
{
    Q_OBJECT

public:
    // How the amount cells read: "12,50 €" or "12,50".
    enum class Amounts { WithCurrency, Plain };
    // After the price-table columns; the total is not typed into.
    enum Column { Quantity = PriceTable::Description + 1, Total };
    // The service, the column and the typed text; true when it was stored.
    using CellEdit = std::function<bool(int serviceId, int column, const QString &text)>;

    explicit BookingServiceListModel(Amounts amounts, QObject *parent = nullptr);

    void setCellEdit(CellEdit edit) { m_edit = std::move(edit); }

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QVariant cell(int id, int column, int role) const override;
    QStringList buildRow(int id) const override;

private:
    Amounts m_amounts;
    CellEdit m_edit;
    mutable RecordSnapshot<Service> m_services;
};
