#include "persistence/jsonmembers.h"

#include "foundation/atomicfile.h"
#include "foundation/workthreads.h"
#include "persistence/jsonarray.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

// A small member is written as the document {key: value} makes it, less
// the braces around it. The records of a list are made as text by
// JsonText, which writes what QJsonDocument would, at their depth in the
// file, without a document.

namespace {

constexpr qsizetype kRecordsPerBatch = 256;
QByteArray documentText(const QString &key, const QJsonValue &value)
{
    return QJsonDocument(QJsonObject{{key, value}}).toJson(QJsonDocument::Indented);
}

// "    \"key\": value" out of "{\n    \"key\": value\n}\n".
QByteArray memberText(const QString &key, const QJsonValue &value)
{
    const QByteArray whole = documentText(key, value);
    return whole.mid(2, whole.size() - 5);
}

bool put(QIODevice &device, const char *data, qsizetype size, QString *reason)
{
    return AtomicFile::writeAll(device, QByteArray::fromRawData(data, size), reason);
}

bool put(QIODevice &device, const char *text, QString *reason)
{
    return put(device, text, qsizetype(qstrlen(text)), reason);
}

struct Batch {
    const std::function<void(QByteArray &, qsizetype)> *text = nullptr;
    qsizetype first = 0;
    qsizetype last = 0;
};

// The batch's elements, each on its lines at its depth, joined by ",\n".
QByteArray batchText(const Batch &batch)
{
    QByteArray text;
    for (qsizetype i = batch.first; i < batch.last; ++i) {
        if (i > batch.first)
            text.append(",\n", 2);
        text.append("        ", 8);
        (*batch.text)(text, i);
    }
    return text;
}

} // namespace

QJsonObject JsonMembers::toObject() const
{
    QJsonObject root = m_values;
    for (auto it = m_lists.cbegin(); it != m_lists.cend(); ++it) {
        const QList<QJsonObject> objects =
            JsonArrayDetail::convertInChunks<QJsonObject>(it->count, it->element);
        QJsonArray array;
        for (const QJsonObject &object : objects)
            array.append(object);
        root.insert(it.key(), array);
    }
    return root;
}

bool JsonMembers::write(QIODevice &device, QString *reason, WorkerPool *pool) const
{
    std::optional<WorkerPool> ownPool;
    if (!pool)
        pool = &ownPool.emplace();
    QStringList keys = m_values.keys();
    keys << m_lists.keys();
    std::sort(keys.begin(), keys.end());

    std::vector<Batch> batches;
    QList<QByteArray> valueTexts; // by key position, empty for a list
    for (const QString &key : std::as_const(keys)) {
        const auto list = m_lists.constFind(key);
        if (list == m_lists.cend() || list->count == 0) {
            valueTexts << memberText(key, list == m_lists.cend() ? m_values.value(key) : QJsonArray());
            continue;
        }
        valueTexts << QByteArray();
        for (qsizetype first = 0; first < list->count; first += kRecordsPerBatch)
            batches.push_back(Batch{&list->text, first, std::min(list->count, first + kRecordsPerBatch)});
    }

    // Batches are made ahead on the pool, a bounded number at a time, and
    // written in file order as they are done.
    const size_t ahead = size_t(std::max(2, pool->maxThreadCount() + 1));
    struct Made {
        std::shared_ptr<QByteArray> text;
        WorkerPool::TaskHandle task;
    };
    std::deque<Made> made;
    size_t launched = 0;
    size_t written = 0;
    const auto launch = [&] {
        while (launched < batches.size() && made.size() < ahead) {
            auto text = std::make_shared<QByteArray>();
            const Batch batch = batches[launched];
            const WorkerPool::TaskHandle task = pool->post([text, batch] { *text = batchText(batch); });
            try {
                made.push_back(Made{text, task});
            } catch (...) {
                // Not left to read the lists after the write.
                pool->drop(task);
                throw;
            }
            ++launched;
        }
    };
    // The batches read the lists this object refers to: however the write
    // ends, by an error or by an exception such as a lack of memory, those
    // still running are waited for before anything is let go.
    struct WaitForBatches {
        WorkerPool &pool;
        std::deque<Made> &running;
        ~WaitForBatches()
        {
            for (const Made &batch : running)
                pool.drop(batch.task);
        }
    } waitForBatches{*pool, made};
    const auto fail = [] { return false; };

    if (keys.isEmpty())
        return put(device, "{\n}\n", reason);
    if (!put(device, "{\n", reason))
        return false;
    launch();
    for (qsizetype k = 0; k < keys.size(); ++k) {
        if (k > 0 && !put(device, ",\n", reason))
            return fail();
        if (!valueTexts.at(k).isEmpty()) {
            if (!put(device, valueTexts.at(k).constData(), valueTexts.at(k).size(), reason))
                return fail();
            continue;
        }
        QByteArray head("    ");
        JsonText::appendString(head, keys.at(k));
        head.append(": [\n");
        if (!put(device, head.constData(), head.size(), reason))
            return fail();
        const qsizetype count = m_lists.value(keys.at(k)).count;
        for (qsizetype done = 0; done < count;) {
            pool->wait(made.front().task);
            const QByteArray text = std::move(*made.front().text);
            made.pop_front();
            const Batch &batch = batches[written++];
            launch();
            if (done > 0 && !put(device, ",\n", reason))
                return fail();
            if (!put(device, text.constData(), text.size(), reason))
                return fail();
            done = batch.last;
        }
        if (!put(device, "\n    ]", reason))
            return fail();
    }
    return put(device, "\n}\n", reason);
}
