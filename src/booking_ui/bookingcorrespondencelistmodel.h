#pragma once

#include "booking_ui/bookingdocumentrecords.h"
#include "booking_ui/bookingscopedmodel.h"
#include "ui/cachedrecordtablemodel.h"

#include <QColor>
#include <QStringList>

// What a row of the correspondence list shows; the status colour only for
// an invoice.
struct BookingCorrespondenceRow {
    QStringList texts;
    QColor status;
    bool operator==(const BookingCorrespondenceRow &other) const
    {
        return texts == other.texts && status == other.status;
    }
};

// The letters and invoices of one booking, newest first: "Datum", "Typ",
// "Betreff/Rechnungsnummer", "Inhalt/Betrag" and, for an invoice, its paid
// state in its colour.
class BookingCorrespondenceListModel : public BookingScopedModel<CachedRecordTableModel<BookingCorrespondenceRow>>
{
    Q_OBJECT

public:
    explicit BookingCorrespondenceListModel(QObject *parent = nullptr);

    // The invoice of a row; 0 for a letter or no row.
    int invoiceIdAt(int row) const;

protected:
    QStringList headers() const override;
    QList<int> currentIds() const override;
    QVariant cell(int id, int column, int role) const override;
    BookingCorrespondenceRow buildRow(int key) const override;

private:
    // The list keys a letter by twice its id, an invoice by twice its id
    // plus one, so the two never meet.
    mutable BookingDocumentRecords m_records;
};
