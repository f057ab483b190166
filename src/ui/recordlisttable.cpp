#include "ui/recordlisttable.h"

RecordListTable::RecordListTable(Description description, QObject *parent)
    : CachedTextTableModel(parent, description.cell ? Tell::Touched : description.tell),
      m_description(std::move(description))
{
    follow(m_description.listed, m_description.shown);
}

QStringList RecordListTable::headers() const
{
    return m_description.headers();
}

QList<int> RecordListTable::currentIds() const
{
    return m_description.ids(*dataStore());
}

QVariant RecordListTable::cell(int id, int column, int role) const
{
    if (m_description.cell)
        return m_description.cell(*dataStore(), id, column, role);
    return CachedTextTableModel::cell(id, column, role);
}

QStringList RecordListTable::buildRow(int id) const
{
    return m_description.row ? m_description.row(*dataStore(), id) : QStringList();
}
