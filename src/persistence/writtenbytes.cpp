#include "persistence/writtenbytes.h"

#include "foundation/fileerrortext.h"

#include <QFile>
#include <QFileDevice>

#include <algorithm>
#include <cstring>

#include <zlib.h>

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
__attribute__((target("sse4.2"))) quint32 crc32c(quint32 sum, const char *data, qint64 length)
{
    quint64 value = ~sum;
    while (length >= 8) {
        quint64 word;
        std::memcpy(&word, data, 8);
        value = _mm_crc32_u64(value, word);
        data += 8;
        length -= 8;
    }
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

} // namespace

void WrittenBytes::add(const char *data, qint64 length)
{
    if (length <= 0)
        return;
    checksum = sumFunction()(checksum, data, length);
    size += length;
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
    QByteArray piece(kSumPieceBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        if (got < 0) {
            if (reason)
                *reason = FileErrorText::of(file);
            return false;
        }
        if (got == 0)
            break;
        read.add(piece.constData(), got);
    }
    *bytes = read;
    return true;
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
