#pragma once

// Memory that large work (a load, a save) has freed goes back to the
// system. The allocator keeps freed pages inside the arena of the thread
// that used them, and a load's worker threads leave a good part of the
// model's size there: resident, unused, for as long as the program runs.
namespace FreedMemory {

// Hands the free pages back on a thread of its own, so that no caller
// waits for it, at the program's own priority; a request while one runs is
// done once that ends. Nothing when no thread can be started: it is only
// memory.
void giveBack();

// In place of handing the pages back, for a test that watches where and how
// it is done; nullptr for the allocator again.
using Trim = void (*)();
void setTrimForTest(Trim instead);

} // namespace FreedMemory
