#include "backup/chunkedcopy.h"

#include "foundation/atomicfile.h"

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>

#include <cerrno>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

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

bool copyFiles(QFileDevice &source, QFileDevice &destination, qint64 total, const Progress &progress)
{
    qint64 done = 0;
#ifdef Q_OS_LINUX
    // Unbuffered, so that no bytes wait in Qt's buffers beside the kernel's copy.
    const auto direct = [](const QFileDevice &file) {
        return file.openMode().testFlag(QIODevice::Unbuffered) && !file.isSequential() && file.handle() >= 0;
    };
    if (direct(source) && direct(destination)) {
        const qint64 from = source.pos();
        const qint64 to = destination.pos();
        // Within the kernel a step costs a call, not memory: a large file
        // goes in a few hundred steps, still enough to show progress.
        const qint64 step = qBound(chunkSize, total / 256, kernelStepLimit);
        while (done < total) {
            loff_t in = from + done;
            loff_t out = to + done;
            const ssize_t got = ::copy_file_range(source.handle(), &in, destination.handle(), &out,
                                                  size_t(qMin(step, total - done)), 0);
            // Refused (another file system, no support), failed or at an
            // early end: the copy through memory takes over and tells why.
            if (got <= 0)
                break;
            done += got;
            if (progress)
                progress(done, total);
        }
        // The kernel moved no descriptor; Qt's positions follow the copy.
        if (!source.seek(from + done) || !destination.seek(to + done))
            return false;
    }
#endif
    if (done == total)
        return source.atEnd();
    // What the caller reads from errno is then the ordinary copy's.
    errno = 0;
    return copy(source, destination, total - done, [&progress, done](qint64 more, qint64 rest) {
        if (progress)
            progress(done + more, done + rest);
    });
}

} // namespace ChunkedCopy
