/*
 * Hands the description's choices to the base classes, which read it before it is moved.
 */
#include "ui/recordlisttable.h"

RecordListTable::RecordListTable(Description description, QObject *parent)
    : CachedTextTableModel(parent, description.cell ? Tell::Touched : description.tell),
      m_description(std::move(description))
{
    follow(m_description.listed, m_description.shown);
}
