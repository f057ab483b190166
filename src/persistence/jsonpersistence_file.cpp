// Reading and writing the data file on disk, plain and compressed.

#include "persistence/jsonpersistence.h"

#include "persistence/fastjsonreader.h"
#include "persistence/jsonoutline.h"
#include "persistence/jsonarray.h"
#include "persistence/savefile.h"

#include "model/loadlimits.h"
#include "foundation/freedmemory.h"

#include <QBuffer>
#include <QDir>
#include <QException>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QScopeGuard>

#include <zlib.h>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <limits>
#include <new>

namespace {

void setLastError(const QString &text, QString &error, DataStore &store)
{
    error = text;
    store.setLastError(text);
}

// A compressed file is a 4-byte big-endian length and a zlib stream. Accept
// only a zlib header after the length and a length that zlib could reach
// from this many bytes.
quint64 declaredLength(const QByteArray &bytes)
{
    const auto byte = [&bytes](int i) { return quint64(quint8(bytes.at(i))); };
    return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

bool looksCompressed(const QByteArray &bytes)
{
    if (bytes.size() < 6)
        return false;
    const quint64 expected = declaredLength(bytes);
    const quint32 cmf = quint8(bytes.at(4));
    const quint32 flg = quint8(bytes.at(5));
    const bool zlibHeader = (cmf & 0x0f) == 8 && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0;
    const quint64 maxRatio = 1032; // deflate's best case
    return zlibHeader && expected > 0 && expected <= quint64(bytes.size()) * maxRatio;
}

// More than any data file of ours; a length beyond it is refused unread.
constexpr quint64 kMaxPlainBytes = quint64(512) * 1024 * 1024;

// The record lists inside records: an invoice's payments and positions,
// an offer's or confirmation's positions, a payment plan's entries.
const QByteArrayList kNestedRecordLists = {"payments", "positions", "entries"};

enum class Inflated { Ok, Damaged, TooLarge, TooManyEmptyEntries };

// Inflates piece by piece, so that memory follows what the stream holds and
// not what its length claims, and stops one byte past the stated length.
// The text's entries without content are counted as it comes: past the
// bound the rest is only counted, not kept, so that a small file of them
// costs no text of hundreds of megabytes.
Inflated inflateCompressed(const QByteArray &bytes, QByteArray &plain, qint64 &emptyEntries)
{
    plain.clear();
    if (!looksCompressed(bytes) || quint64(bytes.size()) > std::numeric_limits<uInt>::max())
        return Inflated::Damaged;
    const quint64 declared = declaredLength(bytes);
    if (declared > kMaxPlainBytes)
        return Inflated::TooLarge;

    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        return Inflated::Damaged;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData() + 4));
    stream.avail_in = uInt(bytes.size() - 4);
    JsonOutline outline;
    outline.countBlankEntries(kNestedRecordLists);
    const qint64 allowed = LoadLimits::allowedEmptyEntries(qint64(declared));
    constexpr quint64 chunk = 1024 * 1024;
    QByteArray counted; // the one piece held once the text is given up
    quint64 total = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        QByteArray &into = counted.isNull() ? plain : counted;
        const qsizetype before = counted.isNull() ? plain.size() : 0;
        const qsizetype room = qsizetype(std::min<quint64>(declared - total + 1, chunk));
        into.resize(before + room);
        stream.next_out = reinterpret_cast<Bytef *>(into.data() + before);
        stream.avail_out = uInt(room);
        // Z_BUF_ERROR: the input ended before the stream did.
        status = inflate(&stream, Z_NO_FLUSH);
        into.resize(into.size() - qsizetype(stream.avail_out));
        total += quint64(into.size() - before);
        if ((status != Z_OK && status != Z_STREAM_END) || total > declared)
            break;
        outline.feed(into.constData() + before, into.size() - before);
        if (counted.isNull() && outline.blankEntries() > allowed) {
            plain = QByteArray();
            counted = QByteArray(qsizetype(chunk), Qt::Uninitialized);
        }
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END || total > declared) {
        plain.clear();
        return Inflated::Damaged;
    }
    if (!counted.isNull()) {
        emptyEntries = outline.blankEntries();
        return Inflated::TooManyEmptyEntries;
    }
    return Inflated::Ok;
}


