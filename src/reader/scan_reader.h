// The scanner reader: a thread that collects what a serial scanner sends,
// frame by frame, writes each frame out as up to three part files and tells
// the host program.
//
// Its life, event by event, on each system (the times are the longest waits;
// "the thread" is the reader thread, "the stop" CloseRead's work):
//
// | event   | Windows                                   | Linux                                     |
// |---------|-------------------------------------------|-------------------------------------------|
// | load    | the reader is built from the settings     | the same, by the library's constructors   |
// |         | (ReaderSettings); nothing is opened       |                                           |
// | start   | opens the port, makes the thread          | the same; the thread waits at a gate      |
// |         | suspended, sets running, resumes it and   | until resumed, nothing waits for it       |
// |         | waits until it runs: 5 s                  |                                           |
// |         | (kThreadStartWaitMs)                      |                                           |
// | frame   | a read waits for a byte 200 ms            | the same; the handler runs on the thread, |
// |         | (kReadTimeoutMs), silence ends the frame; | and the call returns when it does; the    |
// |         | the part files wait for the delivery turn | delivery turn is held from the files to   |
// |         | (until it is free or the stop), each is   | the handler's return                      |
// |         | flushed to disk before its rename; the    |                                           |
// |         | window's handling is waited for, the turn |                                           |
// |         | held, until it is done, the window is     |                                           |
// |         | gone (looked at every 100 ms,             |                                           |
// |         | kWindowCheckMs) or the library unloads -  |                                           |
// |         | a stop does not end it; then a rest of    |                                           |
// |         | 10 ms (kFramePauseMs)                     |                                           |
// | stop    | raises the stop; a port taken back in a   | the same; the C library drops the         |
// |         | read is waited for until the thread has   | thread's reference as the thread exits: a |
// |         | closed it: 2 s (kPortHandBackBound); the  | dlclose meanwhile unloads then, and a     |
// |         | thread's return 10 ms (kStopWaitMs), then | load after that is a new load             |
// |         | it is let go, holding a reference to the  |                                           |
// |         | library that it drops as it ends          |                                           |
// | unload  | (DllMain, under the loader lock) no wait  | (the destructor) the hand-back 2 s; the   |
// |         | for the hand-back; the thread's return    | thread's return 10 ms, then as long as it |
// |         | 10 ms, then 2 s more; then it is made to  | takes to leave the library's code         |
// |         | exit inside its last sleep (waiting 2 s   | (kNoTimeLimit); then it is joined         |
// |         | for it to get there, kParkWaitMs), or at  |                                           |
// |         | last terminated (5 s, kTerminationWaitMs) |                                           |
// | exit    | the thread is gone: the port is closed,   | the thread runs on: the hand-back 2 s,    |
// |         | nothing is waited for                     | then it is let go unwaited                |
// | fork    | -                                         | waits until no thread holds a lock of the |
// |         |                                           | library (at most a call's 2 s); the child |
// |         |                                           | forgets the parent's thread, port and     |
// |         |                                           | delivery turn without touching them       |
//
// What differs between the systems at a stop is platform::StopPolicyFor's
// (platform/stop_policy.h); the thread's own start and end are
// platform/reader_thread.h's. Two records are shared by two holders each,
// and the last of the two frees it: a start's ReaderRun (the thread and the
// stop, reader_run.h) and the platform's record of the thread (the thread
// and its handle).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "palvix.h"
#include "platform/path_field_size.h"
#include "platform/platform.h"
#include "platform/process_end.h"
#include "platform/reader_thread.h"
#include "platform/reader_waits.h"
#include "platform/serial_port.h"
#include "platform/stop_policy.h"
#include "reader/reader_settings.h"

inline constexpr uint32_t kFrameCapacity = platform::kInputQueueBytes;
inline constexpr uint32_t kStopWaitMs = 10;     // the longest CloseRead waits for the thread
inline constexpr uint32_t kFramePauseMs = 10;   // rest after each frame
inline constexpr char kTextPartFile[] = "temp.txt";
inline constexpr char kImagePartFile[] = "temp.img";
inline constexpr char kOtherPartFile[] = "temp.oth";

struct ReaderRun;

// How the reader makes its thread: started suspended, resumed once the
// reader runs.
using ThreadStarter = platform::ThreadHandle (*)(platform::ThreadEntry, void*);

