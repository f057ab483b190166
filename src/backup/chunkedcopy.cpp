#include "backup/chunkedcopy.h"

#include "foundation/atomicfile.h"

#include <QByteArray>
#include <QIODevice>

namespace ChunkedCopy {

bool copy(QIODevice &source, QIODevice &destination, qint64 total, const Progress &progress)
{
    QByteArray buffer(int(chunkSize), Qt::Uninitialized);
    qint64 done = 0;
    while (done < total) {
        const qint64 want = qMin(chunkSize, total - done);
        const qint64 got = source.read(buffer.data(), want);
        // 0 before the expected end is a short source, not a reason to wait.
        if (got <= 0)
            return false;
        if (!AtomicFile::writeAll(destination, QByteArray::fromRawData(buffer.constData(), int(got))))
            return false;
        done += got;
        if (progress)
            progress(done, total);
    }
    // A source that grew meanwhile would leave a copy that is not the file.
    return source.atEnd();
}

} // namespace ChunkedCopy
