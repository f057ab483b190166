#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// One instalment. Its id numbers it within its plan (1, 2, 3 ...), so ids
// repeat across plans. The amount field carries the suffix "_cents"
// because the euro getter has its name; the data file calls it "amount".
struct PaymentPlanEntry {
    int id = 0;
    int invoice_id = 0;
    QDate due_date;
    qint64 amount_cents = 0; // data file: "amount"
    bool is_paid = false;
    QDateTime paid_date;
    int payment_method_id = 0;
    QString notes;
    QDateTime created_at;

    double amount() const;
    void setAmount(double euros);
};

// Splits one invoice's amount into instalments.
struct PaymentPlan {
    int id = 0;
    int invoice_id = 0;
    QString name;
    int total_installments = 1;
    QList<PaymentPlanEntry> entries;
    bool is_active = true;
    QDateTime created_at;
    QDateTime updated_at;
};

bool operator==(const PaymentPlanEntry &a, const PaymentPlanEntry &b);
bool operator!=(const PaymentPlanEntry &a, const PaymentPlanEntry &b);
bool operator==(const PaymentPlan &a, const PaymentPlan &b);
bool operator!=(const PaymentPlan &a, const PaymentPlan &b);
