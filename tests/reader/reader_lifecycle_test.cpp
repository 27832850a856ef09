// The reader as real hosts drive it: restarted at once after CloseRead,
// stopped, restarted and unloaded in random order while frames arrive and
// handlers take their time, on a busy machine, as root and as an ordinary
// user; and on Linux, host processes that unload the library or exit while
// a handler runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "reader/reader_harness.h"
#include "test_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace readertest {
namespace {

namespace fs = std::filesystem;

// How long the random run lasts: about a minute in CI with the other
// tests; PALVIX_LIFECYCLE_SECONDS for a longer one.
std::chrono::seconds LifecycleDuration() {
    const char* value = std::getenv("PALVIX_LIFECYCLE_SECONDS");
    int seconds = value != nullptr ? std::atoi(value) : 0;
    return std::chrono::seconds(seconds > 0 ? seconds : 40);
}

// The open ports of this process that the reader could hold: on Linux the
// descriptors that lead to the line's terminal, on Windows the serial
// handles (the scanner's own end, opened by the harness, is one of them:
// the checks compare with what was open before the reader ran).
#ifdef _WIN32
std::set<uintptr_t> OpenPorts(const std::string&) {
    std::set<uintptr_t> ports;
    for (uintptr_t value = 4; value <= 4 * 4096; value += 4) {
        HANDLE handle = reinterpret_cast<HANDLE>(value);
        DWORD flags = 0;
        if (!GetHandleInformation(handle, &flags) || GetFileType(handle) != FILE_TYPE_CHAR) continue;
        DCB settings = {};
        settings.DCBlength = sizeof settings;
        if (GetCommState(handle, &settings)) ports.insert(value);
    }
    return ports;
}
#else
std::set<uintptr_t> OpenPorts(const std::string& port) {
    std::set<uintptr_t> ports;
    std::error_code error;
    const fs::path device = fs::canonical(port, error);
    for (auto it = fs::directory_iterator("/proc/self/fd", error); it != fs::directory_iterator();
         it.increment(error)) {
        std::error_code linkError;
        if (fs::read_symlink(it->path(), linkError) == device)
            ports.insert(std::stoul(it->path().filename().string()));
    }
    return ports;
}
#endif

// Keeps half the processors busy with spinning threads for as long as it
// lives: a busy machine, not one so starved that a scanner line falls
// silent for 200 ms in the middle of a frame.
class CpuLoad {
public:
    CpuLoad() {
        unsigned count = std::max(2u, std::thread::hardware_concurrency() / 2);
        for (unsigned i = 0; i < count; ++i)
            spinners_.emplace_back([this] {
                volatile uint64_t sink = 0;
                while (!done_) sink = sink + 1;
            });
    }
    ~CpuLoad() {
        done_ = true;
        for (auto& spinner : spinners_) spinner.join();
    }

private:
    std::atomic<bool> done_{false};
    std::vector<std::thread> spinners_;
};

// A frame that shows by itself whether it arrived whole: a sequence number,
// its length and bytes derived from both.
std::string MakeFrame(uint32_t sequence, std::mt19937& random) {
    std::size_t length = 8 + random() % 600;
    std::string body;
    for (std::size_t i = 0; i < length; ++i) body.push_back(static_cast<char>('a' + (sequence * 7 + i) % 26));
    std::string frame = "F";
    frame += std::to_string(sequence);
    frame += ':';
    frame += std::to_string(length);
    frame += ':';
    return frame + body;
}

struct FrameHeader {
    uint32_t sequence = 0;
    std::size_t length = 0, bodyStart = 0;
};
std::optional<FrameHeader> ReadHeader(const std::string& text) {
    std::size_t first = text.find(':');
    std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (text.empty() || text[0] != 'F' || second == std::string::npos || first < 2 || second == first + 1)
        return std::nullopt;
    for (std::size_t i = 1; i < second; ++i)
        if (i != first && (text[i] < '0' || text[i] > '9')) return std::nullopt;
    return FrameHeader{static_cast<uint32_t>(std::stoul(text.substr(1, first - 1))),
                       std::stoul(text.substr(first + 1, second - first - 1)), second + 1};
}
bool IsWholeFrame(const std::string& text) {
    std::optional<FrameHeader> header = ReadHeader(text);
    if (!header || text.size() - header->bodyStart != header->length) return false;
    for (std::size_t i = 0; i < header->length; ++i)
        if (text[header->bodyStart + i] != static_cast<char>('a' + (header->sequence * 7 + i) % 26)) return false;
    return true;
}
// What the line can hand over across a stop: the rest of a frame whose
// beginning an earlier reader took (letters only), then the frames that
// waited in the line while no reader ran, the last one perhaps cut short by
// the next stop. Never bytes of a frame out of order or lost in its middle.
bool IsRunOfFrames(const std::string& text) {
    std::size_t at = 0;
    // The rest of a header, when the earlier reader took only its beginning.
    while (at < text.size() && ((text[at] >= '0' && text[at] <= '9') || text[at] == ':')) ++at;
    const std::size_t lettersStart = at;
    while (at < text.size() && text[at] >= 'a' && text[at] <= 'z') {
        if (at > lettersStart && text[at] != static_cast<char>('a' + (text[at - 1] - 'a' + 1) % 26))
            return false;
        ++at;
    }
    while (at < text.size()) {
        std::optional<FrameHeader> header = ReadHeader(text.substr(at));
        if (!header) return false;
        std::size_t body = at + header->bodyStart;
        std::size_t i = 0;
        for (; i < header->length && body + i < text.size(); ++i)
            if (text[body + i] != static_cast<char>('a' + (header->sequence * 7 + i) % 26)) return false;
        at = body + i;
    }
    return true;
}

class ReaderLifecycle : public ReaderOnLine {
protected:
    void SetUp() override {
        ReaderOnLine::SetUp();
        portsBefore = OpenPorts(line.PortName());
    }
    bool PortClosed() { return OpenPorts(line.PortName()) == portsBefore; }

