#pragma once

#include "persistence/writtenbytes.h"

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

// Reads a file back while it is being written, for the check of a copy: a
// thread of its own sums each piece once the writer has gone on past it,
// so that the reading overlaps the copy and only the last piece is read
// when the copy is through. Without a thread, or where reading there
// fails, finish() reads the rest on the caller's thread and names why it
// could not.
class ReadBehind
{
public:
    // `handle` must stay open until finish() or the end.
    explicit ReadBehind(int handle);
    ~ReadBehind();
    ReadBehind(const ReadBehind &) = delete;
    ReadBehind &operator=(const ReadBehind &) = delete;

    // `total` bytes of the file are written so far, from its start.
    void written(qint64 total);
    // The bytes of the whole file as it lies now, to its end; false with
    // `reason` when they cannot be read.
    bool finish(WrittenBytes *bytes, QString *reason = nullptr);

private:
    void run();
    void stop();

    const int m_handle;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    qint64 m_latest = 0;
    qint64 m_passed = 0; // the writer has gone on past this
    bool m_stopping = false;
    // The thread's own until it is joined.
    qint64 m_summed = 0;
    WrittenBytes m_bytes;
    std::thread m_thread;
};
