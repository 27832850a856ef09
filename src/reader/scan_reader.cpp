#include "reader/scan_reader.h"

#include <cstring>
#include <new>

#include "boundary/host_folder.h"
#include "boundary/path_field.h"
#include "boundary/settings_file.h"
#include "platform/notify.h"
#include "platform/part_file.h"
#include "platform/platform.h"
#include "reader/frame_layout.h"
#include "reader/reader_run.h"

namespace {

// The longest folder that still leaves room for every part-file name.
constexpr std::size_t kMaxFolderLength = kPathFieldSize - 1 - (sizeof kTextPartFile - 1);

unsigned long PALVIX_THREAD_ENTRY RunReader(void* argument) {
    auto* run = static_cast<ReaderRun*>(argument);
    run->reader->ReadLoop(*run);
    if (platform::kAbandonedThreadRunsOn) run->LetGo();
    return 0;
}

}  // namespace

ScanReader::ScanReader() {
    std::memset(portName, 0, sizeof portName);
    char folder[kPathFieldSize];
    outputFolderUsable_ = FindHostFolder(folder);
    CopyToField(outputFolder, folder);
    if (outputFolderUsable_) JoinToField(settingsPath, folder, kSettingsFileName);
    else CopyToField(settingsPath, "");

    char port[12];
    if (settingsPath[0] != '\0') {
        platform::ProfileString("SCAN", "Port", "COM1", port, sizeof port, settingsPath);
        baudRate = static_cast<int32_t>(platform::ProfileInt("SCAN", "Baudrate", 9600, settingsPath));
    } else {
        std::strcpy(port, "COM1");
        baudRate = 9600;
    }
    std::memcpy(portName, port, std::strlen(port));
}

ScanReader::~ScanReader() { CloseRead(); }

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
    running = 0;
    bool threadMayTouchPort = false;
    if (threadHandle != nullptr) threadMayTouchPort = StopThread();
    platform::PortHandle port = portHandle.exchange(nullptr);
    if (port != nullptr) platform::CloseSerialPort(port, threadMayTouchPort);
    notifyWindow = nullptr;
    return 1;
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
    if (!run->read.Create() || (threadHandle = startThread(RunReader, run)) == nullptr) {
        delete run;
        return false;
    }
    run_ = run;
    // Set before the thread first runs, so that it finds the reader running.
    running = 1;
    platform::ResumeStartedThread(threadHandle);
    return true;
}

bool ScanReader::StopThread() {
    ReaderRun* run = run_;
    run->stopRequested = true;
    run->read.RaiseStop();
    // On its own thread (a Linux handler calling CloseRead) the reader ends
    // by itself as soon as the call returns.
    bool self = platform::IsCurrentThread(threadHandle);
    bool ended = !self && platform::WaitForThreadEnd(threadHandle, kStopWaitMs);
    // Read after stopRequested was raised: once the thread is seen outside a
    // read, it sees the stop before it could take the port again.
    bool portInUse = !ended && run->usingPort;
    if (!ended && !self) platform::AbandonThread(threadHandle);
    platform::ReleaseThread(threadHandle);
    threadHandle = nullptr;
    run_ = nullptr;

    if (platform::kAbandonedThreadRunsOn || self) {
        run->LetGo();  // the thread lets go of its share itself
    } else if (!portInUse) {
        delete run;  // the thread has ended and left nothing pending
    }
    // Otherwise a read the ended thread began may still complete into run:
    // it is kept rather than freed under it.
    return portInUse;
}

void ScanReader::ReadLoop(ReaderRun& run) {
    uint8_t frame[kFrameCapacity];
    uint32_t length = 0;
    while (!run.stopRequested) {
        uint8_t byte = 0;
        platform::ReadOutcome outcome = ReadOneByte(run, &byte);
        if (outcome == platform::ReadOutcome::kStopped) break;
        if (outcome == platform::ReadOutcome::kByte) {
            // A full buffer goes out as a frame of its own; no byte is lost.
            if (length == kFrameCapacity) {
                DeliverFrame(run, frame, length);
                length = 0;
            }
            frame[length++] = byte;
            continue;
        }
        // 200 ms of silence (or a failed read) ends the frame.
        if (length > 0) DeliverFrame(run, frame, length);
        length = 0;
        platform::Pause(kFramePauseMs);
    }
}

platform::ReadOutcome ScanReader::ReadOneByte(ReaderRun& run, uint8_t* byte) {
    run.usingPort = true;
    if (run.stopRequested) {
        run.usingPort = false;
        return platform::ReadOutcome::kStopped;
    }
    platform::PortHandle port = portHandle.load();
    platform::ReadOutcome outcome =
        port != nullptr ? run.read.ReadByte(port, byte) : platform::ReadOutcome::kNoByte;
    run.usingPort = false;
    return outcome;
}

void ScanReader::DeliverFrame(ReaderRun& run, const uint8_t* frame, uint32_t length) {
    SplitFrame(frame, length);
    if (!run.stopRequested) platform::NotifyScan(notifyWindow.load());
}

void ScanReader::SplitFrame(const uint8_t* frame, uint32_t length) {
    char folder[kPathFieldSize];
    SnapshotOutputFolder(folder);
    FrameLayout layout = LayOutFrame(frame, length);
    const struct {
        const char* name;
        FrameSpan span;
    } parts[] = {{kTextPartFile, layout.text}, {kImagePartFile, layout.image},
                 {kOtherPartFile, layout.other}};
    for (const auto& part : parts) {
        char path[kPathFieldSize];
        if (!JoinToField(path, folder, part.name)) continue;
        platform::ReplaceFileContents(path, frame + part.span.offset, part.span.length);
    }
}

// outputFolder is guarded by folderVersion_ as a sequence lock: InitRead
// makes the version odd, rewrites the field and makes it even again; the
// reader thread copies the field and keeps the copy only if the version was
// even and unchanged throughout. Neither side ever waits for a lock.
bool ScanReader::StoreOutputFolder(const char* folder) {
    std::size_t length = std::strlen(folder);
    if (length > kMaxFolderLength) return false;
    uint32_t version = folderVersion_.load(std::memory_order_relaxed);
    folderVersion_.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (std::size_t i = 0; i < sizeof outputFolder; ++i)
        std::atomic_ref<char>(outputFolder[i])
            .store(i < length ? folder[i] : '\0', std::memory_order_relaxed);
    folderVersion_.store(version + 2, std::memory_order_release);
    outputFolderUsable_ = true;
    return true;
}

void ScanReader::SnapshotOutputFolder(char (&folder)[kPathFieldSize]) const {
    for (;;) {
        uint32_t before = folderVersion_.load(std::memory_order_acquire);
        for (std::size_t i = 0; i < sizeof folder; ++i)
            folder[i] = std::atomic_ref<char>(const_cast<char&>(outputFolder[i]))
                            .load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1) == 0 && folderVersion_.load(std::memory_order_relaxed) == before) break;
    }
    folder[kPathFieldSize - 1] = '\0';
}
