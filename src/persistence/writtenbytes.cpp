#include "persistence/writtenbytes.h"

#include "foundation/fileerrortext.h"

#include <QFile>
#include <QFileDevice>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <zlib.h>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#if defined(__GNUC__) && defined(__x86_64__)
#include <nmmintrin.h>
#define QUELMONT_CRC32C_SSE42 1
#endif

namespace {

using SumFunction = quint32 (*)(quint32 sum, const char *data, qint64 length);

quint32 zlibCrc32(quint32 sum, const char *data, qint64 length)
{
    uLong value = sum;
    while (length > 0) {
        const uInt piece = uInt(std::min<qint64>(length, 1 << 30));
        value = crc32(value, reinterpret_cast<const Bytef *>(data), piece);
        data += piece;
        length -= piece;
    }
    return quint32(value);
}

#ifdef QUELMONT_CRC32C_SSE42
// CRC-32C's polynomial, bit-reversed.
const quint32 kCrc32cPolynomial = 0x82f63b78u;

// a * b modulo the polynomial, both bit-reversed.
quint32 multiplyModulo(quint32 a, quint32 b)
{
    quint32 product = 0;
    for (quint32 bit = 1u << 31; bit != 0; bit >>= 1) {
        if (a & bit)
            product ^= b;
        b = (b & 1) ? (b >> 1) ^ kCrc32cPolynomial : b >> 1;
    }
    return product;
}

// x to the power of 8 * bytes, modulo the polynomial: what moves a
// register's value past that many zero bytes.
quint32 shiftPast(qint64 bytes)
{
    quint32 power = 1u << 31; // x^0
    quint32 square = 1u << 23; // x^8
    for (quint64 n = quint64(bytes); n != 0; n >>= 1) {
        if (n & 1)
            power = multiplyModulo(square, power);
        square = multiplyModulo(square, square);
    }
    return power;
}

__attribute__((target("sse4.2"))) quint64 crc32cWords(quint64 value, const char *data, qint64 words)
{
    for (; words > 0; --words, data += 8) {
        quint64 word;
        std::memcpy(&word, data, 8);
        value = _mm_crc32_u64(value, word);
    }
    return value;
}

// The instruction waits for its previous result, so one stream of words
// runs at a third of what it could: a large piece is summed as three
// streams side by side, joined at the end.
const qint64 kThreeStreamsFrom = 3 * 4096;

__attribute__((target("sse4.2"))) quint32 crc32c(quint32 sum, const char *data, qint64 length)
{
    quint64 value = ~sum;
    while (length >= kThreeStreamsFrom) {
        const qint64 words = length / 24;
        const qint64 block = words * 8;
        const char *b = data + block;
        const char *c = b + block;
        quint64 valueB = 0;
        quint64 valueC = 0;
        for (qint64 i = 0; i < block; i += 8) {
            quint64 wordA, wordB, wordC;
            std::memcpy(&wordA, data + i, 8);
            std::memcpy(&wordB, b + i, 8);
            std::memcpy(&wordC, c + i, 8);
            value = _mm_crc32_u64(value, wordA);
            valueB = _mm_crc32_u64(valueB, wordB);
            valueC = _mm_crc32_u64(valueC, wordC);
        }
        const quint32 past = shiftPast(block);
        value = multiplyModulo(past, multiplyModulo(past, quint32(value)) ^ quint32(valueB)) ^ quint32(valueC);
        data += 3 * block;
        length -= 3 * block;
    }
    value = crc32cWords(value, data, length / 8);
    data += length / 8 * 8;
    length %= 8;
    quint32 tail = quint32(value);
    while (length-- > 0)
        tail = _mm_crc32_u8(tail, quint8(*data++));
    return ~tail;
}
#endif

SumFunction sumFunction()
{
    static const SumFunction chosen = [] {
#ifdef QUELMONT_CRC32C_SSE42
        if (__builtin_cpu_supports("sse4.2"))
            return &crc32c;
#endif
        return &zlibCrc32;
    }();
    return chosen;
}

const qint64 kSumPieceBytes = 1 << 20;
const qint64 kMapWindowBytes = 32 * kSumPieceBytes;

#ifdef Q_OS_LINUX
enum class Mapped { Through, Stopped, Unmappable };

// Hands the bytes of `handle` from `at` to `end` to `take`, mapped a window
// at a time: windows of bounded size, so a large file takes no address
// space of its size, which may be short under a cap. By the system's own
// call: QFile::map keeps a table of its maps whose insert cannot fail
// cleanly when memory runs out. `at` ends where the mapping stopped.
Mapped mappedPieces(int handle, qint64 &at, qint64 end, const WrittenBytes::Take &take)
{
    while (at < end) {
        const qint64 window = std::min(end - at, kMapWindowBytes);
        // Windows start on a page, as the system asks.
        const qint64 start = at & ~qint64(4095);
        const size_t length = size_t(window + (at - start));
        void *mapped = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, handle, off_t(start));
        if (mapped == MAP_FAILED)
            return Mapped::Unmappable;
        struct Unmap {
            void *address;
            size_t length;
            ~Unmap() { ::munmap(address, length); }
        } unmap{mapped, length};
        ::madvise(mapped, length, MADV_SEQUENTIAL);
        const char *data = static_cast<const char *>(mapped) + (at - start);
        for (qint64 done = 0; done < window; done += kSumPieceBytes) {
            if (!take(data + done, std::min(kSumPieceBytes, window - done)))
                return Mapped::Stopped;
        }
        at += window;
    }
    return Mapped::Through;
}
#endif

} // namespace

