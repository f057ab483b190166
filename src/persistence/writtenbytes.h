#pragma once

#include <QIODevice>
#include <QString>

#include <functional>

class QFile;

// What a writer put into a file, as much as a copy of it must match: the
// number of bytes and a running checksum of them. The sum is CRC-32C by
// the processor's own instruction where it has one (several GB/s, so a
// copy is checked at the cost of reading it), else zlib's CRC-32. Sums
// are only compared within one run of the program, never stored.
struct WrittenBytes
{
    qint64 size = 0;
    quint32 checksum = 0;

    void add(const char *data, qint64 length);

    bool operator==(const WrittenBytes &other) const
    {
        return size == other.size && checksum == other.checksum;
    }
    bool operator!=(const WrittenBytes &other) const { return !(*this == other); }

    // Of a whole file, read in pieces; false with `reason` when it cannot be read.
    static bool ofFile(const QString &path, WrittenBytes *bytes, QString *reason = nullptr);

    // Adds the bytes of an open file from its position to its end; false
    // with `reason` when they cannot all be read (then partly added).
    bool addRest(QFile &file, QString *reason = nullptr);
    // Adds the bytes of the open file `handle` from `from` to `to`; false
    // when they cannot all be read (then partly added).
    bool addRange(int handle, qint64 from, qint64 to);

    // Hands an open file from its position to `take` in pieces of at most
    // 1 MiB, until its end or until `take` returns false (then false). Mapped
    // a window at a time where the system allows, which spares copying
    // every byte out of the page cache; read otherwise. False with `reason`
    // when it cannot be read.
    using Take = std::function<bool(const char *data, qint64 length)>;
    static bool readPieces(QFile &file, const Take &take, QString *reason = nullptr);
};

// Passes every write on to `target` and keeps the WrittenBytes of what
// reached it. Line ends of a target in text mode are translated here, so
// that the sum is of the bytes in the file.
class ChecksummingDevice : public QIODevice
{
public:
    ChecksummingDevice(QIODevice &target, WrittenBytes &bytes);
    ~ChecksummingDevice() override;

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override;

private:
    QIODevice &m_target;
    WrittenBytes &m_bytes;
    bool m_targetText = false;
};