// The whole file with room for the fast parser behind it, so that it is
// parsed where it lies rather than copied.
bool readPadded(QFile &file, QByteArray &bytes)
{
    const qint64 size = file.size();
    const qint64 room = qint64(FastJsonReader::padding());
    if (size > 0 && size < std::numeric_limits<qsizetype>::max() / 2 - room) {
        bytes.reserve(qsizetype(size + room));
        bytes.resize(qsizetype(size));
        if (file.read(bytes.data(), size) == size && file.atEnd())
            return true;
        if (!file.seek(0))
            return false;
    }
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

#ifdef Q_OS_UNIX
// A file mapped read-only with the fast parser's room behind it, whatever
// its size: zero pages are reserved first and the file is mapped over their
// start. Its pages may be given back while it is read.
class PaddedMapping
{
public:
    PaddedMapping(int descriptor, qint64 size)
    {
        const qint64 page = sysconf(_SC_PAGESIZE);
        m_length = std::size_t((size + qint64(FastJsonReader::padding()) + page - 1) / page * page);
        void *region = mmap(nullptr, m_length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (region == MAP_FAILED)
            return;
        if (mmap(region, std::size_t(size), PROT_READ, MAP_PRIVATE | MAP_FIXED, descriptor, 0) == MAP_FAILED) {
            munmap(region, m_length);
            return;
        }
        m_data = static_cast<const char *>(region);
    }
    ~PaddedMapping()
    {
        if (m_data)
            munmap(const_cast<char *>(m_data), m_length);
    }
    PaddedMapping(const PaddedMapping &) = delete;
    PaddedMapping &operator=(const PaddedMapping &) = delete;

    const char *data() const { return m_data; }

private:
    const char *m_data = nullptr;
    std::size_t m_length = 0;
};
#endif

// Runs `read` (content, error -> success) with the entries without content
// counted against the size of the text, and turns a lack of memory into a
// refusal. Content only comes out of a read that succeeded within bounds.
template<typename Read>
bool readBounded(qint64 textBytes, ModelData &content, QString &error, const QString &path, Read read)
{
    EmptyEntryCount count(textBytes);
    const EmptyEntryCount::Scope scope(&count);
    return LoadLimits::guarded(
        [&] {
            ModelData result;
            const bool ok = read(result, error);
            if (count.exceeded()) {
                error = LoadLimits::tooManyEmptyEntriesInFile(count.count(), path);
                return false;
            }
            if (ok)
                content = std::move(result);
            return ok;
        },
        [&] {
            error = LoadLimits::outOfMemory();
            return false;
        });
}

} // namespace

namespace {

bool contentOfText(const QByteArray &text, ModelData &content, QString &error, const SecretCodec *codec,
                   const QString &path)
{
    error.clear();
    return readBounded(text.size(), content, error, path, [&text, codec](ModelData &read, QString &reason) {
        if (std::optional<ModelData> fast = FastJsonReader::contentFromText(text, codec)) {
            read = std::move(*fast);
            return true;
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
            reason = JsonPersistence::tr("JSON-Fehler: %1").arg(parseError.errorString());
            return false;
        }
        read = JsonPersistence::contentFromJson(document.object(), codec);
        return true;
    });
}

} // namespace

bool JsonPersistence::contentFromText(const QByteArray &text, ModelData &content, QString &error,
                                      const SecretCodec *codec)
{
    return contentOfText(text, content, error, codec, QString());
}

namespace {

bool outOfMemoryIn(QString &error)
{
    error = LoadLimits::outOfMemory();
    return false;
}

bool readPlainFile(const QString &path, ModelData &content, QString &error, const SecretCodec *codec)
{
    error.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = JsonPersistence::tr("Datei konnte nicht geöffnet werden: %1").arg(path);
        return false;
    }
    // Mapped, the file is parsed where it lies, without a copy in memory.
    // The parser reads a little past the end: elsewhere than on Unix that
    // stays within the last page unless the file ends too close to a page
    // boundary.
    const qint64 size = file.size();
#ifdef Q_OS_UNIX
    const bool mappable = size > 0 && size < std::numeric_limits<qsizetype>::max() / 2;
#else
    const qint64 page = 4096;
    const bool mappable = size > 0 && size % page != 0 && page - size % page >= qint64(FastJsonReader::padding());
#endif
    if (mappable) {
#ifdef Q_OS_UNIX
        const PaddedMapping mapping(file.handle(), size);
        const char *mapped = mapping.data();
#else
        const char *mapped = reinterpret_cast<const char *>(file.map(0, size));
#endif
        if (mapped) {
            const QByteArray view = QByteArray::fromRawData(mapped, qsizetype(size));
            bool taken = false;
            const bool ok = readBounded(size, content, error, path, [&view, &taken, codec](ModelData &read, QString &) {
                std::optional<ModelData> fast = FastJsonReader::contentFromMappedText(view, codec);
                taken = fast.has_value();
                if (taken)
                    read = std::move(*fast);
                return taken;
            });
#ifndef Q_OS_UNIX
            file.unmap(reinterpret_cast<uchar *>(const_cast<char *>(mapped)));
#endif
            if (ok) {
                error.clear();
                return true;
            }
            // Refused for its size or its entries: Qt's parser would not fare better.
            if (taken || !error.isEmpty())
                return false;
            if (!file.seek(0)) {
                error = JsonPersistence::tr("Datei konnte nicht geöffnet werden: %1").arg(path);
                return false;
            }
        }
    }
    QByteArray bytes;
    bool read = false;
    if (!LoadLimits::guarded([&] { read = readPadded(file, bytes); return true; },
                             [&] { return outOfMemoryIn(error); }))
        return false;
    if (!read) {
        error = JsonPersistence::tr("Datei konnte nicht geöffnet werden: %1").arg(path);
        return false;
    }
    file.close();
    return contentOfText(bytes, content, error, codec, path);
}

// The reader's out-of-memory message knows no path; here it names the file.
bool namingTheFile(bool read, QString &error, const QString &path)
{
    if (!read && error == LoadLimits::outOfMemory())
        error = LoadLimits::outOfMemory(path);
    return read;
}

} // namespace

