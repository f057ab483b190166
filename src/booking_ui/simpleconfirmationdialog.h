/*
 * Declares the dialog that collects the details of one confirmation for an existing booking.
 */
#pragma once

#include "booking_ui/recordformdialog.h"

#include "model/booking.h"
#include "model/documents.h"

class QDateEdit;
class QLineEdit;
class QTextEdit;

// A plain booking confirmation; whoever receives confirmationSaved
// stores it.
class SimpleConfirmationDialog : public RecordFormDialog<Booking>
{
    Q_OBJECT

public:
    // The booking is taken by reference because a confirmation cannot be made without one.
    SimpleConfirmationDialog(DataStore *store, const Booking &booking, QWidget *parent = nullptr);

signals:
    // Emitted on OK before the dialog closes; the dialog sets no id on the record.
    void confirmationSaved(const Confirmation &confirmation);

private slots:
    void acceptConfirmation();

private:
    friend class TestSimpleConfirmationDialog;

    void setupUi();

    QLineEdit *m_numberEdit = nullptr;
    QDateEdit *m_issueDateEdit = nullptr;
    QTextEdit *m_notesEdit = nullptr;
};
