#pragma once

#include "ui/cachedrecordtablemodel.h"

#include <functional>

// A list of store records given by a description instead of a class of its
// own: its headers, the ids it lists, what a row shows and the change rule
// of RecordTableModel::follow().
class RecordListTable : public CachedTextTableModel
{
    Q_OBJECT

public:
    using CellFunction = std::function<QVariant(DataStore &store, int id, int column, int role)>;

    struct Description {
        std::function<QStringList()> headers;
        // The ids to list, in order, each once.
        std::function<QList<int>(DataStore &store)> ids;
        // A row's texts, one a column, under Qt::DisplayRole; built when
        // the view first asks and kept until a change touches the record.
        std::function<QStringList(DataStore &store, int id)> row;
        // Instead of row: each cell by role, read whenever the view asks;
        // every touched row is told.
        CellFunction cell;
        // A change of `listed` touches the rows it names, one of `shown`
        // every row; with `listed` left at All only `shown` counts.
        ModelChange::Kind listed = ModelChange::All;
        QList<ModelChange::Kind> shown;
        // For row: which touched rows the view is told of.
        Tell tell = Tell::Differing;
    };

    explicit RecordListTable(Description description, QObject *parent = nullptr);

    // The cells of a one-column list of named records: the name, the id
    // under Qt::UserRole and what `more` gives for other roles; nothing for
    // a record `find` does not know.
    template<typename Record>
    static CellFunction nameColumn(std::function<const Record *(DataStore &store, int id)> find,
                                   std::function<QVariant(DataStore &store, const Record &record, int role)> more)
    {
        return [find = std::move(find), more = std::move(more)](DataStore &store, int id, int column,
                                                                int role) -> QVariant {
            const Record *record = column == 0 ? find(store, id) : nullptr;
            if (!record)
                return QVariant();
            if (role == Qt::DisplayRole)
                return record->name;
            return role == Qt::UserRole ? QVariant(id) : more(store, *record, role);
        };
    }

    // The records' ids in their order, for Description::ids.
    template<typename Records>
    static QList<int> idsOf(const Records &records)
    {
        QList<int> ids;
        ids.reserve(records.size());
        for (const auto &record : records)
            ids.append(record.id);
        return ids;
    }

protected:
    QStringList headers() const override { return m_description.headers(); }
    QList<int> currentIds() const override { return m_description.ids(*dataStore()); }
    QVariant cell(int id, int column, int role) const override
    {
        if (m_description.cell)
            return m_description.cell(*dataStore(), id, column, role);
        return CachedTextTableModel::cell(id, column, role);
    }
    QStringList buildRow(int id) const override
    {
        return m_description.row ? m_description.row(*dataStore(), id) : QStringList();
    }

private:
    const Description m_description;
};