    std::set<uintptr_t> portsBefore;
};

// A host's "reconnect" button: CloseRead, then InitRead at once. The port is
// closed when CloseRead returns, whatever the thread was doing, so the next
// InitRead opens it (as an ordinary user too, whom an exclusive flag left on
// the terminal would keep out).
TEST_F(ReaderLifecycle, RestartRightAfterCloseReadFindsThePortClosed) {
    CpuLoad load;
    std::mt19937 random(13);
    std::atomic<bool> done{false};
    std::thread scanner([&] {
        for (uint32_t i = 0; !done; ++i) {
            line.Send(std::string(1 + random() % 3, 's'));
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 4));
        }
    });
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        if (Start(dir.Folder(), round % 2 == 0) != 1) {
            ADD_FAILURE() << "the port does not open again";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 25));
        EXPECT_EQ(Stop(), 1);
        EXPECT_TRUE(PortClosed()) << "the port is closed when CloseRead returns";
    }
    done = true;
    scanner.join();
}

// Random sequences of starts, stops, restarts with another folder or
// window, and unloads with a reload, while frames arrive at random moments
// and the handler takes 0 to 300 ms or blocks until another thread lets it
// go, with half the processors busy.
TEST_F(ReaderLifecycle, RandomStartsStopsAndUnloadsUnderLoad) {
    // One round of each kind first: the system keeps helpers of its own once
    // a thread has read a serial port, sent a message, ended with the library
    // held and a library has been unloaded (Wine).
    ASSERT_EQ(Start(dir.Folder()), 1);
    host.BlockNotifications();
    line.SendFrame("warm-up");
    reader.CloseRead();  // while the window is held in the notification
    host.Unblock();
    ASSERT_TRUE(host.WaitForCaptures(1));
    ASSERT_EQ(Start(dir.Folder()), 1);
    line.SendFrame("warm-up");
    ASSERT_TRUE(host.WaitForCaptures(2));
    host.Run([&] { reader.Unload(); });
    reader.LoadAgain();
    std::this_thread::sleep_for(1s);
    const int threadsBefore = ThreadCount();
#ifndef _WIN32
    const int handlesBefore = HandleCount();
#endif
    testfiles::TempDir other;
    std::mt19937 random(std::random_device{}());
    const uint32_t seed = random();
    SCOPED_TRACE("seed " + std::to_string(seed));
    random.seed(seed);

    std::atomic<int> handlerMode{0};  // milliseconds, or -1: block until let go
    std::atomic<bool> done{false};
    SlimMutex seenMutex;
    std::string captureFolder = dir.Folder();
    std::vector<std::pair<int, std::string>> seen;
    host.OnEveryNotification([&] {
        std::string text;
        {
            std::lock_guard<SlimMutex> lock(seenMutex);
            text = testfiles::ReadFile(captureFolder + "temp.txt");
            seen.emplace_back(0, text);
        }
        int mode = handlerMode;
        if (mode > 0) std::this_thread::sleep_for(std::chrono::milliseconds(mode));
    });
    // Lets a blocked handler go after a while, as another part of the host would.
    std::thread releaser([&] {
        std::mt19937 pace(seed + 1);
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50 + pace() % 400));
            host.Unblock();
        }
    });
    std::thread scanner([&] {
        std::mt19937 pace(seed + 2);
        for (uint32_t sequence = 0; !done; ++sequence) {
            line.Send(MakeFrame(sequence, pace));
            std::this_thread::sleep_for(std::chrono::milliseconds(300 + pace() % 300));
        }
    });

    int folderSwitches = 0, restarts = 0, unloads = 0;
    {
    CpuLoad load;
    bool reading = false;
    std::string folder = dir.Folder();
    const auto end = std::chrono::steady_clock::now() + LifecycleDuration();
    while (std::chrono::steady_clock::now() < end) {
        int mode = static_cast<int>(random() % 5);
        handlerMode = static_cast<int>(random() % 300) * (mode > 0);
        if (mode == 4) host.BlockNotifications();
        int op = static_cast<int>(random() % 5);
        switch (op) {
        case 0:
        case 1:
            if (!reading) ++restarts;
            EXPECT_EQ(Start(folder), 1) << "every InitRead opens the port";
            reading = true;
            break;
        case 2: {
            folder = folder == dir.Folder() ? other.Folder() : dir.Folder();
            ++folderSwitches;
            host.SetCaptureFolder(folder);
            {
                std::lock_guard<SlimMutex> lock(seenMutex);
                captureFolder = folder;
            }
            EXPECT_EQ(Start(folder, random() % 2 == 0), 1);
            if (!reading) ++restarts;
            reading = true;
            break;
        }
        case 3: {
            auto begin = std::chrono::steady_clock::now();
            EXPECT_EQ(Stop(), 1);
            // The window's thread may itself be held by a blocked handler
            // until it is let go; the stop itself never waits on it.
            EXPECT_LT(std::chrono::steady_clock::now() - begin, kHangBound);
            EXPECT_TRUE(PortClosed()) << "the port is closed when CloseRead returns";
            reading = false;
            break;
        }
        case 4: {
            auto begin = std::chrono::steady_clock::now();
            if (random() % 2 == 0) host.Run([&] { reader.CloseRead(); });
            host.Run([&] { reader.Unload(); });
            EXPECT_LT(std::chrono::steady_clock::now() - begin, kHangBound);
            reader.LoadAgain();
            ASSERT_TRUE(reader.Loaded());
            ++unloads;
            reading = false;
            break;
        }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 1200));
    }
    }
    done = true;
    host.Unblock();
    scanner.join();
    releaser.join();
    host.Run([&] { reader.CloseRead(); });
    host.Run([&] { reader.Unload(); });
    host.OnEveryNotification(nullptr);

    // Every scan told arrives whole, but for those next to a stop or a
    // folder switch: they may hold what the line kept while no reader ran,
    // or the folder's last scan.
    int whole = 0, pieces = 0;
    for (const auto& entry : seen) {
        const std::string& text = entry.second;
        if (IsWholeFrame(text)) ++whole;
        else if (text.empty() || IsRunOfFrames(text)) ++pieces;
        else ADD_FAILURE() << "not a frame: " << text.substr(0, 60) << " ... " << text.substr(text.size() > 60 ? text.size() - 60 : 0) << " (" << text.size() << " bytes)";
    }
    EXPECT_GT(whole, 0);
    EXPECT_LE(pieces, 2 * (restarts + folderSwitches + unloads) + 2);
    EXPECT_TRUE(PortClosed());
