#include "reader/scan_reader.h"

#include <chrono>
#include <cstring>
#include <new>

#include "platform/part_file.h"
#include "platform/platform.h"
#include "platform/process_end.h"
#include "reader/frame_layout.h"
#include "reader/reader_run.h"
#include "shared/path_field.h"
#include "shared/payload.h"

namespace {

// The longest folder that still leaves room for every part-file name.
constexpr std::size_t kMaxFolderLength = kPathFieldSize - 1 - (sizeof kTextPartFile - 1);

constexpr uint8_t kCarriageReturn = 0x0D;

// A read ends at once on the stop signal, and its thread then closes the
// port it holds and writes out the frame in hand: a stop waits for that, so
// that the port is closed when CloseRead returns and the next InitRead can
// open it, and the old thread never writes over the next start's files. The
// bound, in time, only keeps a system that never ends the read from holding
// the host: past it CloseRead returns, and the thread closes the port as its
// read ends.
constexpr std::chrono::milliseconds kPortHandBackBound{2000};

// Taken by the thread that writes a frame's files and runs its handler; a
// thread of a later start waits for it. Of static storage, not a field of
// the reader: a thread that CloseRead let go gives it back as its handler
// returns, when the reader it came from may already be gone.
// A child made by fork() has no thread of the parent's, so no turn taken.
std::atomic<bool> deliveryTaken{false};
[[maybe_unused]] const bool kTurnFreeInForkedChild = (platform::ClearInForkedChild(deliveryTaken), true);

// Holds the delivery turn while it lives, if it could take it.
// Released by its destructor also when a handler ends the thread from
// inside (Linux: pthread_exit, whose unwinding runs it).
class DeliveryTurn {
public:
    explicit DeliveryTurn(std::atomic<bool>& delivering) : delivering_(delivering) { TryAgain(); }
    ~DeliveryTurn() {
        if (taken_) delivering_.store(false, std::memory_order_release);
    }
    DeliveryTurn(const DeliveryTurn&) = delete;
    DeliveryTurn& operator=(const DeliveryTurn&) = delete;
    bool Taken() const { return taken_; }
    void TryAgain() {
        if (!taken_) taken_ = !delivering_.exchange(true, std::memory_order_acquire);
    }

private:
    std::atomic<bool>& delivering_;
    bool taken_ = false;
};

// Waits until the thread has closed the port it held in a read and written
// out the frame it had in hand.
void WaitForPortHandBack(const ReaderRun& run) {
    const auto deadline = std::chrono::steady_clock::now() + kPortHandBackBound;
    while (!run.handedBack && std::chrono::steady_clock::now() < deadline) platform::SleepMs(1);
}

// The rest of a scan cut at the full buffer that holds nothing once the
// scanner's carriage return is dropped is that scan's end, not a scan of its
// own: no file is touched and the host is not told. (A lone carriage return
// after silence stays an empty scan, as it always was.)
bool IsBareEndOfCutScan(const uint8_t* frame, uint32_t length, bool continuesCut) {
    if (!continuesCut) return false;
    FrameLayout layout = LayOutFrame(frame, length);
    return layout.text.length + layout.image.length + layout.other.length == 0;
}

}  // namespace

ScanReader::ScanReader(const ReaderSettings& settings, ThreadStarter startThread)
    : baudRate(settings.baudRate), startThread_(startThread), owner_(platform::CurrentProcess()) {
    std::memcpy(portName, settings.portName, sizeof portName);
    std::memcpy(outputFolder, settings.outputFolder, sizeof outputFolder);
    std::memcpy(settingsPath, settings.settingsPath, sizeof settingsPath);
    // The default folder follows the rule of a folder InitRead is given.
    outputFolderUsable_ = settings.outputFolderUsable && std::strlen(outputFolder) <= kMaxFolderLength;
}

ScanReader::ScanReader() : ScanReader(ReadReaderSettings(FindSettingsLocation())) {}

// At unload, or at exit on Linux, where the destructors run as the process
// ends and its other threads still run.
ScanReader::~ScanReader() {
    Stop(platform::ProcessIsEnding() ? StopOccasion::kProcessEnd : StopOccasion::kUnload);
}

int32_t ScanReader::InitRead(PalvixWindow window, const char* folder) {
    bool portFailed = false;
    int32_t result;
    {
        platform::LockGuard guard(lifecycle_);
        result = Start(window, folder, &portFailed);
    }
    // The message box waits for the user: never while holding the lock.
    if (portFailed) platform::ReportPortUnavailable(portName);
    return result;
}