bool JsonPersistence::readContentFile(const QString &path, ModelData &content, QString &error,
                                      const SecretCodec *codec)
{
    const bool read = LoadLimits::guarded([&] { return readPlainFile(path, content, error, codec); },
                                          [&] { return outOfMemoryIn(error); });
    return namingTheFile(read, error, path);
}

JsonPersistence::JsonReadResult JsonPersistence::readJsonFile(const QString &path)
{
    JsonReadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        result.error = tr("Datei konnte nicht geöffnet werden: %1").arg(path);
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    file.close();
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        result.error = tr("JSON-Fehler: %1").arg(parseError.errorString());
        return result;
    }
    result.root = document.object();
    result.ok = true;
    return result;
}

bool JsonPersistence::loadFromFileWithError(DataStore &store, const QString &path, QString &error)
{
    // What the read's threads and the content replaced freed goes back.
    const auto giveBack = qScopeGuard([] { FreedMemory::giveBack(); });
    error.clear();
    store.setLastError(QString());
    ModelData content;
    QString reason;
    if (!readContentFile(path, content, reason, store.secretCodec().get())) {
        setLastError(reason, error, store);
        return false;
    }
    return loadContent(store, std::move(content), error, path);
}

bool JsonPersistence::loadFromFile(DataStore &store, const QString &path)
{
    QString error;
    return loadFromFileWithError(store, path, error);
}

bool JsonPersistence::loadFromJson(DataStore &store, const QJsonObject &root, QString &error,
                                   const QString &dataFilePath)
{
    // Parsing takes no lock; only the commit does.
    return loadContent(store, contentFromJson(root, store.secretCodec().get()), error, dataFilePath);
}

bool JsonPersistence::loadContent(DataStore &store, ModelData &&content, QString &error,
                                  const QString &dataFilePath)
{
    error.clear();
    store.setLastError(QString());
    const QString idError = idRangeError(content);
    if (!idError.isEmpty()) {
        setLastError(idError, error, store);
        return false;
    }
    // Should memory run out, the model keeps its content (DataStore::replaceContent).
    return LoadLimits::guarded(
        [&] {
            commit(store, std::move(content), dataFilePath);
            return true;
        },
        [&] {
            setLastError(LoadLimits::outOfMemory(dataFilePath), error, store);
            return false;
        });
}

bool JsonPersistence::loadFromJsonObject(DataStore &store, const QJsonObject &root, QString &error)
{
    return loadFromJson(store, root, error, QString());
}

QByteArray JsonPersistence::serialize(const DataStore &store)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeContent(snapshot(store), buffer, nullptr, nullptr, store.secretCodec().get());
    return bytes;
}

namespace {

// A save that runs out of memory: the save file was cancelled on the way
// out, so the target is as it was.
bool outOfMemoryInSave(QString *error, const QString &path)
{
    if (error)
        *error = LoadLimits::outOfMemoryForSave(path);
    return false;
}

} // namespace

