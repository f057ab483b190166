#pragma once

// A window's first frame at a start. Background work begun beside it that
// can wait (the data file's read) leaves the window a core until that frame
// is out: on a small machine the frame would otherwise wait for the work.
// Outside a start nothing waits.
namespace FirstFrame {

// Before such work is started.
void awaited();
// The frame is out (or will never come): the waiting work takes every core.
void drawn();
// Between the two.
bool pending();

} // namespace FirstFrame