#ifdef _WIN32
    // Wine starts one helper thread of its own during such a run, and keeps
    // it: one, however long the run (10 s or 30 s alike).
    const int systemHelpers = 1;
#else
    const int systemHelpers = 0;
#endif
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= threadsBefore + systemHelpers; }))
        << ThreadCount() << " threads, " << threadsBefore << " before";
#ifndef _WIN32
    EXPECT_TRUE(WaitUntil([&] { return HandleCount() <= handlesBefore; }))
        << HandleCount() << " descriptors, " << handlesBefore << " before";
#endif
    std::printf("%zu frames (%d whole), %d restarts, %d folder switches, %d unloads\n", seen.size(), whole,
                restarts, folderSwitches, unloads);
}

// How many runs the overlapping stops make: a few in the ordinary run,
// PALVIX_OVERLAP_RUNS for more (the soak run makes 100).
int OverlapRuns() {
    const char* value = std::getenv("PALVIX_OVERLAP_RUNS");
    int runs = value != nullptr ? std::atoi(value) : 0;
    return runs > 0 ? runs : 4;
}

// The scans of one capture, "S<n>" each, in the order told; false for
// anything else. Scans that queued up while the reader was stopped arrive
// together, each with its carriage return, and an empty one is the lone
// carriage return of a scan that a stop cut in two.
bool ScanNumbers(const std::string& text, std::vector<int>* numbers) {
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = std::min(text.find('\r', at), text.size());
        std::string scan = text.substr(at, end - at);
        if (!scan.empty()) {
            if (scan.size() < 2 || scan[0] != 'S' ||
                scan.find_first_not_of("0123456789", 1) != std::string::npos)
                return false;
            numbers->push_back(std::stoi(scan.substr(1)));
        }
        at = end + 1;
    }
    return true;
}

