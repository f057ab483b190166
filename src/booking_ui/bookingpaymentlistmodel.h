#pragma once

#include "booking_ui/bookingscopedmodel.h"
#include "booking_ui/recordsnapshot.h"
#include "model/bookingitems.h"
#include "ui/cachedrecordtablemodel.h"

// The payments of one booking in the model's order: "Datum", "Betrag",
// "Zahlungsart" and the notes, whose header each table names itself.
class BookingPaymentListModel : public BookingScopedModel<CachedTextTableModel>
{
    Q_OBJECT

public:
    explicit BookingPaymentListModel(const QString &notesHeader, QObject *parent = nullptr);


protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QStringList buildRow(int id) const override;

private:
    QString m_notesHeader;
    // The payments as last read, for the cells.
    mutable RecordSnapshot<Payment> m_payments;
};
