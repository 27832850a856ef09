#include "scanner/scanner_session.h"

#include <chrono>
#include <cstring>
#include <new>
#include <utility>

#include "platform/part_file.h"
#include "platform/system_error.h"

namespace scanner {

namespace {

using Clock = std::chrono::steady_clock;

// How long a read waits when no frame is in hand: the stop ends it at once,
// so this only keeps the thread from sleeping for ever inside the system.
constexpr uint32_t kIdleReadMs = 1000;
// The longest a write may wait for the port to take its bytes.
constexpr uint32_t kWriteTimeoutMs = 10000;

// The part files, in the order of the event's parts.
constexpr const char* kPartFileNames[3] = {"temp.txt", "temp.img", "temp.oth"};

uint32_t MillisecondsSince(Clock::time_point start) {
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return static_cast<uint32_t>(elapsed.count());
}

}  // namespace

PalvixReaderStatus StatusOfFailure(platform::PortFailure failure) {
    switch (failure) {
        case platform::PortFailure::kNone: return PALVIX_READER_OK;
        case platform::PortFailure::kNoSuchPort: return PALVIX_READER_NO_SUCH_PORT;
        case platform::PortFailure::kNoPermission: return PALVIX_READER_NO_PERMISSION;
        case platform::PortFailure::kBusy: return PALVIX_READER_BUSY;
        case platform::PortFailure::kNotSerial: return PALVIX_READER_NOT_SERIAL;
        case platform::PortFailure::kRefusedSettings: return PALVIX_READER_BAD_SETTINGS;
        default: return PALVIX_READER_PORT_FAILED;
    }
}

ScannerSession::ScannerSession(SessionSettings settings, PalvixReaderCallback callback, void* user)
    : settings_(std::move(settings)), callback_(callback), user_(user) {}

PalvixReaderStatus ScannerSession::Open(SessionSettings settings, PalvixReaderCallback callback,
                                        void* user, ScannerSession** made) {
    *made = nullptr;
    auto* session = new (std::nothrow) ScannerSession(std::move(settings), callback, user);
    if (session == nullptr) return PALVIX_READER_NO_RESOURCES;
    if (!session->watch_.Create()) {
        delete session;
        return PALVIX_READER_NO_RESOURCES;
    }
    platform::PortOpening opening =
        platform::OpenConfiguredPort(session->settings_.port.c_str(), session->settings_.line);
    if (opening.port == nullptr) {
        delete session;
        return StatusOfFailure(opening.failure);
    }
    session->port_ = opening.port;
    session->thread_ = platform::StartSuspendedThread(RunThread, session);
    if (session->thread_ == nullptr) {
        platform::CloseConfiguredPort(opening.port);
        delete session;
        return PALVIX_READER_NO_RESOURCES;
    }
    *made = session;
    platform::ResumeStartedThread(session->thread_);
    return PALVIX_READER_OK;
}

void ScannerSession::Close() {
    watch_.RaiseStop();
    if (platform::IsCurrentThread(thread_)) {
        // The thread finishes as the callback returns, and frees the session.
        closedFromCallback_ = true;
        return;
    }
    platform::WaitForEntryReturn(thread_, platform::kNoTimeLimit);
    platform::LetThreadEnd(thread_);
    delete this;
}

PalvixReaderStatus ScannerSession::Write(const uint8_t* bytes, std::size_t length) {
    if (length > UINT32_MAX) return PALVIX_READER_BAD_ARGUMENT;
    platform::LockGuard guard(portLock_);
    if (port_ == nullptr) return PALVIX_READER_NOT_CONNECTED;
    int32_t code = 0;
    if (!platform::WriteToPort(port_, bytes, static_cast<uint32_t>(length), settings_.line.baudRate,
                               kWriteTimeoutMs, &code))
        return PALVIX_READER_PORT_FAILED;
    return PALVIX_READER_OK;
}

void ScannerSession::RunThread(void* argument) {
    auto* session = static_cast<ScannerSession*>(argument);
    session->Run();
    if (session->closedFromCallback_) {
        platform::LetThreadEnd(session->thread_);
        delete session;
    }
}

void ScannerSession::Run() {
    DeliverEvent(PALVIX_EVENT_OPENED);
    while (ReadFrames() && Reconnect()) {
    }
    // The stop: the frame in hand is still a scan.
    FlushFrame();
    ReplacePort(nullptr);
    DeliverEvent(PALVIX_EVENT_CLOSED);
}

bool ScannerSession::ReadFrames() {
    Clock::time_point lastByte = Clock::now();
    for (;;) {
        uint32_t wait = kIdleReadMs;
        if (!settings_.frameBySuffix && length_ > 0) {
            uint32_t quiet = MillisecondsSince(lastByte);
            if (quiet >= settings_.silenceMs) {
                FlushFrame();
                continue;
            }
            wait = settings_.silenceMs - quiet;
        }
        uint32_t count = 0;
        int32_t code = 0;
        platform::PortRead read =
            watch_.Read(port_, frame_ + length_, kFrameCapacity - length_, wait, &count, &code);
        if (read == platform::PortRead::kStopped) return false;
        if (read == platform::PortRead::kLost) {
            // What came before the loss is a scan of its own.
            FlushFrame();
            ReplacePort(nullptr);
            DeliverEvent(PALVIX_EVENT_LOST, code);
            return true;
        }
        if (read == platform::PortRead::kSilence) continue;
        uint32_t searchFrom = length_;
        length_ += count;
        lastByte = Clock::now();
        if (settings_.frameBySuffix) CutAtSuffixes(searchFrom);
        // A full buffer goes out as it is; the next byte starts a frame.
        if (length_ == kFrameCapacity) FlushFrame();
    }
}

void ScannerSession::CutAtSuffixes(uint32_t searchFrom) {
    const Suffix& suffix = settings_.suffix;
    for (;;) {
        uint32_t end = FindSuffix(frame_, length_, searchFrom, suffix);
        if (end == length_) return;
        DeliverScan(frame_, end, false);
        uint32_t rest = end + suffix.length;
        std::memmove(frame_, frame_ + rest, length_ - rest);
        length_ -= rest;
        searchFrom = 0;
    }
}

bool ScannerSession::Reconnect() {
    if (!settings_.reconnect) {
        watch_.Pause(platform::kNoTimeLimit);
        return false;
    }
    for (;;) {
        if (!watch_.Pause(settings_.reconnectMs)) return false;
        platform::PortOpening opening =
            platform::OpenConfiguredPort(settings_.port.c_str(), settings_.line);
        if (opening.port == nullptr) continue;
        ReplacePort(opening.port);
        DeliverEvent(PALVIX_EVENT_BACK);
        return true;
    }
}

void ScannerSession::ReplacePort(platform::PortHandle port) {
    platform::LockGuard guard(portLock_);
    if (port_ != nullptr) platform::CloseConfiguredPort(port_);
    port_ = port;
}

void ScannerSession::FlushFrame() {
    uint32_t length = length_;
    length_ = 0;
    if (length > 0) DeliverScan(frame_, length, !settings_.frameBySuffix);
}

void ScannerSession::DeliverScan(const uint8_t* frame, uint32_t length, bool dropSuffix) {
    ScanLayout layout =
        LayOutScan(frame, length, settings_.suffix, dropSuffix, settings_.symbologyIds);
    // A suffix alone (or an identifier alone) carries no scan.
    if (layout.data.length == 0) return;
    PalvixReaderEvent event = {};
    event.size = sizeof event;
    event.kind = PALVIX_EVENT_SCAN;
    event.reader = reinterpret_cast<PalvixReader*>(this);
    event.port = settings_.port.c_str();
    event.scan_number = ++scanCount_;
    event.data = frame + layout.data.offset;
    event.data_length = layout.data.length;
    std::memcpy(event.symbology, layout.symbology, sizeof event.symbology);
    event.payload = layout.payload ? 1 : 0;
    const FrameSpan spans[3] = {layout.text, layout.image, layout.other};
    for (int part = 0; part < 3; ++part) {
        event.parts[part].bytes = frame + spans[part].offset;
        event.parts[part].length = spans[part].length;
    }
    if (!settings_.partFolder.empty()) WriteParts(event);
    if (callback_ != nullptr) callback_(&event, user_);
}

void ScannerSession::WriteParts(PalvixReaderEvent& event) {
    std::string folder = settings_.partFolder;
    if (folder.back() != platform::kPathSeparator && folder.back() != '/')
        folder += platform::kPathSeparator;
    for (int part = 0; part < 3; ++part) {
        PalvixScanPart& scanPart = event.parts[part];
        std::string path = folder + kPartFileNames[part];
        bool written = platform::ReplaceFileContents(path.c_str(), scanPart.bytes,
                                                     static_cast<uint32_t>(scanPart.length),
                                                     platform::Flushing::kBeforeRename);
        scanPart.file = written ? PALVIX_PART_FILE_WRITTEN : PALVIX_PART_FILE_FAILED;
        scanPart.file_error = written ? 0 : platform::LastSystemError();
    }
}

void ScannerSession::DeliverEvent(PalvixReaderEventKind kind, int32_t systemError) {
    if (callback_ == nullptr) return;
    PalvixReaderEvent event = {};
    event.size = sizeof event;
    event.kind = kind;
    event.reader = reinterpret_cast<PalvixReader*>(this);
    event.port = settings_.port.c_str();
    event.scan_number = scanCount_;
    event.system_error = systemError;
    callback_(&event, user_);
}

}  // namespace scanner