void WrittenBytes::add(const char *data, qint64 length)
{
    if (length <= 0)
        return;
    checksum = sumFunction()(checksum, data, length);
    size += length;
}

bool WrittenBytes::readPieces(QFile &file, const Take &take, QString *reason)
{
    const auto failed = [&] {
        if (reason)
            *reason = FileErrorText::of(file);
        return false;
    };
    const qint64 size = file.size();
    qint64 at = file.pos();
#ifdef Q_OS_LINUX
    if (file.handle() >= 0 && mappedPieces(file.handle(), at, size, take) == Mapped::Stopped)
        return false;
#endif
    // The rest when a window could not be mapped, and what the file may
    // have grown by since it was measured.
    if (!file.seek(at))
        return failed();
    QByteArray piece(kSumPieceBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        if (got < 0)
            return failed();
        if (got == 0)
            return true;
        if (!take(piece.constData(), got))
            return false;
    }
}

bool WrittenBytes::addRange(int handle, qint64 from, qint64 to)
{
    qint64 at = from;
#ifdef Q_OS_LINUX
    mappedPieces(handle, at, to, [this](const char *data, qint64 length) {
        add(data, length);
        return true;
    });
#endif
    if (at >= to)
        return true;
#ifndef Q_OS_UNIX
    Q_UNUSED(handle);
    return false;
#else
    QByteArray piece(int(std::min(kSumPieceBytes, to - at)), Qt::Uninitialized);
    while (at < to) {
        const ssize_t got = ::pread(handle, piece.data(), size_t(std::min<qint64>(piece.size(), to - at)), off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        add(piece.constData(), got);
        at += got;
    }
    return true;
#endif
}

bool WrittenBytes::ofFile(const QString &path, WrittenBytes *bytes, QString *reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = FileErrorText::of(file);
        return false;
    }
    WrittenBytes read;
    if (!read.addRest(file, reason))
        return false;
    *bytes = read;
    return true;
}

bool WrittenBytes::addRest(QFile &file, QString *reason)
{
    return readPieces(
        file,
        [this](const char *data, qint64 length) {
            add(data, length);
            return true;
        },
        reason);
}

ChecksummingDevice::ChecksummingDevice(QIODevice &target, WrittenBytes &bytes)
    : m_target(target)
    , m_bytes(bytes)
    , m_targetText(target.isTextModeEnabled())
{
    m_target.setTextModeEnabled(false);
    open(QIODevice::WriteOnly | QIODevice::Unbuffered | (m_targetText ? QIODevice::Text : QIODevice::NotOpen));
}

ChecksummingDevice::~ChecksummingDevice()
{
    m_target.setTextModeEnabled(m_targetText);
}

qint64 ChecksummingDevice::writeData(const char *data, qint64 length)
{
    // errno is left as the target's write set it: the caller names the
    // system's reason from it.
    const qint64 written = m_target.write(data, length);
    if (written > 0)
        m_bytes.add(data, written);
    else if (const auto *file = qobject_cast<const QFileDevice *>(&m_target))
        setErrorString(FileErrorText::of(*file));
    else
        setErrorString(m_target.errorString());
    return written;
}
