#include "reader/scan_reader.h"

#include <cstring>
#include <new>

#include "boundary/host_folder.h"
#include "boundary/path_field.h"
#include "boundary/settings_file.h"
#include "boundary/settings_location.h"
#include "platform/part_file.h"
#include "platform/platform.h"
#include "platform/process_end.h"
#include "reader/frame_layout.h"
#include "reader/reader_run.h"

namespace {

// Windows reads Port into 12 bytes, so a longer value is cut to 11
// characters, as it always was. Linux takes a device path as long as the
// path fields, and reads one byte more to see a longer one.
#ifdef _WIN32
constexpr std::size_t kPortReadSize = 12;
#else
constexpr std::size_t kPortReadSize = kPortNameSize + 1;
#endif

// The longest folder that still leaves room for every part-file name.
constexpr std::size_t kMaxFolderLength = kPathFieldSize - 1 - (sizeof kTextPartFile - 1);

// A read ends at once on the stop signal, and its thread then closes the
// port it holds and writes out the frame in hand: a stop waits for that, so
// that the port is closed when CloseRead returns and the next InitRead can
// open it, and the old thread never writes over the next start's files. The bound only keeps
// a system that never ends the read from holding the host.
constexpr uint32_t kPortHandBackMs = 2000;

// While the library unloads, a thread that is still writing a frame out or
// in the host's handler when kStopWaitMs have passed is given this long more
// to reach a point where it holds nothing: ending it forcibly in the middle
// of a file call could leave a lock of the system held, and letting it run
// on would run code that is about to go away. On Linux, where a thread
// cannot be ended from outside and dlclose has decided to unmap the library
// before its destructors run, the reader waits for it to leave the
// library's code (a thread ended inside the handler counts as left).
// CloseRead before the unload lets it go after kStopWaitMs instead.
#ifdef _WIN32
constexpr uint32_t kUnloadGraceMs = 2000;
#else
constexpr uint32_t kUnloadGraceMs = platform::kNoTimeLimit;
#endif

void RunReader(void* argument) {
    auto* run = static_cast<ReaderRun*>(argument);
    // Also when the handler ends the thread from inside (Linux: pthread_exit,
    // whose unwinding runs this).
    struct Release {
        ReaderRun* run;
        ~Release() { run->LetGo(); }
    } release{run};
    run->reader->ReadLoop(*run);
}

// Waits until the thread has closed the port it held in a read and written
// out the frame it had in hand.
void WaitForPortHandBack(const ReaderRun& run) {
    for (uint32_t waited = 0; !run.handedBack && waited < kPortHandBackMs; ++waited)
        platform::SleepMs(1);
}

}  // namespace

ScanReader::ScanReader() {
    std::memset(portName, 0, sizeof portName);
    char folder[kPathFieldSize];
    bool hostFolderUsable = FindHostFolder(folder);
    // The default folder follows the rule of a folder InitRead is given.
    outputFolderUsable_ = hostFolderUsable && std::strlen(folder) <= kMaxFolderLength;
    CopyToField(outputFolder, folder);
    FindSettingsFile(folder, hostFolderUsable, settingsPath);

    char port[kPortReadSize];
    if (settingsPath[0] != '\0') {
        platform::ProfileString("SCAN", "Port", "COM1", port, sizeof port, settingsPath);
        baudRate = static_cast<int32_t>(platform::ProfileInt("SCAN", "Baudrate", 9600, settingsPath));
    } else {
        std::strcpy(port, "COM1");
        baudRate = 9600;
    }
    // Linux: a device path too long for the field is refused, never cut (a
    // cut path names another device); an empty name opens nothing.
    if (std::strlen(port) < sizeof portName) std::memcpy(portName, port, std::strlen(port));
}

// At unload, or at exit on Linux, where the destructors run as the process
// ends and its other threads still run.
ScanReader::~ScanReader() {
    Stop(platform::ProcessIsEnding() ? StopOccasion::kProcessEnd : StopOccasion::kUnload);
}

int32_t ScanReader::InitRead(PalvixWindow window, const char* folder) {
    // A folder that leaves no room for the file names is refused whole:
    // nothing changes, not even the window.
    if (!IsEmptyText(folder) && !StoreOutputFolder(folder)) return 0;
    notifyWindow = window;
    if (running) return 1;
    // Without a usable folder the files would land in the current directory.
    if (!outputFolderUsable_) return 0;
    // A port left open by a start whose thread failed is used again.
    if (portHandle.load() == nullptr && !OpenPort()) return 0;
    StartThread();
    return running;
}

