#pragma once

// A window's first frame at a start. Background work begun beside it that
// can wait (the data file's read) leaves the window a core until that frame
// is out: on a small machine the frame would otherwise wait for the work.
// Outside a start nothing waits.
namespace FirstFrame {

// Before such work is started, once for each window awaited.
void awaited();
// One awaited frame is out (or will never come); once none is awaited, the
// waiting work takes every core. More than were awaited count as none.
void drawn();
// While a frame is awaited.
bool pending();

// An awaited window is being shown: its frame is made now, until drawingEnded().
void drawingBegun();
void drawingEnded();
// While such a frame is being made; the work that cannot wait for the
// frame (the walk of the read) steps aside meanwhile.
bool beingDrawn();

} // namespace FirstFrame