// The one scanner reader of the process.
//   idle:    running 0, no port, no thread
//   reading: running 1, port open, thread in ReadLoop
//   open:    running 0, port open, no thread (the thread could not start)
class ScanReader {
public:
    explicit ScanReader(const ReaderSettings& settings,
                        ThreadStarter startThread = platform::StartSuspendedThread);
    // Reads its settings from where FindSettingsLocation finds them.
    ScanReader();
    // Virtual, as the reader has always been: its only virtual function, so
    // its table holds this one slot.
    virtual ~ScanReader();
    ScanReader(const ScanReader&) = delete;
    ScanReader& operator=(const ScanReader&) = delete;

    // Starts reading (or, when reading already, takes the new folder and
    // window). 1 when the reader runs afterwards, 0 otherwise.
    int32_t InitRead(PalvixWindow window, const char* folder);
    // Stops the thread, waiting for it at most kStopWaitMs, and closes the
    // port. Always 1.
    int32_t CloseRead();
    // CloseRead's work while the library unloads (processEnding: because the
    // process ends, when the system has ended every other thread already).
    void StopAtUnload(bool processEnding);

private:
    // The tests' one way in: tests/scan_reader_test_api.h.
    friend class ScanReaderTestApi;

    using StopOccasion = platform::StopOccasion;

    static void RunReader(void* argument);
    // Opens and sets up portName into portHandle; 0 when it cannot.
    int32_t OpenPort();
    // The reader thread's body: frames until run is stopped.
    void ReadLoop(ReaderRun& run);
    // Writes the part files of one frame of length bytes, each replaced whole.
    // cutShort: the frame was ended by the full buffer, not by the scanner's
    // silence, so its last byte is not the scanner's closing carriage return.
    // False when one of them could not be written: that file keeps what it
    // held before. The exports have no way to say so, and the host is told
    // of the scan all the same; the result is for a caller that can report it.
    bool SplitFrame(const uint8_t* frame, uint32_t length, bool cutShort = false);

    // Copies outputFolder as it stands between two replacements.
    void SnapshotOutputFolder(char (&folder)[kPathFieldSize]) const;

    bool StoreOutputFolder(const char* folder);
    // InitRead's work under lifecycle_; *portFailed when the port did not
    // open, which is told to the user once the lock is free.
    int32_t Start(PalvixWindow window, const char* folder, bool* portFailed);
    bool StartThread();
    void Stop(StopOccasion occasion);
    // In a child forked from the process that started the reader: forgets
    // the parent's thread and port without touching them.
    void ForgetInheritedRun();
    // Tells run's thread to stop and takes the port back from it; true when
    // it was taken back in the middle of a read: the thread closes it as the
    // read ends.
    bool TakeBack(ReaderRun& run, StopOccasion occasion);
    // Waits for the thread as the occasion allows and lets it go.
    void EndThread(ReaderRun* run, platform::ThreadHandle thread, StopOccasion occasion);
    // False when the reader was stopped meanwhile.
    bool DeliverFrame(ReaderRun& run, const uint8_t* frame, uint32_t length, bool cutShort);
    // Hands on a frame that queued up while the handler ran, split at the
    // payloads' trailers.
    bool DeliverQueuedFrames(ReaderRun& run, const uint8_t* frame, uint32_t length);
    platform::ReadOutcome ReadFromPort(ReaderRun& run, uint8_t* bytes, uint32_t capacity,
                                       uint32_t* count);

    std::atomic<int32_t> running{0};
    std::atomic<PalvixWindow> notifyWindow{nullptr};
    std::atomic<platform::PortHandle> portHandle{nullptr};
    platform::ThreadHandle threadHandle = nullptr;
    int32_t baudRate;
    char portName[kPortNameSize];
    char outputFolder[kPathFieldSize];
    char settingsPath[kPathFieldSize];

    const ThreadStarter startThread_;
    // Even while outputFolder is whole, odd while InitRead replaces it.
    std::atomic<uint32_t> folderVersion_{0};
    // False when the host folder did not fit: no default place to write to.
    bool outputFolderUsable_ = true;
    ReaderRun* run_ = nullptr;
    // The process that opened the port and started the thread.
    platform::ProcessId owner_ = 0;
    // Set once the reader is being destroyed: no start any more.
    bool unloading_ = false;
    // Held by every start and stop (and so around threadHandle, run_ and
    // the port's opening), so that calls from several threads and from the
    // handler take turns: one stop wins, a later one finds the reader idle.
    // Never held across a wait without a bound in time.
    platform::Lock lifecycle_;
};
