#pragma once

#include "booking_ui/recordformdialog.h"

#include "model/booking.h"
#include "model/documents.h"

class QDateEdit;
class QDoubleSpinBox;
class QTextEdit;

// A one-line invoice (or down-payment invoice) for a booking: numbered and
// stored by the form itself, then announced with invoiceSaved.
class SimpleInvoiceDialog : public RecordFormDialog<Booking>
{
    Q_OBJECT

public:
    SimpleInvoiceDialog(DataStore *store, const Booking &booking, bool isDownPayment,
                        QWidget *parent = nullptr);

signals:
    void invoiceSaved(const Invoice &invoice);

private slots:
    void acceptInvoice();

private:
    friend class TestRecordDialogs;

    void setupUi();

    bool m_isDownPayment;
    QDateEdit *m_issueDateEdit = nullptr;
    QDateEdit *m_dueDateEdit = nullptr;
    QDoubleSpinBox *m_totalSpin = nullptr;
    QTextEdit *m_notesEdit = nullptr;
};
