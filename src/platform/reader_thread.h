// The reader's one thread, started suspended and stopped within a bound.
#pragma once

#include <cstdint>

namespace platform {

// A started thread; nullptr for none.
using ThreadHandle = void*;
// The entry of a thread, with the system's own calling convention for it.
#ifdef _WIN32
#define PALVIX_THREAD_ENTRY __stdcall
#else
#define PALVIX_THREAD_ENTRY
#endif
using ThreadEntry = unsigned long(PALVIX_THREAD_ENTRY*)(void* argument);

// Starts entry(argument) on a new thread that waits until it is resumed.
// nullptr when no thread can be made.
ThreadHandle StartSuspendedThread(ThreadEntry entry, void* argument);
void ResumeStartedThread(ThreadHandle thread);

// True when the thread has ended within milliseconds.
bool WaitForThreadEnd(ThreadHandle thread, uint32_t milliseconds);

// Gives up on a thread that did not end in time. Windows ends it at once
// (callers make sure it holds no lock wherever it may be struck); Linux has
// no safe way to do that, so the thread is left to end by itself.
void AbandonThread(ThreadHandle thread);

// Releases what the host's side keeps of an ended or abandoned thread.
void ReleaseThread(ThreadHandle thread);

// True when called on that thread itself.
bool IsCurrentThread(ThreadHandle thread);

void Pause(uint32_t milliseconds);

}  // namespace platform

namespace platform {

// Whether a thread given up on by AbandonThread goes on running (Linux) or
// has been ended (Windows). A thread that goes on must free what it holds
// itself; an ended one frees nothing.
#ifdef _WIN32
inline constexpr bool kAbandonedThreadRunsOn = false;
#else
inline constexpr bool kAbandonedThreadRunsOn = true;
#endif

}  // namespace platform