// A host whose handler stops the reader while the host's own thread stops
// it too, each then starting it again, with a scan every 230 ms; each run
// ends with the host's last CloseRead and an unload, as a host program
// ends. Nothing hangs or crashes, every call returns 1, the scans told are
// whole and in order, and nothing stays open or running.
TEST_F(ReaderLifecycle, HandlerAndHostStopTheReaderAtOnce) {
    const int runs = OverlapRuns();
    constexpr int kScansPerRun = 8;
    const int threadsBefore = ThreadCount();
    int told = 0, lost = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        SlimMutex mutex;
        SlimCondition entered;
        int handlersEntered = 0;
        std::atomic<int> wrongResults{0};
        host.OnEveryNotification([&] {
            {
                std::lock_guard<SlimMutex> lock(mutex);
                ++handlersEntered;
            }
            entered.notify_all();
            wrongResults += reader.CloseRead() != 1;
            wrongResults += reader.InitRead(host.Window(), dir.Folder().c_str()) != 1;
        });
        const std::size_t seen = host.Captures().size();
        ASSERT_EQ(Start(dir.Folder()), 1);
        std::atomic<bool> sent{false};
        std::thread scanner([&] {
            for (int scan = 0; scan < kScansPerRun; ++scan) {
                std::string text = std::to_string(run * kScansPerRun + scan);
                line.Send(text.insert(0, 1, 'S') + '\r');
                std::this_thread::sleep_for(230ms);
            }
            sent = true;
        });
        // The host's thread: as each handler begins, it stops and starts
        // the reader beside it.
        int answered = 0;
        while (!sent) {
            std::unique_lock<SlimMutex> lock(mutex);
            if (!entered.wait_for(lock, 50ms, [&] { return handlersEntered > answered; })) continue;
            answered = handlersEntered;
            lock.unlock();
            auto begin = std::chrono::steady_clock::now();
            wrongResults += reader.CloseRead() != 1;
            wrongResults += reader.InitRead(host.Window(), dir.Folder().c_str()) != 1;
            EXPECT_LT(std::chrono::steady_clock::now() - begin, kHangBound);
        }
        scanner.join();
        std::this_thread::sleep_for(600ms);  // the last scan is told
        host.OnEveryNotification(nullptr);
        auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(reader.CloseRead(), 1);
        host.Run([&] { reader.Unload(); });
        EXPECT_LT(std::chrono::steady_clock::now() - begin, kHangBound);
        reader.LoadAgain();
        EXPECT_EQ(wrongResults, 0) << "a CloseRead or InitRead that did not return 1";
        EXPECT_TRUE(PortClosed()) << "the port stayed open";

        std::vector<Capture> captures = host.Captures();
        std::vector<int> numbers;
        for (std::size_t i = seen; i < captures.size(); ++i)
            EXPECT_TRUE(ScanNumbers(captures[i].text, &numbers)) << "not whole scans: " << captures[i].text;
        for (std::size_t i = 1; i < numbers.size(); ++i)
            EXPECT_LT(numbers[i - 1], numbers[i]) << "scans told out of order or twice";
        EXPECT_GT(handlersEntered, 0) << "no handler ran";
        told += static_cast<int>(numbers.size());
        lost += kScansPerRun - static_cast<int>(numbers.size());
        if (HasFailure()) break;
    }
    // A scan whose frame a stop found in hand is written out but told to no
    // one; the rest wait in the line for the next start.
    std::printf("%d runs: %d scans told, %d not told\n", runs, told, lost);
    EXPECT_GT(told, lost);
