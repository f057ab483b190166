#pragma once

#include "booking_ui/recordformdialog.h"

#include "model/booking.h"
#include "model/documents.h"

class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QTextEdit;

// A plain offer for a booking with a proposed number: stored by the form
// itself, then announced with offerSaved.
class SimpleOfferDialog : public RecordFormDialog<Booking>
{
    Q_OBJECT

public:
    SimpleOfferDialog(DataStore *store, const Booking &booking, QWidget *parent = nullptr);

    // "OFF-<today as yyyyMMdd>-<booking id, at least four digits>".
    static QString proposedNumber(int bookingId, const QDate &today);

signals:
    void offerSaved(const Offer &offer);

private slots:
    void acceptOffer();

private:
    friend class TestSimpleOfferDialog;

    void setupUi();

    QLineEdit *m_numberEdit = nullptr;
    QDateEdit *m_issueDateEdit = nullptr;
    QDateEdit *m_validUntilEdit = nullptr;
    QDoubleSpinBox *m_totalSpin = nullptr;
    QTextEdit *m_notesEdit = nullptr;
};
