#pragma once

#include "ui/recordtablemodel.h"

#include <QHash>

// A list of the parts of one invoice. Each row is built once and kept; a
// change builds it anew and tells the view only when it came out different.
template<typename Row>
class InvoiceRowsModel : public RecordTableModel
{
public:
    void setInvoice(int invoiceId)
    {
        if (invoiceId == m_invoiceId)
            return;
        m_invoiceId = invoiceId;
        reload();
    }

protected:
    using RecordTableModel::RecordTableModel;

    int invoiceId() const { return m_invoiceId; }
    // A change to this invoice, or to every invoice, touches every row;
    // so does one of the kinds given with followEvery().
    Touch touchedBy(const ModelChange &change) const override
    {
        const bool thisInvoice =
            change.kind == ModelChange::Invoice && (change.ids.isEmpty() || change.ids.contains(m_invoiceId));
        return thisInvoice ? Touch::everything() : RecordTableModel::touchedBy(change);
    }

    virtual Row buildRow(int id) const = 0;
    const Row &row(int id) const
    {
        auto it = m_rows.find(id);
        if (it == m_rows.end())
            it = m_rows.insert(id, buildRow(id));
        return *it;
    }

    void forget(int id) override { m_rows.remove(id); }
    void forgetAll() override { m_rows.clear(); }
    bool refreshRow(int id) override
    {
        const auto old = m_rows.constFind(id);
        const Row now = buildRow(id);
        const bool changed = old == m_rows.cend() || !(*old == now);
        m_rows.insert(id, now);
        return changed;
    }

private:
    int m_invoiceId = 0;
    mutable QHash<int, Row> m_rows;
};
