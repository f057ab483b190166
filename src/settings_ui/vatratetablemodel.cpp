/*
 * Presents the store's VAT rates as a table and turns edits into requests. The description handed
 * to the base class at construction supplies the headers, the row ids and each cell, which is
 * looked up in the store by id on every call. setData changes no record: it checks the index, the
 * column and the role, then emits a signal, so a cell keeps showing the stored value until the
 * store itself changes.
 */
#include "settings_ui/vatratetablemodel.h"

#include "foundation/numbertext.h"
#include "model/datastore.h"
#include "model/referencedata.h"

namespace {

RecordListTable::Description vatRates()
{
    using Column = VatRateTableModel::Column;
    RecordListTable::Description list;
    list.headers = [] {
        return QStringList{VatRateTableModel::tr("Bezeichnung"), VatRateTableModel::tr("Kürzel"),
                           VatRateTableModel::tr("Satz in %"), VatRateTableModel::tr("Standard")};
    };
    list.ids = [](DataStore &store) { return RecordListTable::idsOf(store.reference().vatRates()); };
    list.cell = [](DataStore &store, int id, int column, int role) -> QVariant {
        const VatRate *rate = store.reference().vatRateById(id);
        // An id whose rate is no longer in the store gives an empty cell.
        if (!rate)
            return QVariant();
        // The tick column answers only the check-state role, so no text stands beside the box.
        if (column == Column::DefaultColumn)
            return role == Qt::CheckStateRole ? QVariant(rate->is_default ? Qt::Checked : Qt::Unchecked) : QVariant();
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QVariant();
        switch (column) {
        case Column::NameColumn:
            return rate->name;
        case Column::AbbreviationColumn:
            return rate->abbreviation;
        case Column::RateColumn:
            // Display and edit roles share this text, so an editor opens on the formatted rate,
            // not on the raw number.
            return NumberText::percent(rate->rate);
        default:
            return QVariant();
        }
    };
    list.listed = ModelChange::VatRate;
    return list;
}

} // namespace

VatRateTableModel::VatRateTableModel(QObject *parent)
    : RecordListTable(vatRates(), parent)
{
}

Qt::ItemFlags VatRateTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return base | (index.column() == DefaultColumn ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool VatRateTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int id = idAt(index.row());
    if (!index.isValid() || id == 0)
        return false;
    if (index.column() == DefaultColumn) {
        // The default is changed by ticking another rate, never by clearing it.
        if (role != Qt::CheckStateRole || value.toInt() != Qt::Checked)
            return false;
        emit defaultChosen(id);
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    // True means only that the request went out: the text is passed on unchecked, even for the
    // rate column.
    emit cellEdited(id, index.column(), value.toString());
    return true;
}