#ifdef _WIN32
    const int systemHelpers = 1;  // Wine's own, as in the random run above
#else
    const int systemHelpers = 0;
#endif
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= threadsBefore + systemHelpers; }))
        << ThreadCount() << " threads, " << threadsBefore << " before";
}

#ifndef _WIN32

// A host that forks a helper: the child gets a copy of the reader, and how
// it ends (its copy destroyed at exit, as a child's static destructors do,
// or another program run in its place) touches nothing of the parent's
// reader, which reads on.
TEST_F(ReaderLifecycle, ForkedChildLeavesTheParentsReaderAlone) {
    struct Case {
        const char* name;
        bool execs;
    } cases[] = {{"the child exits", false}, {"the child runs another program", true}};
    testfiles::TempDir work;
    const std::string listing = work.Path("descriptors");
    std::error_code error;
    const std::string device = fs::canonical(line.PortName(), error).string();
    ASSERT_EQ(Start(dir.Folder()), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t seen = host.Captures().size();
        line.SendFrame("BEFORE\r");
        ASSERT_TRUE(host.WaitForCaptures(seen + 1));
        const std::string command = "ls -l /proc/$$/fd > " + listing;
        const auto begin = std::chrono::steady_clock::now();
        pid_t child = fork();
        if (child == 0) {
            if (c.execs) execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            else reader.Unload();
            _exit(c.execs ? 127 : 0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        bool ended = WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        EXPECT_TRUE(ended) << "the child hung";
        EXPECT_LT(std::chrono::steady_clock::now() - begin, 1s) << "the child waited for the parent's thread";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (c.execs) {
            EXPECT_EQ(testfiles::ReadFile(listing).find(device), std::string::npos)
                << "the program got the reader's port";
        }
        line.SendFrame("AFTER\r");
        ASSERT_TRUE(host.WaitForCaptures(seen + 2)) << "the parent's reader reads on";
        EXPECT_EQ(host.Captures().back().text, "AFTER");
    }
    EXPECT_EQ(Stop(), 1);
}

// Waits for a forked child at most kHangBound; its exit status, or -1 when
// it hung (it is killed then) or did not exit by itself.
int ChildStatus(pid_t child) {
    int status = 0;
    if (!WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; })) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A host that forks while another of its threads is inside InitRead or
// CloseRead: the child never finds the reader's turn taken by a thread it
// does not have (its CloseRead returns), and the parent reads on.
TEST_F(ReaderLifecycle, ForkWhileAnotherThreadStartsAndStopsTheReader) {
    std::atomic<bool> done{false};
    std::thread toggler([&] {
        while (!done) {
            Start(dir.Folder());
            Stop();
        }
    });
    int hung = 0, failed = 0;
    for (int round = 0; round < 40; ++round) {
        pid_t child = fork();
        if (child == 0) _exit(reader.CloseRead() == 1 ? 0 : 1);
        ASSERT_GT(child, 0);
        int status = ChildStatus(child);
        hung += status == -1;
        failed += status > 0;
        if (hung > 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 7));
    }
    done = true;
    toggler.join();
    EXPECT_EQ(hung, 0) << "children that waited for the parent's thread";
    EXPECT_EQ(failed, 0);
    ASSERT_EQ(Start(dir.Folder()), 1);
    std::size_t seen = host.Captures().size();
    line.SendFrame("AFTER\r");
    ASSERT_TRUE(host.WaitForCaptures(seen + 1)) << "the parent's reader reads on";
    EXPECT_EQ(host.Captures().back().text, "AFTER");
}

