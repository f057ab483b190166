#pragma once

#include "model/fieldtable.h"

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

template<> struct FieldTable<PaymentPlanEntry> {
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &PaymentPlanEntry::id),
        Fields::plain("invoice_id", &PaymentPlanEntry::invoice_id),
        Fields::date("due_date", &PaymentPlanEntry::due_date),
        Fields::money("amount", &PaymentPlanEntry::amount_cents),
        Fields::plain("is_paid", &PaymentPlanEntry::is_paid),
        Fields::dateTimeIfSet("paid_date", &PaymentPlanEntry::paid_date),
        Fields::plain("payment_method_id", &PaymentPlanEntry::payment_method_id),
        Fields::plain("notes", &PaymentPlanEntry::notes),
        Fields::dateTimeIfSet("created_at", &PaymentPlanEntry::created_at));
};

template<> struct FieldTable<PaymentPlan> {
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &PaymentPlan::id),
        Fields::plain("invoice_id", &PaymentPlan::invoice_id),
        Fields::plain("name", &PaymentPlan::name),
        Fields::plain("total_installments", &PaymentPlan::total_installments),
        Fields::byHand("entries", &PaymentPlan::entries),
        Fields::plain("is_active", &PaymentPlan::is_active),
        Fields::dateTimeIfSet("created_at", &PaymentPlan::created_at),
        Fields::dateTimeIfSet("updated_at", &PaymentPlan::updated_at));
};
