#include "settings_ui/vatratetablemodel.h"

#include "foundation/numbertext.h"
#include "model/datastore.h"
#include "model/referencedata.h"

VatRateTableModel::VatRateTableModel(QObject *parent)
    : RecordTableModel(parent)
{
}

QStringList VatRateTableModel::headers() const
{
    return {tr("Bezeichnung"), tr("Kürzel"), tr("Satz in %"), tr("Standard")};
}

QList<int> VatRateTableModel::currentIds() const
{
    QList<int> ids;
    for (const VatRate &rate : dataStore()->reference().vatRates())
        ids.append(rate.id);
    return ids;
}

QVariant VatRateTableModel::cell(int id, int column, int role) const
{
    const VatRate *rate = dataStore()->reference().vatRateById(id);
    if (!rate)
        return QVariant();
    if (column == DefaultColumn)
        return role == Qt::CheckStateRole ? QVariant(rate->is_default ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    switch (column) {
    case NameColumn:
        return rate->name;
    case AbbreviationColumn:
        return rate->abbreviation;
    case RateColumn:
        return NumberText::percent(rate->rate);
    default:
        return QVariant();
    }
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
    emit cellEdited(id, index.column(), value.toString());
    return true;
}

RecordTableModel::Touch VatRateTableModel::touchedBy(const ModelChange &change) const
{
    return Touch::following(change, ModelChange::VatRate, {});
}
