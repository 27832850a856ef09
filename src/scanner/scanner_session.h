// One reader of the reader API: a serial port, the thread that reads it, and
// the events that thread gives the program's callback.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "palvix.h"
#include "platform/platform.h"
#include "platform/port_watch.h"
#include "platform/reader_thread.h"
#include "platform/serial_port.h"
#include "scanner/framing.h"

namespace scanner {

// A frame ends early when this much has come without its end: the most a
// payload (7089 bytes) with an identifier and a suffix needs, and more.
inline constexpr uint32_t kFrameCapacity = 8192;

// What a reader is opened with, taken from the caller's options.
struct SessionSettings {
    std::string port;
    platform::SerialConfig line;
    bool frameBySuffix = false;
    uint32_t silenceMs = 200;
    Suffix suffix;
    bool symbologyIds = false;
    std::string partFolder;  // empty: no part files
    bool reconnect = false;
    uint32_t reconnectMs = 1000;
};

PalvixReaderStatus StatusOfFailure(platform::PortFailure failure);

class ScannerSession {
public:
    // Opens the port and starts the thread; *made is the session on
    // PALVIX_READER_OK.
    static PalvixReaderStatus Open(SessionSettings settings, PalvixReaderCallback callback,
                                   void* user, ScannerSession** made);
    // Ends the session (and frees it): see palvix_reader_close.
    void Close();
    PalvixReaderStatus Write(const uint8_t* bytes, std::size_t length);

    ScannerSession(const ScannerSession&) = delete;
    ScannerSession& operator=(const ScannerSession&) = delete;

private:
    ScannerSession(SessionSettings settings, PalvixReaderCallback callback, void* user);
    ~ScannerSession() = default;

    static void RunThread(void* argument);
    void Run();
    // Reads and delivers frames until the device goes away (true) or the
    // stop (false).
    bool ReadFrames();
    // After a loss: waits for the stop (false), or with reconnect opens the
    // port again (true, BACK delivered).
    bool Reconnect();
    // Cuts the frames that end with the suffix off the front of the buffer.
    void CutAtSuffixes(uint32_t searchFrom);
    // Delivers the frame in hand, if any, and empties the buffer.
    void FlushFrame();
    void DeliverScan(const uint8_t* frame, uint32_t length, bool dropSuffix);
    void DeliverEvent(PalvixReaderEventKind kind, int32_t systemError = 0);
    void WriteParts(PalvixReaderEvent& event);
    void ReplacePort(platform::PortHandle port);

    const SessionSettings settings_;
    const PalvixReaderCallback callback_;
    void* const user_;
    platform::PortWatch watch_;
    platform::ThreadHandle thread_ = nullptr;
    // Guards port_ between the thread (which replaces it after a loss) and
    // writers on other threads.
    platform::Lock portLock_;
    platform::PortHandle port_ = nullptr;
    // Set by a Close from inside the callback: the thread frees the session.
    bool closedFromCallback_ = false;
    uint64_t scanCount_ = 0;
    // The frame in hand, the thread's alone.
    uint32_t length_ = 0;
    uint8_t frame_[kFrameCapacity];
};

}  // namespace scanner
