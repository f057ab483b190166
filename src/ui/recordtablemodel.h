#pragma once

#include "model/datastore.h"
#include "model/modelchange.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <initializer_list>
#include <optional>


// A table of model records by id that follows DataStore::changed. A
// subclass says which ids the list shows (in order), what a cell holds and
// which rows a change may touch; this base compares the new id list with
// the shown one and reports removed rows, inserted rows and the touched
// rows that stayed, so a view keeps its selection and scroll position.
// Only a change of kind All, a new store or reload() resets the model.
class RecordTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // What one change means for the rows.
    struct Touch {
        enum Scope { Nothing, Rows, Membership, Everything };
        Scope scope = Nothing;
        QSet<int> ids; // for Rows: the record ids whose cells may differ
        // For Rows: the change moves no record and lists or unlists none
        // but these, so only they are asked about (listedNow), not the
        // whole list read again.
        bool inPlace = false;

        static Touch nothing() { return {}; }
        static Touch rows(const QList<int> &ids) { return {Rows, QSet<int>(ids.cbegin(), ids.cend())}; }
        static Touch rows(QSet<int> ids) { return {Rows, std::move(ids)}; }
        static Touch rowsInPlace(const QList<int> &ids)
        {
            return {Rows, QSet<int>(ids.cbegin(), ids.cend()), true};
        }
        // Which records are listed may differ, no cell of a listed one.
        static Touch membership() { return {Membership, {}}; }
        // Any listed cell may differ.
        static Touch everything() { return {Everything, {}}; }
        // The common rule: a change of the listed records touches the rows
        // it names (all when it names none), a change of one of `shown`
        // (what the cells show besides) everything, any other nothing.
        static Touch following(const ModelChange &change, ModelChange::Kind listed,
                               std::initializer_list<ModelChange::Kind> shown)
        {
            if (change.kind == listed)
                return change.ids.isEmpty() ? everything() : rows(change.ids);
            return std::find(shown.begin(), shown.end(), change.kind) != shown.end() ? everything() : nothing();
        }
    };

    explicit RecordTableModel(QObject *parent = nullptr);

    // Follows this store's changes from now on; null empties the list.
    void setDataStore(DataStore *store);
    DataStore *dataStore() const { return m_store; }
    // Builds the list anew (one reset); for a new filter or a new store.
    void reload();
    // Brings the list up to date without a reset, every listed row counted
    // as changed; for inputs the model cannot see change (the date, a font).
    void resync();

    int idAt(int row) const;
    // -1 when the record is not listed.
    int rowOfId(int id) const;
    const QList<int> &ids() const { return m_ids; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    // For records kept outside the store: the list is read without one and
    // brought up to date through update() instead of the store's changes.
    void setOwnSource(bool own) { m_ownSource = own; }
    void update(const Touch &touch);

    virtual QStringList headers() const = 0;
    // The ids to list now, in list order, each once. Called with a store
    // set, or with the own source.
    virtual QList<int> currentIds() const = 0;
    virtual QVariant cell(int id, int column, int role) const = 0;
    // What a change (never of kind All) means for the listed rows; by
    // default the rule given with follow(), nothing without one.
    virtual Touch touchedBy(const ModelChange &change) const;
    // For a change in place: whether the record is to be listed now; no
    // answer reads the whole list.
    virtual std::optional<bool> listedNow(int id) const
    {
        Q_UNUSED(id)
        return std::nullopt;
    }
    // The common rule (Touch::following) as this model's touchedBy.
    void follow(ModelChange::Kind listed, const QList<ModelChange::Kind> &shown = {});
    // For a list not keyed by the records' ids: a change of any of these
    // kinds touches every row.
    void followEvery(const QList<ModelChange::Kind> &kinds);
    // The cached cells of a record (or of all) are out of date.
    virtual void forget(int id) { Q_UNUSED(id) }
    virtual void forgetAll() {}
    // A listed record a change may have altered: false when its cells
    // stayed the same, so the view is not told. The default forgets the
    // record and counts it as changed.
    virtual bool refreshRow(int id)
    {
        forget(id);
        return true;
    }

private:
    void onModelChanged(const ModelChange &change);
    void sync(const Touch &touch);
    // True when every record a change in place names is listed as before.
    bool listingKept(const Touch &touch);
    // Tells the view of those of these listed records whose cells changed.
    void reportChanged(const QList<int> &ids);
    void rebuildRowIndex(int fromRow);
    QList<int> readIds();
    bool listing() const { return m_store || m_ownSource; }

    QPointer<DataStore> m_store;
    QList<int> m_ids;
    QHash<int, int> m_rowOfId;
    bool m_reading = false;
    bool m_ownSource = false;
    // The rule of follow(); All while no kind is listed.
    ModelChange::Kind m_listed = ModelChange::All;
    QList<ModelChange::Kind> m_shown;
};
