#pragma once

#include "model/recordlist.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

class QIODevice;
class QThreadPool;

// The members of the data file's top-level object while they are put
// together. A small member is kept as its value; a record list is kept as
// the list and its converter, so its objects are made only when they are
// needed: all at once for the tree (toObject), a batch at a time for the
// stream (write). The lists are referenced, not copied: the content they
// come from must outlive this object.
class JsonMembers
{
public:
    void insert(const QString &key, const QJsonValue &value) { m_values.insert(key, value); }
    template<typename T, typename Writer>
    void insertRecords(const QString &key, const QList<T> &records, Writer write)
    {
        m_lists.insert(key, RecordList{records.size(), [&records, write](qsizetype i) {
                                           return write(records.at(i));
                                       }});
    }
    template<typename T, typename Writer>
    void insertRecords(const QString &key, const ::RecordList<T> &records, Writer write)
    {
        m_lists.insert(key, RecordList{records.size(), [&records, write](qsizetype i) {
                                           return write(records.at(i));
                                       }});
    }
    // The members held as values, for changes made to them before writing.
    QJsonObject &values() { return m_values; }

    // The whole object, as one tree.
    QJsonObject toObject() const;
    // The object's text, byte for byte what QJsonDocument::Indented makes of
    // toObject(), written to the device piece by piece: at no time is more
    // than a few batches of records held as objects or text. The batches
    // are made on `pool` (null: the global one). False when a write fails,
    // with the system's reason in `reason` (when given).
    bool write(QIODevice &device, QString *reason = nullptr, QThreadPool *pool = nullptr) const;

private:
    struct RecordList {
        qsizetype count = 0;
        std::function<QJsonObject(qsizetype)> element;
    };

    QJsonObject m_values;
    QMap<QString, RecordList> m_lists;
};
