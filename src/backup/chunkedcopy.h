#pragma once

#include <QtGlobal>

#include <functional>

class QFileDevice;
class QIODevice;

// The copy of a backup in pieces of at most 64 KiB, so that memory does not
// grow with the file and progress can be shown per piece.
namespace ChunkedCopy {

constexpr qint64 chunkSize = 65536;

using Progress = std::function<void(qint64 done, qint64 total)>;

// Copies `total` bytes from `source` to `destination`. False on a read
// error, a write error, or a source that ends before `total` bytes (a
// vanished share); it never waits for data that does not come.
bool copy(QIODevice &source, QIODevice &destination, qint64 total, const Progress &progress);

// The same between two open files, in the same pieces. Where the system
// copies from file to file itself, the bytes never pass through this
// process; where it refuses or stops, the copy goes on through memory from
// that point, and that copy has the last word on errors.
bool copyFiles(QFileDevice &source, QFileDevice &destination, qint64 total, const Progress &progress);

} // namespace ChunkedCopy
