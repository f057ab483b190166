#pragma once

#include <QtGlobal>

#include <cerrno>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

// Has the disk start on a file's bytes every few MiB while the rest is
// still being written, so that the sync at its end waits for the last
// pieces instead of the whole file. Only a start: whether it all reached
// the disk is for that sync to say. errno stays as the write left it.
class WriteBehind
{
public:
    static constexpr qint64 kPiece = qint64(8) << 20;

    // `done`: the bytes of the file at `handle` written so far, from its
    // start; `last` starts the rest too.
    void written(int handle, qint64 done, bool last = false)
    {
#ifdef Q_OS_LINUX
        if (handle >= 0 && done > m_started && (last || done - m_started >= kPiece)) {
            const int code = errno;
            ::sync_file_range(handle, m_started, done - m_started, SYNC_FILE_RANGE_WRITE);
            errno = code;
            m_started = done;
        }
#else
        Q_UNUSED(handle);
        Q_UNUSED(done);
        Q_UNUSED(last);
#endif
    }

private:
    qint64 m_started = 0;
};
