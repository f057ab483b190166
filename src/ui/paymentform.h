#pragma once

#include "model/bookingitems.h"

#include <QComboBox>
#include <QWidget>

class AmountSpinBox;
class DataStore;
class QDateEdit;
class QFormLayout;
class QLineEdit;

// The house's payment methods to choose from: the active ones in the
// store's order, the house's default chosen. Item data is the method id.
class PaymentMethodBox : public QComboBox
{
    Q_OBJECT

public:
    explicit PaymentMethodBox(const DataStore *store, QWidget *parent = nullptr);

    // 0 and empty while the house has no active method.
    int methodId() const;
    QString methodName() const;

    // The method a payment gets unless someone chooses another: the active
    // method named by the setting "default_method", else the active one
    // marked as default, else the first active one; 0 when none is active.
    static int defaultMethodId(const DataStore &store);
};

// What every place that records a payment asks: date, amount, method and
// note. The amount starts at what is still open and may be 0 when nothing
// is; mayStore() refuses a payment of nothing.
class PaymentForm : public QWidget
{
    Q_OBJECT

public:
    // The paid state of an invoice needs only the date and the method.
    enum class Fields { All, DateAndMethod, DateOnly };

    explicit PaymentForm(const DataStore *store, QWidget *parent = nullptr, Fields fields = Fields::All);

    // A negative open amount (paid over) starts at 0. Any amount up to
    // 999.999,99 may be typed, more than is open too (a credit).
    void setOpenAmount(double euros);
    void setDate(const QDate &date);
    void setDateLabel(const QString &label);

    QDate date() const;
    double amount() const;
    int methodId() const;
    QString methodName() const;
    QString note() const;
    void clearNote();

    // False, after saying why, while the amount is no more than
    // `negligibleCents` (0: while it is 0).
    bool mayStore(qint64 negligibleCents = 0);
    // The entered payment for the booking's own list, the method by name.
    Payment bookingPayment(int bookingId) const;

    QFormLayout *formLayout() const { return m_layout; }

private:
    QFormLayout *m_layout = nullptr;
    QDateEdit *m_date = nullptr;
    AmountSpinBox *m_amount = nullptr;
    PaymentMethodBox *m_method = nullptr;
    QLineEdit *m_note = nullptr;
};