int32_t ScanReader::CloseRead() {
    Stop(StopOccasion::kCall);
    return 1;
}

void ScanReader::StopAtUnload(bool processEnding) {
    Stop(processEnding ? StopOccasion::kProcessEnd : StopOccasion::kUnload);
}

void ScanReader::Stop(StopOccasion occasion) {
    running = 0;
    bool portGoesWithThread = threadHandle != nullptr && StopThread(occasion);
    platform::PortHandle port = portHandle.exchange(nullptr);
    if (port != nullptr && !portGoesWithThread) platform::CloseSerialPort(port);
    notifyWindow = nullptr;
}

int32_t ScanReader::OpenPort() {
    platform::PortHandle port = platform::OpenSerialPort(portName, baudRate);
    portHandle = port;
    if (port != nullptr) return 1;
    platform::ReportPortUnavailable(portName);
    return 0;
}

bool ScanReader::StartThread() {
    auto* run = new (std::nothrow) ReaderRun(this);
    if (run == nullptr) return false;
    if (!run->waits.Create() || (threadHandle = startThread(RunReader, run)) == nullptr) {
        delete run;
        return false;
    }
    run_ = run;
    platform::WatchForProcessEnd();
    // Set before the thread first runs, so that it finds the reader running.
    running = 1;
    platform::ResumeStartedThread(threadHandle);
    return true;
}

bool ScanReader::StopThread(StopOccasion occasion) {
    ReaderRun* run = run_;
    platform::ThreadHandle thread = threadHandle;
    run_ = nullptr;
    threadHandle = nullptr;
    run->stopRequested = true;
    bool portGoesWithThread = run->portUse.exchange(PortUse::kTakenBack) == PortUse::kInRead;
    run->waits.RaiseStop();

#ifdef _WIN32
    if (occasion == StopOccasion::kProcessEnd) {
        // The thread is gone, and so is everything it held: nothing to wait
        // for, and the port is closed here whoever had it.
        return false;
    }
#endif
    // (Not at a Windows unload: under the loader lock the thread's file
    // calls may have to wait for the loader, and the unload waits for the
    // thread's end anyway.)
#ifdef _WIN32
    if (portGoesWithThread && occasion == StopOccasion::kCall) WaitForPortHandBack(*run);
#else
    if (portGoesWithThread) WaitForPortHandBack(*run);
#endif
    // A handler on the reader thread itself (Linux) stops it as it returns.
    bool self = platform::IsCurrentThread(thread);
    if (occasion == StopOccasion::kProcessEnd) {
        // Linux: the thread runs on while the process exits; nothing waits
        // for it, whatever it is doing.
        platform::LetThreadEnd(thread);
    } else if (occasion == StopOccasion::kCall || self) {
        if (!self) platform::WaitForEntryReturn(thread, kStopWaitMs);
        platform::LetThreadEnd(thread);
    } else {
        if (!platform::WaitForEntryReturn(thread, kStopWaitMs))
            platform::WaitForEntryReturn(thread, kUnloadGraceMs);
        platform::EndThreadAtUnload(thread);
    }
    run->LetGo();
    return portGoesWithThread;
}

void ScanReader::ReadLoop(ReaderRun& run) {
    run.waits.PrepareThread();
    // Fixed, on the thread's stack: one queue-full of the port, so that
    // reading a frame allocates nothing and cannot fail for want of memory.
    uint8_t frame[kFrameCapacity];
    uint32_t length = 0;
    for (;;) {
        // A full buffer waits for one more byte: if it comes before the
        // silence, the buffer goes out as a frame of its own and the byte
        // starts the next one. No byte is lost.
        uint8_t overflow = 0;
        bool full = length == kFrameCapacity;
        uint32_t count = 0;
        platform::ReadOutcome outcome =
            full ? ReadFromPort(run, &overflow, 1, &count)
                 : ReadFromPort(run, frame + length, kFrameCapacity - length, &count);
        if (outcome == platform::ReadOutcome::kStopped) {
            // The frame in hand is written out; the host, which has stopped
            // the reader, is not told any more. A CloseRead that took the
            // port back from this read waits for this too: once it returns,
            // this thread writes no more, and the files are the next start's.
            if (length > 0) SplitFrame(frame, length);
            run.handedBack = true;
            return;
        }
        if (outcome == platform::ReadOutcome::kBytes) {
            if (!full) {
                length += count;
                continue;
            }
            if (!DeliverFrame(run, frame, length)) return;
            frame[0] = overflow;
            length = 1;
            continue;
        }
        // 200 ms of silence (or a failed read) ends the frame.
        if (length > 0 && !DeliverFrame(run, frame, length)) return;
        length = 0;
        if (!run.waits.Pause(kFramePauseMs)) return;
    }
}

