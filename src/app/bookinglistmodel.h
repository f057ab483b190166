#pragma once

#include "ui/recordrowcache.h"
#include "ui/recordtablemodel.h"

#include <QStringList>

// The rows of the booking list ("Gast", "Zimmer", "Anreise", "Abreise",
// "Status", "Preis"): every booking that is not cancelled, in model order.
// Column 0 carries the booking id under Qt::UserRole.
class BookingListModel : public RecordTableModel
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
    bool refreshRow(int id) override;
    void forget(int id) override { m_rows.forget(id); }
    void forgetAll() override { m_rows.clear(); }

private:
    QStringList buildRow(int id) const;

    mutable RecordRowCache<QStringList> m_rows;
};
