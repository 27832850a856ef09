// The reader's one thread: started suspended, stopped by its own hand.
//
// The thread's entry returns once it has seen the stop signal; CloseRead
// waits for that at most 10 milliseconds and then lets the thread go to end
// by itself. While the library unloads, a thread whose entry has returned
// waits in the system holding nothing, and is made to exit right there, so
// no lock of the runtime, the heap or the file layer can be left held.
#pragma once

#include <cstdint>

namespace platform {

// A started thread; nullptr for none.
using ThreadHandle = void*;
using ThreadEntry = void (*)(void* argument);

inline constexpr uint32_t kNoTimeLimit = 0xFFFFFFFF;

// Starts entry(argument) on a new thread that waits until it is resumed.
// nullptr when no thread can be made.
ThreadHandle StartSuspendedThread(ThreadEntry entry, void* argument);
void ResumeStartedThread(ThreadHandle thread);

// True when the thread's entry has returned within milliseconds.
bool WaitForEntryReturn(ThreadHandle thread, uint32_t milliseconds);

// Lets the thread end by itself once its entry returns (at once if it has),
// and releases the handle. No code of the library runs after it is
// unmapped: the thread keeps the library loaded until it has ended (on
// Linux, a reference that the C library drops as the thread exits).
void LetThreadEnd(ThreadHandle thread);

// At unload, for a thread whose entry has returned: makes sure it never runs
// the library's code again, which is about to go away (Windows has it exit
// from inside the wait where it holds nothing; Linux has it ended already),
// and releases the handle.
void EndThreadAtUnload(ThreadHandle thread);

// True when called on that thread itself.
bool IsCurrentThread(ThreadHandle thread);

// Lets the calling thread sleep.
void SleepMs(uint32_t milliseconds);

}  // namespace platform
