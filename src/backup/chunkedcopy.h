#pragma once

#include <QtGlobal>

#include <functional>

class QFileDevice;
class QIODevice;

// The copy of a backup in pieces, so that memory does not grow with the
// file and progress can be shown per piece.
namespace ChunkedCopy {

constexpr qint64 chunkSize = 65536;
constexpr qint64 kernelStepLimit = 8 * 1024 * 1024;

using Progress = std::function<void(qint64 done, qint64 total)>;

// Copies `total` bytes from `source` to `destination`. False on a read
// error, a write error, or a source that ends before `total` bytes (a
// vanished share); it never waits for data that does not come.
bool copy(QIODevice &source, QIODevice &destination, qint64 total, const Progress &progress);

// The same between two open files. Where the system copies from file to
// file itself, the bytes never pass through this process and the pieces
// grow with the file, up to kernelStepLimit; where it refuses or stops, the
// copy goes on through memory from that point, in pieces of chunkSize, and
// that copy has the last word on errors.
bool copyFiles(QFileDevice &source, QFileDevice &destination, qint64 total, const Progress &progress);

} // namespace ChunkedCopy