bool JsonPersistence::saveToFile(const DataStore &store, const QString &path, QString *error)
{
    return LoadLimits::guarded(
        [&] {
            const ModelData content = snapshot(store);
            const std::shared_ptr<const SecretCodec> codec = store.secretCodec();
            return writeFileAtomically(
                path,
                [&content, &codec](QIODevice &device, QString *reason) {
                    return writeContent(content, device, reason, nullptr, codec.get());
                },
                error, QIODevice::Text);
        },
        [&] { return outOfMemoryInSave(error, path); });
}

bool JsonPersistence::saveCompressed(const DataStore &store, const QString &path, QString *error)
{
    return LoadLimits::guarded(
        [&] {
            // The payload is byte for byte the plain file, with its line ends.
            QByteArray plain = serialize(store);
#ifdef Q_OS_WIN
            plain.replace("\n", "\r\n");
#endif
            return writeFileAtomically(path, qCompress(plain, 9), error);
        },
        [&] { return outOfMemoryInSave(error, path); });
}

namespace {

bool readPackedFile(const QString &path, ModelData &content, QString &error, bool *compressed,
                    const SecretCodec *codec)
{
    error.clear();
    if (compressed)
        *compressed = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = JsonPersistence::tr("Datei konnte nicht geöffnet werden: %1").arg(path);
        return false;
    }
    QByteArray plain;
    try {
        const QByteArray packed = file.readAll();
        file.close();
        if (compressed)
            *compressed = looksCompressed(packed);
        qint64 emptyEntries = 0;
        const Inflated inflated = inflateCompressed(packed, plain, emptyEntries);
        if (inflated == Inflated::TooManyEmptyEntries) {
            error = LoadLimits::tooManyEmptyEntriesInFile(emptyEntries, path);
            return false;
        }
        if (inflated == Inflated::TooLarge) {
            error = JsonPersistence::tr("Die Datei ist zu groß zum Entpacken (mehr als %1 MB): %2")
                        .arg(kMaxPlainBytes / (1024 * 1024))
                        .arg(QDir::toNativeSeparators(path));
            return false;
        }
        if (inflated != Inflated::Ok || plain.isEmpty()) {
            error = JsonPersistence::tr("Fehler beim Dekomprimieren der Datei: %1").arg(QDir::toNativeSeparators(path));
            return false;
        }
        plain.reserve(plain.size() + qsizetype(FastJsonReader::padding()));
    } catch (const std::bad_alloc &) {
        error = LoadLimits::outOfMemory();
        return false;
    }
    return contentOfText(plain, content, error, codec, path);
}

} // namespace

bool JsonPersistence::readCompressedContent(const QString &path, ModelData &content, QString &error,
                                            bool *compressed, const SecretCodec *codec)
{
    const bool read = LoadLimits::guarded([&] { return readPackedFile(path, content, error, compressed, codec); },
                                          [&] { return outOfMemoryIn(error); });
    return namingTheFile(read, error, path);
}

bool JsonPersistence::loadCompressed(DataStore &store, const QString &path, QString &error)
{
    error.clear();
    store.setLastError(QString());
    ModelData content;
    QString reason;
    if (!readCompressedContent(path, content, reason, nullptr, store.secretCodec().get())) {
        setLastError(reason, error, store);
        return false;
    }
    return loadContent(store, std::move(content), error, QString());
}

bool JsonPersistence::loadCompressed(DataStore &store, const QString &path)
{
    QString error;
    return loadCompressed(store, path, error);
}

QString JsonPersistence::findLinkedZqdb(const QString &dataFilePath)
{
    if (dataFilePath.isEmpty())
        return QString();
    const QString folder = QFileInfo(dataFilePath).absolutePath();
    // Not from initializer lists: their allocation goes unchecked.
    QStringList candidates;
    candidates << folder + QStringLiteral("/backups") << QDir::cleanPath(folder + QStringLiteral("/../backups"))
               << folder;
    for (const QString &candidate : candidates) {
        const QDir dir(candidate);
        if (!dir.exists())
            continue;
        const QFileInfoList matches =
            dir.entryInfoList(QStringList(QStringLiteral("*.zqdb")), QDir::Files, QDir::Time);
        if (!matches.isEmpty())
            return matches.first().absoluteFilePath();
    }
    return QString();
}

QString JsonPersistence::linkedZqdbPath(const DataStore &store)
{
    return store.linkedZqdbPath();
}
