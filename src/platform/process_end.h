// Whether the process is ending: the reader's destructor runs both when the
// host unloads the library and when the process exits, and must not wait
// for its thread in the second case.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

using ProcessId = uint32_t;
// The calling process: a child made by fork() has another one than its
// parent, whose reader it inherits as a copy of memory only.
ProcessId CurrentProcess();
// Clears flag in every child made by fork() from now on: set by a thread of
// the parent, which the child does not have, it would stay set there for
// good. One flag per library.
void ClearInForkedChild(std::atomic<bool>& flag);

// Makes ProcessIsEnding answer true from the moment the process starts to
// exit. Called once the library's objects exist (so that it comes before
// their destructors at exit); once per load is enough.
void WatchForProcessEnd();
// True once the process has started to exit (Linux). On Windows the entry
// function is told by the system, and this is always false.
bool ProcessIsEnding();

}  // namespace platform
