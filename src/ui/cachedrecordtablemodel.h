#pragma once

#include "ui/recordrowcache.h"
#include "ui/recordtablemodel.h"

#include <QStringList>
#include <QVariant>

// A RecordTableModel whose cells come from one Row a record, built by the
// subclass when the view first asks and kept until a change touches the
// record. By default a touched row is built again and the view told only
// when it differs, so Row needs operator==.
template<typename Row>
class CachedRecordTableModel : public RecordTableModel
{
public:
    // Which touched rows the view is told of.
    enum class Tell {
        Differing, // rows it has read whose cells differ now
        Touched,   // every touched row, read or not
    };

    explicit CachedRecordTableModel(QObject *parent = nullptr, Tell tell = Tell::Differing)
        : RecordTableModel(parent), m_tell(tell)
    {
    }

protected:
    // What a listed record shows now.
    virtual Row buildRow(int id) const = 0;
    // The record's row as the view was told of it.
    const Row &row(int id) const
    {
        return m_rows.get(id, [this](int key) { return buildRow(key); });
    }

    void forget(int id) final { m_rows.forget(id); }
    void forgetAll() final { m_rows.clear(); }
    bool refreshRow(int id) final
    {
        if (m_tell == Tell::Touched)
            return RecordTableModel::refreshRow(id);
        return m_rows.refresh(id, [this](int key) { return buildRow(key); });
    }

private:
    const Tell m_tell;
    mutable RecordRowCache<Row> m_rows;
};

// Rows of plain texts, one a column, shown under Qt::DisplayRole.
class CachedTextTableModel : public CachedRecordTableModel<QStringList>
{
public:
    using CachedRecordTableModel::CachedRecordTableModel;

protected:
    QVariant cell(int id, int column, int role) const override
    {
        return role == Qt::DisplayRole ? text(id, column) : QVariant();
    }
    // Null past the row's end.
    QVariant text(int id, int column) const
    {
        const QStringList &texts = row(id);
        return column < texts.size() ? QVariant(texts.at(column)) : QVariant();
    }
};