int32_t ScanReader::Start(PalvixWindow window, const char* folder, bool* portFailed) {
    ForgetInheritedRun();
    if (unloading_) return 0;
    // A folder that leaves no room for the file names is refused whole:
    // nothing changes, not even the window.
    if (!IsEmptyText(folder) && !StoreOutputFolder(folder)) return 0;
    notifyWindow = window;
    if (running) return 1;
    // Without a usable folder the files would land in the current directory.
    if (!outputFolderUsable_) return 0;
    // A port left open by a start whose thread failed is used again.
    if (portHandle.load() == nullptr && !OpenPort()) {
        *portFailed = true;
        return 0;
    }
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
    ReaderRun* run = nullptr;
    platform::ThreadHandle thread = nullptr;
    {
        platform::LockGuard guard(lifecycle_);
        ForgetInheritedRun();
        if (occasion != StopOccasion::kCall) unloading_ = true;
        running = 0;
        // This stop takes the thread over; any other finds none.
        run = run_;
        thread = threadHandle;
        run_ = nullptr;
        threadHandle = nullptr;
        bool portGoesWithThread = thread != nullptr && TakeBack(*run, occasion);
        platform::PortHandle port = portHandle.exchange(nullptr);
        if (port != nullptr && !portGoesWithThread) platform::CloseSerialPort(port);
        notifyWindow = nullptr;
        // CloseRead's waits are short (10 ms, and the port's hand-back):
        // under the lock, so that a start after it finds the port closed.
        if (thread != nullptr && occasion == StopOccasion::kCall) EndThread(run, thread, occasion);
    }
    // The unload's waits may last as long as a handler runs, and the handler
    // may call CloseRead or InitRead meanwhile: outside the lock.
    if (thread != nullptr && occasion != StopOccasion::kCall) EndThread(run, thread, occasion);
}

void ScanReader::ForgetInheritedRun() {
    if (owner_ == platform::CurrentProcess()) return;
    // The thread lives in the parent only, and the port and the stop signal
    // are the parent's too (a child's copies of their descriptors close as
    // it execs or exits): nothing of them is touched here.
    run_ = nullptr;
    threadHandle = nullptr;
    portHandle = nullptr;
    running = 0;
    owner_ = platform::CurrentProcess();
}

// The user is told of a port that does not open by InitRead, once the
// lock is free.
int32_t ScanReader::OpenPort() {
    platform::PortHandle port = platform::OpenSerialPort(portName, baudRate);
    portHandle = port;
    return port != nullptr ? 1 : 0;
}

void ScanReader::RunReader(void* argument) {
    auto* run = static_cast<ReaderRun*>(argument);
    // Also when the handler ends the thread from inside (Linux: pthread_exit,
    // whose unwinding runs this).
    struct Release {
        ReaderRun* run;
        ~Release() { run->LetGo(); }
    } release{run};
    run->reader->ReadLoop(*run);
}

