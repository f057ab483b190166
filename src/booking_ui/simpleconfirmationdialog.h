#pragma once

#include <QDialog>

#include "model/booking.h"
#include "model/documents.h"

class DataStore;
class QDateEdit;
class QLineEdit;
class QTextEdit;

// A plain booking confirmation; whoever receives confirmationSaved
// stores it.
class SimpleConfirmationDialog : public QDialog
{
    Q_OBJECT

public:
    SimpleConfirmationDialog(DataStore *store, const Booking &booking, QWidget *parent = nullptr);

signals:
    void confirmationSaved(const Confirmation &confirmation);

private slots:
    void acceptConfirmation();

private:
    friend class TestSimpleConfirmationDialog;

    void setupUi();

    DataStore *m_store;
    Booking m_booking;
    QLineEdit *m_numberEdit = nullptr;
    QDateEdit *m_issueDateEdit = nullptr;
    QTextEdit *m_notesEdit = nullptr;
};
