#pragma once

#include <QtGlobal>

#include <functional>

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

} // namespace ChunkedCopy
