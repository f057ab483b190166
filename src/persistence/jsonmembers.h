#pragma once

#include "persistence/jsonfields.h"
#include "persistence/jsontext.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <type_traits>

class QIODevice;
class WorkerPool;

// The members of the data file's top-level object while they are put
// together. A small member is kept as its value; a record list is kept as
// the list and its converters, so that nothing is made before it is
// needed: all objects at once for the tree (toObject), the records' text
// a batch at a time for the stream (write). The lists are referenced, not
// copied: the content they come from must outlive this object.
class JsonMembers
{
public:
    void insert(const QString &key, const QJsonValue &value) { m_values.insert(key, value); }
    template<typename List, typename Writer>
    void insertRecords(const QString &key, const List &records, Writer write)
    {
        insertRecords(key, records, write, [write](QByteArray &out, const auto &record, int depth) {
            JsonText::appendValue(out, QJsonObject(write(record)), depth);
        });
    }
    // With the text of a record made by `writeText(out, record, depth)`,
    // the same bytes as the object `write` gives, without the object.
    template<typename List, typename Writer, typename TextWriter>
    void insertRecords(const QString &key, const List &records, Writer write, TextWriter writeText)
    {
        m_lists.insert(key, RecordList{records.size(),
                                       [&records, write](qsizetype i) { return QJsonObject(write(records.at(i))); },
                                       [&records, writeText](QByteArray &out, qsizetype i) {
                                           writeText(out, records.at(i), kRecordDepth);
                                       }});
    }
    // Records that the field table writes whole.
    template<typename List>
    void insertTableRecords(const QString &key, const List &records)
    {
        using Record = std::decay_t<decltype(records.at(0))>;
        insertRecords(key, records, JsonFields::toJson<Record>,
                      [](QByteArray &out, const Record &record, int depth) {
                          JsonFields::appendText(out, record, depth);
                      });
    }
    // The members held as values, for changes made to them before writing.
    QJsonObject &values() { return m_values; }

    // The whole object, as one tree.
    QJsonObject toObject() const;
    // The object's text, byte for byte what QJsonDocument::Indented makes of
    // toObject(), written to the device piece by piece: at no time is more
    // than a few batches of records held as objects or text. The batches
    // are made on `pool` (null: one of the write's own). False when a write fails,
    // with the system's reason in `reason` (when given).
    bool write(QIODevice &device, QString *reason = nullptr, WorkerPool *pool = nullptr) const;

private:
    // A record of a list in the file: {"key": [record, ...]} in the root.
    static constexpr int kRecordDepth = 2;

    struct RecordList {
        qsizetype count = 0;
        std::function<QJsonObject(qsizetype)> element;
        // Appends the text of the element at its depth in the file.
        std::function<void(QByteArray &, qsizetype)> text;
    };

    QJsonObject m_values;
    QMap<QString, RecordList> m_lists;
};
