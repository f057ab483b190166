#pragma once

#include "model/bookingitems.h"
#include "model/documents.h"

#include <QHash>
#include <QList>

class DataStore;

// The letters and stored documents of one booking as its windows list
// them, read once per change: each record once, in the model's order, and
// found again by id.
class BookingDocumentRecords
{
public:
    template<typename Record>
    class Records
    {
    public:
        const QList<int> &ids() const { return m_ids; }
        const Record *find(int id) const
        {
            const auto it = m_byId.constFind(id);
            return it == m_byId.cend() ? nullptr : &*it;
        }
        void assign(const QList<Record> &records)
        {
            clear();
            for (const Record &record : records) {
                if (m_byId.contains(record.id))
                    continue;
                m_ids.append(record.id);
                m_byId.insert(record.id, record);
            }
        }
        void clear()
        {
            m_ids.clear();
            m_byId.clear();
        }

    private:
        QList<int> m_ids;
        QHash<int, Record> m_byId;
    };

    // Empty without a store.
    void read(DataStore *store, int bookingId);

    Records<Correspondence> letters;
    Records<Invoice> invoices;
    Records<Offer> offers;
    Records<Confirmation> confirmations;
};
