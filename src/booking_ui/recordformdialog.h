#pragma once

#include <QDialog>

class DataStore;

// What the small record dialogs hold besides their fields: the store and a
// copy of the record they work on, empty for a new one.
template<typename Record>
class RecordFormDialog : public QDialog
{
protected:
    RecordFormDialog(DataStore *store, const Record *record, QWidget *parent)
        : QDialog(parent)
        , m_store(store)
        , m_editing(record != nullptr)
    {
        if (record)
            m_record = *record;
    }

    DataStore *m_store;
    Record m_record;
    // A record was given: the dialog edits it rather than making one.
    const bool m_editing;
};
