#pragma once

#include "foundation/writebehind.h"

#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <thread>

// Puts a file that is being written on the disk while it is written: each
// time `step` more bytes have been written, a thread of its own syncs the
// file, so the device's flush overlaps the copy and the sync that ends the
// copy has little left to do. That closing sync stays the caller's.
// Without a thread to be had, each few megabytes written are handed to the
// disk here instead, as they come (WriteBehind). The copying thread never
// starts the write-out itself while the thread runs: in pieces on its way
// it cost the copy more processor time than the thread's syncs do.
class BackgroundSync
{
public:
    static constexpr qint64 defaultStep = qint64(32) << 20;

    explicit BackgroundSync(int handle, qint64 step = defaultStep);
    // Finishes; the handle must stay open until then.
    ~BackgroundSync();
    BackgroundSync(const BackgroundSync &) = delete;
    BackgroundSync &operator=(const BackgroundSync &) = delete;

    // `total` bytes of the file are written so far.
    void written(qint64 total);
    // Waits for the syncs that fell due. False when any sync failed, with errno
    // set to what the system reported: the system tells a failed write-out
    // only once, so the closing sync may no longer see it.
    bool finish();

private:
    void run();

    const int m_handle;
    const qint64 m_step;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    qint64 m_written = 0;
    bool m_finished = false;
    int m_error = 0;
    std::thread m_thread;
    WriteBehind m_behind; // without the thread
};
