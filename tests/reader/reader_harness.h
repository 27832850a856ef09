// What the reader's tests stand on: a scanner on the far end of a serial
// line (scanner_line.h), a host with a window (a handler on Linux) that
// copies the part files away on every notification, the reader as the host
// reaches it, and the fixture that puts the three together.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "palvix.h"
#include "process_counts.h"
#include "reader/scanner_line.h"
#include "reader/slim_sync.h"
#include "test_bytes.h"
#include "test_files.h"

namespace readertest {

using namespace std::chrono_literals;

// Generous bound for anything that should happen within a second: it only
// catches hangs.
inline constexpr auto kHangBound = 10s;

// A port name that no device answers to.
std::string MissingPortName();

// The three part files as the host found them when it was told.
struct Capture {
    std::string text, image, other;
    bool operator==(const Capture&) const = default;
};

// The host program: a window with a message loop on a thread of its own
// (a handler on Linux) that reads the part files in captureFolder on every
// notification.
class Host {
public:
    explicit Host(const std::string& captureFolder);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    PalvixWindow Window() const;
    // Runs job on the window's thread (the calling thread on Linux).
    void Run(const std::function<void()>& job);
    void SetCaptureFolder(const std::string& folder);
    // Waits until count notifications have been seen; false after kHangBound.
    bool WaitForCaptures(std::size_t count);
    std::vector<Capture> Captures();
    // While blocked, the handler does not return (and on Windows the window
    // handles nothing) until Unblock.
    void BlockNotifications();
    void Unblock();
    // Runs job inside the handler, once, after the files are copied; the
    // capture is counted once the job has run.
    void OnNextNotification(const std::function<void()>& job);
    // Runs job inside the handler on every notification, after the files
    // are copied (and after a job of OnNextNotification); null for none.
    // Returns once no handler runs the job it replaces (a thread that
    // CloseRead let go may still be in it), at most kHangBound later.
    void OnEveryNotification(const std::function<void()>& job);

    void Record();  // the handler's work

private:
    SlimMutex mutex_;
    SlimCondition changed_;
    std::vector<Capture> captures_;
    std::string folder_;
    bool blocked_ = false;
    std::function<void()> handlerJob_;
    std::function<void()> everyJob_;
    int everyJobsRunning_ = 0;
#ifdef _WIN32
    std::thread thread_;
    void* window_ = nullptr;
#endif
};

// The reader as the host reaches it: Palvix.dll loaded with a settings file
// naming the port (Windows), or a ScanReader of its own set to the port
// (Linux, where the library's one reader would read the build folder's
// settings).
class ReaderUnderTest {
public:
    ReaderUnderTest(const std::string& port, int32_t baudRate = 9600);
    ~ReaderUnderTest();
    bool Loaded() const;
    int32_t InitRead(PalvixWindow window, const char* folder);
    int32_t CloseRead();
    // FreeLibrary without CloseRead (Linux: the reader's destruction).
    void Unload();
    // After Unload: loaded again, as a host reloads the library (Linux: a
    // new reader on the same port).
    void LoadAgain();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// What most reader tests start from: a host and its reader on a scanner
// line of their own. Start and Stop run on the host's thread, where a host
// calls them.
class ReaderOnLine : public ::testing::Test {
protected:
    void SetUp() override;
    // A test may end with the notifications held: they are let go first.
    void TearDown() override;
    int32_t Start(const std::string& folder, bool withWindow = true);
    int32_t Stop();

    ScannerLine line;
    testfiles::TempDir dir;
    Host host{dir.Folder()};
    ReaderUnderTest reader{line.PortName()};
};

using testprocess::HandleCount;
using testprocess::ThreadCount;

// The value of an environment variable, "" when it is not set (the test
// launcher passes the line's names this way).
std::string EnvironmentText(const char* name);

// Waits until done() holds; false after kHangBound.
bool WaitUntil(const std::function<bool()>& done);

using testbytes::Payload;

// Text written to standard error while job runs (Linux).
std::string StandardErrorOf(const std::function<void()>& job);

// A byte waiting in a pipe of the system: made just after the reader's port
// closed, it is likely to get the port's old handle value, and stays put
// unless someone reads through that value.
class ParkedByte {
public:
    ParkedByte();
    ~ParkedByte();
    ParkedByte(const ParkedByte&) = delete;
    ParkedByte& operator=(const ParkedByte&) = delete;
    // True when the byte is still there.
    bool StillThere() const;

private:
    void* reading_ = nullptr;
    void* writing_ = nullptr;
};

// Random bytes of the given length, from seed.
std::string RandomBytes(std::size_t length, uint32_t seed);

}  // namespace readertest