// Forked while the parent's handler runs: the child's own reader, on a line
// of its own, writes each of its scans; the turn that the parent's thread
// holds for its handler is not the child's to wait for.
TEST_F(ReaderLifecycle, ChildForkedWhileTheHandlerRunsKeepsItsOwnScans) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer starts no thread in a child forked from several threads";
#endif
    ScannerLine childLine;
    ASSERT_TRUE(childLine.Ready());
    testfiles::TempDir childDir;
    ASSERT_EQ(Start(dir.Folder()), 1);
    host.BlockNotifications();
    line.SendFrame("PARENT\r");
    ASSERT_TRUE(WaitUntil([&] { return testfiles::ReadFile(dir.Folder() + "temp.txt") == "PARENT"; }));
    std::this_thread::sleep_for(100ms);  // into the handler
    pid_t child = fork();
    if (child == 0) {
        ReaderUnderTest own{childLine.PortName()};
        if (own.InitRead(nullptr, childDir.Folder().c_str()) != 1) _exit(2);
        int written = 0;
        for (const char* scan : {"CHILD1", "CHILD2"}) {
            childLine.SendFrame(std::string(scan) + "\r");
            auto deadline = std::chrono::steady_clock::now() + 3s;
            while (testfiles::ReadFile(childDir.Folder() + "temp.txt") != scan &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(10ms);
            written += testfiles::ReadFile(childDir.Folder() + "temp.txt") == scan;
        }
        own.CloseRead();
        _exit(written == 2 ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    EXPECT_EQ(ChildStatus(child), 0) << "the child's reader did not write its scans";
    host.Unblock();
    ASSERT_TRUE(host.WaitForCaptures(1));
    EXPECT_EQ(host.Captures().back().text, "PARENT");
}

// A host program of its own, beside a settings file naming the line: what
// it printed, how it ended and how long it took from a given line on.
struct HostRun {
    std::string printed;
    std::optional<int> status;  // exit status; none after a signal or the bound
    int signal = 0;
    std::chrono::milliseconds fromMark{0};
};

// With a hostFolder, the settings file lies in the user's configuration
// folder instead (a host folder that long has no room for it), and the
// program runs in a folder where COM1 is a link to the line.
// The host program and the library are the build tree's, or the copies
// that the launcher for an ordinary user staged where that user can reach.
std::string StagedOrBuilt(const char* variable, const char* builtPath) {
    std::string staged = EnvironmentText(variable);
    return staged.empty() ? builtPath : staged;
}

HostRun RunLifeHost(ScannerLine& line, const std::vector<std::string>& arguments, const std::string& mark,
                    const std::string& hostFolder = "") {
    testfiles::TempDir hostDir, scans, config, work;
    std::string folder = hostFolder.empty() ? hostDir.Folder() : hostFolder;
    std::string host = folder + "reader_life_host";
    fs::copy_file(StagedOrBuilt("PALVIX_TEST_LIFE_HOST", READER_LIFE_HOST_PATH), host,
                  fs::copy_options::overwrite_existing);
    const std::string settings = "[SCAN]\nPort=" + line.PortName() + "\n";
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::string(*entry).rfind("XDG_CONFIG_HOME=", 0) != 0) environment.push_back(*entry);
    if (hostFolder.empty()) {
        testfiles::WriteFile(folder + "Tessival.ini", settings);
    } else {
        fs::create_directories(config.Path("palvix"));
        testfiles::WriteFile(config.Path("palvix") + "/Tessival.ini", settings);
        environment.push_back("XDG_CONFIG_HOME=" + config.Path(""));
        fs::create_symlink(fs::canonical(line.PortName()), work.Path("COM1"));
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {host, arguments[0],
                                      StagedOrBuilt("PALVIX_TEST_LIFE_LIBRARY", READER_LIFE_LIBRARY_PATH),
                                      scans.Folder()};
    words.insert(words.end(), arguments.begin() + 1, arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    HostRun run;
    int out[2];
    if (pipe(out) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addchdir_np(&actions, work.Folder().c_str());
    pid_t pid;
    int spawned = posix_spawn(&pid, host.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return run;
    }
    bool sent = false;
    std::optional<std::chrono::steady_clock::time_point> marked;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    char chunk[256];
    for (;;) {
        pollfd wait = {out[0], POLLIN, 0};
        if (poll(&wait, 1, 20) > 0) {
            ssize_t got = read(out[0], chunk, sizeof chunk);
            if (got <= 0) break;
            run.printed.append(chunk, static_cast<std::size_t>(got));
        }
        if (!sent && run.printed.find("reading\n") != std::string::npos) {
            line.Send("SCAN");
            sent = true;
        }
        if (!marked && run.printed.find(mark + "\n") != std::string::npos)
            marked = std::chrono::steady_clock::now();
        if (std::chrono::steady_clock::now() > deadline) break;
    }
    int status = 0;
    bool ended = false;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(2ms);
    }
    auto endedAt = std::chrono::steady_clock::now();
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        run.printed += "(killed: it hung)\n";
    } else if (WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    close(out[0]);
    if (marked) run.fromMark = std::chrono::duration_cast<std::chrono::milliseconds>(endedAt - *marked);
    return run;
}

class ReaderHostProcess : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(line.Ready()) << "no serial line"; }
    ScannerLine line;
};

// CloseRead while the handler runs, then dlclose at once: the thread that
// CloseRead let go returns from the handler later, into library code that
// must still be there.
TEST_F(ReaderHostProcess, UnloadRightAfterCloseReadWhileTheHandlerRuns) {
    for (const char* handlerMs : {"20", "50", "200"}) {
        SCOPED_TRACE(handlerMs);
        HostRun run = RunLifeHost(line, {"close-unload", handlerMs}, "unloaded");
        EXPECT_EQ(run.signal, 0) << run.printed;
        EXPECT_EQ(run.status, 0) << run.printed;
        EXPECT_NE(run.printed.find("survived\n"), std::string::npos) << run.printed;
    }
}

// A library unloaded after CloseRead let its thread go (the handler ran
// on), and loaded again once that thread has ended, is a new load: it reads
// the settings file again and opens the port that it names now.
TEST_F(ReaderHostProcess, ReloadAfterCloseReadLetTheThreadGoReadsTheSettingsAgain) {
    HostRun run = RunLifeHost(line, {"close-reload", "100"}, "reloaded");
    EXPECT_EQ(run.signal, 0) << run.printed;
    EXPECT_EQ(run.status, 0) << run.printed;
    EXPECT_NE(run.printed.find("reloaded InitRead 0\n"), std::string::npos)
        << "the reloaded library kept the old port: " << run.printed;
}

// dlclose without CloseRead while the handler runs: the unload cannot keep
// the library mapped, so it waits for the handler to return; no crash.
TEST_F(ReaderHostProcess, UnloadWhileTheHandlerRuns) {
    HostRun run = RunLifeHost(line, {"unload", "200"}, "unloaded");
    EXPECT_EQ(run.signal, 0) << run.printed;
    EXPECT_EQ(run.status, 0) << run.printed;
}

// Returning from main while a handler of 3 seconds runs: nothing waits for
// the handler at exit.
TEST_F(ReaderHostProcess, ExitWhileTheHandlerRunsIsPrompt) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the ThreadSanitizer build keeps no watch for the process's exit";
#endif
    HostRun run = RunLifeHost(line, {"exit", "3000"}, "exiting");
    EXPECT_EQ(run.status, 0) << run.printed;
    EXPECT_LT(run.fromMark, 1500ms) << run.printed;
}