bool ScanReader::StartThread() {
    auto* run = new (std::nothrow) ReaderRun(this);
    if (run == nullptr) return false;
    if (!run->waits.Create() || (threadHandle = startThread_(RunReader, run)) == nullptr) {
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

bool ScanReader::TakeBack(ReaderRun& run, StopOccasion occasion) {
    run.stopRequested = true;
    bool portGoesWithThread = run.portUse.exchange(PortUse::kTakenBack) == PortUse::kInRead;
    run.waits.RaiseStop(occasion != StopOccasion::kCall);
    platform::StopPolicy policy = platform::StopPolicyFor(occasion);
    // The thread is gone, and so is everything it held, so the port is
    // closed here whoever had it.
    if (policy.threadGone) return false;
    if (portGoesWithThread && policy.waitForHandBack) WaitForPortHandBack(run);
    return portGoesWithThread;
}

void ScanReader::EndThread(ReaderRun* run, platform::ThreadHandle thread, StopOccasion occasion) {
    platform::StopPolicy policy = platform::StopPolicyFor(occasion);
    // The thread is gone with the process: nothing to wait for or release.
    if (policy.threadGone) return;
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
        // While the library unloads, a thread that is still writing a frame
        // out or in the host's handler is given the policy's grace to reach
        // a point where it holds nothing: ending it forcibly in the middle
        // of a file call could leave a lock of the system held, and letting
        // it run on would run code that is about to go away. CloseRead
        // before the unload lets it go after kStopWaitMs instead.
        if (!platform::WaitForEntryReturn(thread, kStopWaitMs))
            platform::WaitForEntryReturn(thread, policy.unloadGraceMs);
        platform::EndThreadAtUnload(thread);
    }
    run->LetGo();
}

void ScanReader::ReadLoop(ReaderRun& run) {
    run.waits.PrepareThread();
    // Fixed, on the thread's stack: one queue-full of the port, so that
    // reading a frame allocates nothing and cannot fail for want of memory.
    uint8_t frame[kFrameCapacity];
    uint32_t length = 0;
    // The frame in hand began with the byte after a frame cut at the full
    // buffer.
    bool continuesCut = false;
    // The reader has not read since it handed a frame on (the handler ran):
    // what the next read finds queued up meanwhile, and the frame in hand
    // began that way.
    bool sinceHandOn = false;
    bool frameQueued = false;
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
            // Skipped while another thread's handler runs (the files are
            // that handler's): this frame is told to no one anyway.
            if (length > 0 && !IsBareEndOfCutScan(frame, length, continuesCut)) {
                DeliveryTurn turn(deliveryTaken);
                if (turn.Taken()) SplitFrame(frame, length);
            }
            run.handedBack = true;
            return;
        }
        if (length == 0) frameQueued = sinceHandOn && outcome == platform::ReadOutcome::kBytes;
        sinceHandOn = false;
        if (outcome == platform::ReadOutcome::kBytes) {
            if (!full) {
                length += count;
                continue;
            }
            // Cut short: its last byte is not the scanner's carriage return.
            if (!DeliverFrame(run, frame, length, true)) return;
            frame[0] = overflow;
            length = 1;
            continuesCut = true;
            continue;
        }
        // 200 ms of silence (or a failed read) ends the frame.
        if (length > 0 && !IsBareEndOfCutScan(frame, length, continuesCut)) {
            if (!(frameQueued && !continuesCut ? DeliverQueuedFrames(run, frame, length)
                                               : DeliverFrame(run, frame, length, false)))
                return;
            sinceHandOn = true;
        }
        length = 0;
        continuesCut = false;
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

bool ScanReader::DeliverFrame(ReaderRun& run, const uint8_t* frame, uint32_t length,
                              bool cutShort) {
    // One frame at a time, from its files to the end of its handler, also
    // across a CloseRead and InitRead made while a handler ran: the thread
    // let go runs its handler to the end before the next one's thread
    // touches the files. The wait gives way to this thread's stop.
    DeliveryTurn turn(deliveryTaken);
    while (!turn.Taken()) {
        if (run.stopRequested) return false;
        platform::SleepMs(1);
        turn.TryAgain();
    }
    if (run.stopRequested) return false;
    SplitFrame(frame, length, cutShort);
    if (run.stopRequested) return false;
    return run.waits.Notify(notifyWindow.load()) && !run.stopRequested;
}

// Silence is measured only while the reader reads: scans that the scanner
// sent while the handler ran arrive as one run of bytes. Payloads are told
// apart by their trailers and handed on one by one; what follows the last
// recognisable payload goes on as one frame. A run that is one payload as a
// whole is handed on whole, as any frame.
bool ScanReader::DeliverQueuedFrames(ReaderRun& run, const uint8_t* frame, uint32_t length) {
    PartLengths parts;
    uint32_t withoutReturn = frame[length - 1] == kCarriageReturn ? length - 1 : length;
    if (ReadPayloadTrailer(frame, withoutReturn, &parts)) return DeliverFrame(run, frame, length, false);
    uint32_t at = 0;
    for (;;) {
        uint32_t first = QueuedPayloadLength(frame + at, length - at);
        if (first == 0 || first == length - at) break;
        if (!DeliverFrame(run, frame + at, first, false)) return false;
        at += first;
    }
    return DeliverFrame(run, frame + at, length - at, false);
}

bool ScanReader::SplitFrame(const uint8_t* frame, uint32_t length, bool cutShort) {
    char folder[kPathFieldSize];
    SnapshotOutputFolder(folder);
    FrameLayout layout = LayOutFrame(frame, length, cutShort);
    const struct {
        const char* name;
        FrameSpan span;
    } parts[] = {{kTextPartFile, layout.text}, {kImagePartFile, layout.image},
                 {kOtherPartFile, layout.other}};
    bool allWritten = true;
    for (const auto& part : parts) {
        char path[kPathFieldSize];
        allWritten = JoinToField(path, folder, part.name) &&
                     platform::ReplaceFileContents(path, frame + part.span.offset, part.span.length,
                                                 platform::Flushing::kBeforeRename) &&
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
