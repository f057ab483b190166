#pragma once

#include "ui/recordlisttable.h"

// The VAT rates: name, abbreviation and rate edited in place, the default
// one ticked. The model stores nothing itself: an edit is handed on as a
// request, and the rows follow the store once the page has saved it.
class VatRateTableModel : public RecordListTable
{
    Q_OBJECT

public:
    enum Column { NameColumn, AbbreviationColumn, RateColumn, DefaultColumn };

    explicit VatRateTableModel(QObject *parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // The user typed `text` into a cell of the rate `id`.
    void cellEdited(int id, int column, const QString &text);
    // The user ticked the rate `id` as the default.
    void defaultChosen(int id);
};