// A handler whose thread is ended from inside (pthread_exit, as an
// interpreter does to its callback threads at shutdown): the exit does not
// wait for a signal that thread can no longer give.
TEST_F(ReaderHostProcess, ExitAfterTheHandlerEndedItsThread) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the ThreadSanitizer build keeps no watch for the process's exit";
#endif
    HostRun run = RunLifeHost(line, {"exit-ended"}, "exiting");
    EXPECT_EQ(run.status, 0) << run.printed;
    EXPECT_LT(run.fromMark, 5000ms) << run.printed;
}

// The default folder follows the rule of an explicit one: a host folder
// that leaves no room for "temp.txt" makes InitRead return 0 rather than
// read scans that can never be written.
TEST_F(ReaderHostProcess, HostFolderTooLongForThePartFilesIsRefused) {
    testfiles::TempDir base;
    struct Case {
        std::size_t folderLength;
        const char* printed;
    } cases[] = {{251, "InitRead 1\n"}, {252, "InitRead 0\n"}, {259, "InitRead 0\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderLength);
        // A chain of folders whose path, with its separator, is that long.
        std::string folder = base.Folder();
        while (folder.size() < c.folderLength) {
            std::size_t remaining = c.folderLength - folder.size();
            std::size_t step = remaining > 150 ? 100 : remaining;
            folder += std::string(step - 1, 'd') + "/";
        }
        ASSERT_EQ(folder.size(), c.folderLength);
        fs::create_directories(folder);
        HostRun run = RunLifeHost(line, {"default-folder"}, "InitRead", folder);
        EXPECT_EQ(run.printed, c.printed);
    }
}

#endif

}  // namespace
}  // namespace readertest
