// The scanner reader: a thread that collects what a serial scanner sends,
// frame by frame, writes each frame out as up to three part files and tells
// the host program.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "encoder/path_field_size.h"
#include "palvix.h"
#include "platform/platform.h"
#include "platform/process_end.h"
#include "platform/reader_thread.h"
#include "platform/reader_waits.h"
#include "platform/serial_port.h"

inline constexpr uint32_t kFrameCapacity = platform::kInputQueueBytes;
// The port-name field: 16 bytes on Windows (Port is cut to 11 characters);
// on Linux a device path as long as the other path fields.
#ifdef _WIN32
inline constexpr std::size_t kPortNameSize = 16;
#else
inline constexpr std::size_t kPortNameSize = kPathFieldSize;
#endif
inline constexpr uint32_t kStopWaitMs = 10;     // the longest CloseRead waits for the thread
inline constexpr uint32_t kFramePauseMs = 10;   // rest after each frame
inline constexpr char kTextPartFile[] = "temp.txt";
inline constexpr char kImagePartFile[] = "temp.img";
inline constexpr char kOtherPartFile[] = "temp.oth";

struct ReaderRun;

// The one scanner reader of the process.
//   idle:    running 0, no port, no thread
//   reading: running 1, port open, thread in ReadLoop
//   open:    running 0, port open, no thread (the thread could not start)
class ScanReader {
public:
    ScanReader();
    // Virtual, as the reader has always been: its only virtual function, so
    // its table holds this one slot.
    virtual ~ScanReader();

    // Starts reading (or, when reading already, takes the new folder and
    // window). 1 when the reader runs afterwards, 0 otherwise.
    int32_t InitRead(PalvixWindow window, const char* folder);
    // Stops the thread, waiting for it at most kStopWaitMs, and closes the
    // port. Always 1.
    int32_t CloseRead();
    // CloseRead's work while the library unloads (processEnding: because the
    // process ends, when the system has ended every other thread already).
    void StopAtUnload(bool processEnding);

    // For the tests as well: the steps below, the reader's state and settings,
    // and startThread are public so that the tests can run one step on its
    // own, set the settings up and look at the state between steps.

    // Opens and sets up portName; on failure tells the user and gives 0.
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

    std::atomic<int32_t> running{0};
    std::atomic<PalvixWindow> notifyWindow{nullptr};
    std::atomic<platform::PortHandle> portHandle{nullptr};
    platform::ThreadHandle threadHandle = nullptr;
    int32_t baudRate = 9600;
    char portName[kPortNameSize];
    char outputFolder[kPathFieldSize];
    char settingsPath[kPathFieldSize];

    // How the thread is started; tests replace it to see a start fail.
    platform::ThreadHandle (*startThread)(platform::ThreadEntry, void*) =
        platform::StartSuspendedThread;

private:
    enum class StopOccasion { kCall, kUnload, kProcessEnd };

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