platform::ReadOutcome ScanReader::ReadFromPort(ReaderRun& run, uint8_t* bytes, uint32_t capacity,
                                               uint32_t* count) {
    // Taken before the claim: once the claim holds, CloseRead leaves this
    // handle open for the read and its closing to this thread.
    platform::PortHandle port = portHandle.load();
    PortUse expected = PortUse::kFree;
    if (!run.portUse.compare_exchange_strong(expected, PortUse::kInRead))
        return platform::ReadOutcome::kStopped;
    platform::ReadOutcome outcome = port != nullptr
                                        ? run.waits.ReadBytes(port, bytes, capacity, count)
                                        : platform::ReadOutcome::kNoByte;
    expected = PortUse::kInRead;
    if (run.portUse.compare_exchange_strong(expected, PortUse::kFree)) return outcome;
    // CloseRead took the port back during the read, and waits for it to be
    // closed (and for the frame in hand to be written out).
    if (port != nullptr) platform::CloseSerialPort(port);
    return platform::ReadOutcome::kStopped;
}

bool ScanReader::DeliverFrame(ReaderRun& run, const uint8_t* frame, uint32_t length) {
    SplitFrame(frame, length);
    if (run.stopRequested) return false;
    return run.waits.Notify(notifyWindow.load()) && !run.stopRequested;
}

bool ScanReader::SplitFrame(const uint8_t* frame, uint32_t length) {
    char folder[kPathFieldSize];
    SnapshotOutputFolder(folder);
    FrameLayout layout = LayOutFrame(frame, length);
    const struct {
        const char* name;
        FrameSpan span;
    } parts[] = {{kTextPartFile, layout.text}, {kImagePartFile, layout.image},
                 {kOtherPartFile, layout.other}};
    bool allWritten = true;
    for (const auto& part : parts) {
        char path[kPathFieldSize];
        allWritten = JoinToField(path, folder, part.name) &&
                     platform::ReplaceFileContents(path, frame + part.span.offset, part.span.length) &&
                     allWritten;
    }
    return allWritten;
}

// outputFolder is guarded by folderVersion_ as a sequence lock: InitRead
// makes the version odd, rewrites the field and makes it even again; the
// reader thread copies the field and keeps the copy only if the version was
// even and unchanged throughout. Neither side ever waits for a lock.
// Each character is stored with release and loaded with acquire: a reader
// that sees one new character also sees the odd version stored before it,
// and so throws its copy away. (On x86 these are plain moves.)
bool ScanReader::StoreOutputFolder(const char* folder) {
    std::size_t length = std::strlen(folder);
    if (length > kMaxFolderLength) return false;
    uint32_t version = folderVersion_.load(std::memory_order_relaxed);
    folderVersion_.store(version + 1, std::memory_order_relaxed);
    for (std::size_t i = 0; i < sizeof outputFolder; ++i)
        std::atomic_ref<char>(outputFolder[i])
            .store(i < length ? folder[i] : '\0', std::memory_order_release);
    folderVersion_.store(version + 2, std::memory_order_release);
    outputFolderUsable_ = true;
    return true;
}

void ScanReader::SnapshotOutputFolder(char (&folder)[kPathFieldSize]) const {
    for (;;) {
        uint32_t before = folderVersion_.load(std::memory_order_acquire);
        for (std::size_t i = 0; i < sizeof folder; ++i)
            folder[i] = std::atomic_ref<char>(const_cast<char&>(outputFolder[i]))
                            .load(std::memory_order_acquire);
        if ((before & 1) == 0 && folderVersion_.load(std::memory_order_relaxed) == before) break;
    }
    folder[kPathFieldSize - 1] = '\0';
}
