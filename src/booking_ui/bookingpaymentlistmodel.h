#pragma once

#include "model/bookingitems.h"
#include "ui/recordrowcache.h"
#include "ui/recordtablemodel.h"

#include <QHash>

// The payments of one booking in the model's order: "Datum", "Betrag",
// "Zahlungsart" and the notes, whose header each table names itself.
class BookingPaymentListModel : public RecordTableModel
{
    Q_OBJECT

public:
    explicit BookingPaymentListModel(const QString &notesHeader, QObject *parent = nullptr);

    void setBooking(int bookingId);

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QVariant cell(int id, int column, int role) const override;
    Touch touchedBy(const ModelChange &change) const override;
    void forget(int id) override { m_rows.forget(id); }
    void forgetAll() override { m_rows.clear(); }
    bool refreshRow(int id) override;

private:
    QStringList texts(int id) const;

    QString m_notesHeader;
    int m_bookingId = 0;
    // The payments as last read, for the cells.
    mutable QHash<int, Payment> m_payments;
    mutable RecordRowCache<QStringList> m_rows;
};
