// The reader over a real serial line: a scanner writes frames, the host's
// window (a handler on Linux) is told, and the part files hold the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "error_boxes.h"
#include "reader/reader_harness.h"
#include "reader/scan_reader.h"
#include "scan_reader_test_api.h"
#include "test_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace readertest {
namespace {

using testbytes::Bytes;

using ReaderTest = ReaderOnLine;

TEST_F(ReaderTest, EachFrameLandsInItsPartFiles) {
    const std::string seven = Bytes({'a', 'b', 'c', 'd', 0xFF, 0x01, 0xFF});
    const struct {
        const char* name;
        std::string frame;
        Capture expected;
    } cases[] = {
        {"payload and carriage return", Payload("hello", "IMG\x01", "xyz") + "\r",
         {"hello", "IMG\x01", "xyz"}},
        {"five bytes ending in 0xFF", Bytes({'1', '2', 0xFF, 0x03, 0xFF}),
         {Bytes({'1', '2', 0xFF, 0x03, 0xFF}), "", ""}},
        {"lengths that do not add up", Payload("abc", "", "de").substr(1),
         {Payload("abc", "", "de").substr(1), "", ""}},
        {"empty image part", Payload("text", "", "other"), {"text", "", "other"}},
        {"text after a payload", "PLAIN 42\r", {"PLAIN 42", "", ""}},
        {"seven bytes ending in 0xFF", seven, {seven, "", ""}},
    };
    ASSERT_EQ(Start(dir.Folder()), 1);
    std::size_t seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        line.SendFrame(c.frame);
        ASSERT_TRUE(host.WaitForCaptures(++seen));
        EXPECT_EQ(host.Captures()[seen - 1], c.expected);
    }
    EXPECT_EQ(host.Captures().size(), seen) << "one notification per frame";
}

// The reference frames, as a scanner sends them, give their files byte for byte.
TEST_F(ReaderTest, ReferenceFramesLandByteForByte) {
    const std::string vectors = std::string(PALVIX_VECTORS_DIR) + "/frames/";
    std::ifstream manifest(vectors + "MANIFEST.tsv");
    ASSERT_TRUE(manifest.good()) << vectors;
    ASSERT_EQ(Start(dir.Folder()), 1);
    std::size_t seen = 0;
    std::string row;
    while (std::getline(manifest, row)) {
        if (row.empty() || row[0] == '#') continue;
        std::istringstream fields(row);
        std::string frame, text, image, other;
        std::getline(fields, frame, '\t');
        std::getline(fields, text, '\t');
        std::getline(fields, image, '\t');
        std::getline(fields, other, '\t');
        SCOPED_TRACE(frame);
        line.SendFrame(testfiles::ReadFile(vectors + frame));
        ASSERT_TRUE(host.WaitForCaptures(++seen));
        const Capture expected{testfiles::ReadFile(vectors + text), testfiles::ReadFile(vectors + image),
                               testfiles::ReadFile(vectors + other)};
        EXPECT_EQ(host.Captures()[seen - 1], expected);
    }
    EXPECT_GE(seen, 8u);
}

TEST_F(ReaderTest, NullWindowWritesFilesAndSendsNothing) {
    ASSERT_EQ(Start(dir.Folder(), false), 1);
    line.SendFrame("no window\r");
    EXPECT_TRUE(WaitUntil([&] { return testfiles::ReadFile(dir.Path("temp.txt")) == "no window"; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(host.Captures().empty());
}

TEST_F(ReaderTest, InitReadWhileRunningTakesTheNewFolderWithoutReopeningThePort) {
    ASSERT_EQ(Start(dir.Folder(), false), 1);
    int threads = ThreadCount();
    // Half a frame waits in the reader's buffer: reopening the port, or a new
    // thread, would lose it.
    line.Send("to the ");
    std::this_thread::sleep_for(50ms);
    testfiles::TempDir second;
    host.SetCaptureFolder(second.Folder());
    EXPECT_EQ(Start(second.Folder()), 1);
    EXPECT_EQ(ThreadCount(), threads) << "the running reader goes on; nothing new is started";
    line.SendFrame("second folder");
    ASSERT_TRUE(host.WaitForCaptures(1)) << "the new window is told";
    EXPECT_EQ(host.Captures()[0].text, "to the second folder");
    EXPECT_FALSE(testfiles::Exists(dir.Path("temp.txt")));
}

// A folder without its separator is a plain prefix of the file names.
TEST_F(ReaderTest, FolderWithoutSeparatorIsAPlainPrefix) {
    ASSERT_EQ(Start(dir.Path("scans"), false), 1);
    line.SendFrame("prefixed");
    EXPECT_TRUE(WaitUntil([&] { return testfiles::ReadFile(dir.Path("scanstemp.txt")) == "prefixed"; }));
    EXPECT_TRUE(testfiles::Exists(dir.Path("scanstemp.img")));
    EXPECT_TRUE(testfiles::Exists(dir.Path("scanstemp.oth")));
}

TEST_F(ReaderTest, CloseReadTwiceReturnsOneAndEndsTheThread) {
    int threads = ThreadCount();
    ASSERT_EQ(Start(dir.Folder()), 1);
    EXPECT_EQ(Stop(), 1);
    EXPECT_EQ(Stop(), 1);
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == threads; }));
    // The port was closed: it opens again.
    ASSERT_EQ(Start(dir.Folder()), 1);
    line.SendFrame("again");
    ASSERT_TRUE(host.WaitForCaptures(1));
    EXPECT_EQ(host.Captures().back().text, "again");
}

TEST_F(ReaderTest, FrameLongerThanTheBufferIsHandedOnWhole) {
    ASSERT_EQ(Start(dir.Folder()), 1);
    std::string big;
    for (int i = 0; i < 10000; ++i) big.push_back(static_cast<char>('A' + i % 23));
    line.SendFrame(big);
    ASSERT_TRUE(host.WaitForCaptures(2));
    std::this_thread::sleep_for(300ms);
    std::vector<Capture> captures = host.Captures();
    ASSERT_EQ(captures.size(), 2u);
    EXPECT_EQ(captures[0].text.size(), 8192u);
    EXPECT_EQ(captures[0].text + captures[1].text, big) << "no byte lost or repeated";
}

// Bytes right at the 8192-byte split, sent without a pause: the part cut at
// the full buffer is handed on as it came (a carriage return that ends it is
// data), and a bare carriage return after the cut is that scan's end, not an
// empty scan of its own.
struct SplitCase {
    const char* name;
    std::string sent;
    std::vector<std::string> scans;
};

TEST_F(ReaderTest, BytesAtTheBufferSplitAreKept) {
    const std::string full(8192, 'B');
    const std::string carriageAtTheEnd = std::string(8191, 'C') + "\r";
    const SplitCase cases[] = {
        {"carriage return as the buffer's last byte", carriageAtTheEnd + "TAIL\r",
         {carriageAtTheEnd, "TAIL"}},
        {"a full buffer and the scanner's carriage return", full + "\r", {full}},
        {"a full buffer, one byte and the carriage return", full + "X\r", {full, "X"}},
    };
    ASSERT_EQ(Start(dir.Folder()), 1);
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t seen = host.Captures().size();
        line.SendFrame(c.sent);
        ASSERT_TRUE(host.WaitForCaptures(seen + c.scans.size()));
        std::this_thread::sleep_for(400ms);
        std::vector<Capture> captures = host.Captures();
        ASSERT_EQ(captures.size(), seen + c.scans.size()) << "no empty scan after the split";
        for (std::size_t i = 0; i < c.scans.size(); ++i)
            EXPECT_EQ(captures[seen + i].text, c.scans[i]) << "scan " << i;
    }
}

// Scans that the scanner sends while a slow handler runs queue up in the
// line with no silence between them: those that carry the payload trailer
// are still handed on one by one, each with its own notification.
struct QueuedCase {
    const char* name;
    std::vector<std::string> sent;  // 250 ms apart; the handler takes 600 ms
    std::vector<Capture> told;
};

TEST_F(ReaderTest, PayloadsQueuedWhileTheHandlerRunsArriveOneByOne) {
    const QueuedCase cases[] = {
        {"payloads ending in a carriage return",
         {Payload("t1", "i1", "o1") + "\r", Payload("t2", "", "o2") + "\r", Payload("t3", "i3", "") + "\r",
          Payload("t4", "i4", "o4") + "\r"},
         {{"t1", "i1", "o1"}, {"t2", "", "o2"}, {"t3", "i3", ""}, {"t4", "i4", "o4"}}},
        {"payloads alone", {Payload("t1", "i1", "o1"), Payload("t2", "i2", "o2"), Payload("t3", "i3", "o3")},
         {{"t1", "i1", "o1"}, {"t2", "i2", "o2"}, {"t3", "i3", "o3"}}},
        {"a plain scan after the payloads",
         {Payload("t1", "i1", "o1") + "\r", Payload("t2", "i2", "o2") + "\r", "plain\r"},
         {{"t1", "i1", "o1"}, {"t2", "i2", "o2"}, {"plain", "", ""}}},
    };
    host.OnEveryNotification([] { std::this_thread::sleep_for(600ms); });
    ASSERT_EQ(Start(dir.Folder()), 1);
    for (const QueuedCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t seen = host.Captures().size();
        for (const std::string& scan : c.sent) {
            ASSERT_TRUE(line.Send(scan));
            std::this_thread::sleep_for(250ms);
        }
        ASSERT_TRUE(host.WaitForCaptures(seen + c.told.size()));
        std::this_thread::sleep_for(1500ms);
        std::vector<Capture> captures = host.Captures();
        ASSERT_EQ(captures.size(), seen + c.told.size()) << "one notification per scan";
        for (std::size_t i = 0; i < c.told.size(); ++i) EXPECT_EQ(captures[seen + i], c.told[i]) << "scan " << i;
    }
    host.OnEveryNotification(nullptr);
}

TEST_F(ReaderTest, FolderTooLongForTheFileNamesIsRefused) {
    std::string tooLong = dir.Folder() + std::string(252 - dir.Folder().size(), 'f');
    ASSERT_EQ(tooLong.size(), 252u);
    EXPECT_EQ(Start(tooLong), 0);
    // Nothing was opened or changed: a good folder starts the reader.
    ASSERT_EQ(Start(dir.Folder()), 1);
    EXPECT_EQ(Start(tooLong), 0) << "refused while running too";
    line.SendFrame("still the first folder");
    ASSERT_TRUE(host.WaitForCaptures(1));
    EXPECT_EQ(host.Captures()[0].text, "still the first folder");
}

// How the host keeps the reader waiting in its notification while it stops
// the reader.
enum class Blocking {
    kHandlerWaits,   // the handler does not return; CloseRead from another thread
    kWindowIsBusy,   // (Windows) the window's thread, busy, stops the reader before it
                     // takes the message; (Linux) the handler stops the reader itself
};

void ExpectTheHostStillWorks(const testfiles::TempDir& dir) {
    // Heap and file streams are free: nothing was left locked.
    std::string scratch = dir.Path("scratch");
    std::FILE* file = std::fopen(scratch.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::vector<std::string> blocks;
    for (int i = 0; i < 100; ++i) blocks.emplace_back(1000, static_cast<char>('a' + i % 26));
    for (const std::string& block : blocks) std::fputs(block.c_str(), file);
    std::fclose(file);
    EXPECT_EQ(testfiles::ReadFile(scratch).size(), 100000u);
}

TEST_F(ReaderTest, CloseReadReturnsAtOnceWhileTheWindowBlocksTheNotification) {
    const struct {
        const char* name;
        Blocking blocking;
    } cases[] = {{"handler waits", Blocking::kHandlerWaits},
                 {"window's own thread stops the reader", Blocking::kWindowIsBusy}};
    // Every case twice: the system keeps helpers it starts on the first
    // round (Wine does), and the second round must keep nothing more.
    int threads = -1;
    for (int round = 0; round < 2; ++round)
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(round);
        if (round == 1 && threads < 0) {
            std::this_thread::sleep_for(300ms);
            threads = ThreadCount();
        }
        ASSERT_EQ(Start(dir.Folder()), 1);
        std::chrono::steady_clock::duration took{};
        int32_t result = 0;
        std::atomic<bool> stopped{false};
        auto stop = [&] {
            auto begin = std::chrono::steady_clock::now();
            result = reader.CloseRead();
            took = std::chrono::steady_clock::now() - begin;
            stopped = true;
        };
        auto written = [&] { return testfiles::ReadFile(dir.Path("temp.txt")) == c.name; };
        if (c.blocking == Blocking::kHandlerWaits) {
            host.BlockNotifications();
            line.Send(c.name);
            ASSERT_TRUE(WaitUntil(written));
            std::this_thread::sleep_for(100ms);  // the reader now waits in the notification
            stop();
            host.Unblock();
        } else {
#ifdef _WIN32
            // The window's thread is inside a job of its own while the scan's
            // message waits for it.
            line.Send(c.name);
            host.Run([&] {
                ASSERT_TRUE(WaitUntil(written));
                std::this_thread::sleep_for(100ms);
                stop();
            });
#else
            const std::size_t seen = host.Captures().size();
            host.OnNextNotification(stop);
            line.Send(c.name);
            ASSERT_TRUE(host.WaitForCaptures(seen + 1));
#endif
        }
        ASSERT_TRUE(WaitUntil([&] { return stopped.load(); }));
        EXPECT_EQ(result, 1);
        EXPECT_LT(took, kHangBound);
        if (threads >= 0) {
            EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == threads; }))
                << "the thread ended: " << ThreadCount() << " threads, " << threads << " before";
        }
        ExpectTheHostStillWorks(dir);
        // The port is free again.
        ASSERT_EQ(Start(dir.Folder()), 1);
        EXPECT_EQ(Stop(), 1);
    }
}

// What one start on a missing port showed: its result, and the boxes or the
// text on standard error.
struct MissingPortReport {
    int32_t result = 1;
    int boxes = 0;
    std::string text;
};

MissingPortReport StartOnMissingPort(Host& host, ReaderUnderTest& missing, const std::string& folder) {
    MissingPortReport report;
#ifdef _WIN32
    ErrorBoxCloser boxes([&](const std::string& text) {
        report.text = text;
        ++report.boxes;
    });
    host.Run([&] { report.result = missing.InitRead(host.Window(), folder.c_str()); });
    std::this_thread::sleep_for(300ms);
    boxes.Stop();
#else
    report.text = StandardErrorOf([&] { report.result = missing.InitRead(host.Window(), folder.c_str()); });
    report.boxes = 1;
#endif
    return report;
}

TEST_F(ReaderTest, MissingPortIsReportedAndNothingStaysOpen) {
#ifdef _WIN32
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "message boxes need an X display";
    const std::string expected = "can't open " + MissingPortName() + " ";
#else
    const std::string expected = "can't open " + MissingPortName() + " \n";
#endif
    // The library reads its port at load: load it afresh with the other one.
    reader.Unload();
    ReaderUnderTest missing{MissingPortName()};
    ASSERT_TRUE(missing.Loaded());
    // The second start must leave as many handles open as the first: the
    // first also makes what the system keeps for showing a box.
    int handles = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        MissingPortReport report = StartOnMissingPort(host, missing, dir.Folder());
        EXPECT_EQ(report.result, 0);
        EXPECT_EQ(report.boxes, 1);
        EXPECT_EQ(report.text, expected);
        EXPECT_EQ(missing.CloseRead(), 1);
        if (attempt == 0) handles = HandleCount();
        else EXPECT_TRUE(WaitUntil([&] { return HandleCount() == handles; })) << "nothing stays open";
    }
}

TEST_F(ReaderTest, UnloadWhileReadingStopsTheThreadAndClosesThePort) {
    // The first round sets the counts to compare with: the system starts
    // helpers of its own for the first serial reads and library loads, and
    // keeps them.
    const struct {
        const char* name;
        bool notificationPending;
    } cases[] = {{"first round", false},
                 {"line quiet", false},
                 {"scan waiting for the unloading window", true},
                 {"line quiet again", false}};
    reader.Unload();
    // Under Wine every load and unload of a library keeps a few handles of
    // the system's own; a round may keep what its two loads keep, no more.
    const int plainLoadBefore = HandleCount();
    { ReaderUnderTest plain{line.PortName()}; }
    const int keptPerLoad = HandleCount() - plainLoadBefore;
    int threads = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t seen = host.Captures().size();
        const int handles = HandleCount() + 2 * keptPerLoad;
        {
            ReaderUnderTest second{line.PortName()};
            ASSERT_TRUE(second.Loaded());
            host.Run([&] { EXPECT_EQ(second.InitRead(host.Window(), dir.Folder().c_str()), 1); });
            auto begin = std::chrono::steady_clock::now();
            if (c.notificationPending) {
                line.Send(c.name);
#ifdef _WIN32
                host.Run([&] {
                    EXPECT_TRUE(WaitUntil([&] { return testfiles::ReadFile(dir.Path("temp.txt")) == c.name; }));
                    std::this_thread::sleep_for(100ms);
                    begin = std::chrono::steady_clock::now();
                    second.Unload();
                });
#else
                // The handler holds the reader until another thread lets it go.
                host.BlockNotifications();
                EXPECT_TRUE(WaitUntil([&] { return testfiles::ReadFile(dir.Path("temp.txt")) == c.name; }));
                std::thread release([&] {
                    std::this_thread::sleep_for(200ms);
                    host.Unblock();
                });
                begin = std::chrono::steady_clock::now();
                second.Unload();
                release.join();
#endif
            } else {
                line.SendFrame(c.name);
                ASSERT_TRUE(host.WaitForCaptures(seen + 1));
                begin = std::chrono::steady_clock::now();
                host.Run([&] { second.Unload(); });
            }
            EXPECT_LT(std::chrono::steady_clock::now() - begin, kHangBound);
        }
        if (threads >= 0) {
            EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == threads; }))
                << "the thread ended: " << ThreadCount() << " threads, " << threads << " before";
        }
        ExpectTheHostStillWorks(dir);
        const std::size_t captured = host.Captures().size();
        // Bytes sent now wait in the line: no thread is left to take them.
        line.SendFrame("after the unload");
        EXPECT_EQ(host.Captures().size(), captured);
        // The port is free again, and a new reader finds those bytes untouched.
        ReaderUnderTest third{line.PortName()};
        host.Run([&] { EXPECT_EQ(third.InitRead(host.Window(), dir.Folder().c_str()), 1); });
        ASSERT_TRUE(host.WaitForCaptures(captured + 1));
        EXPECT_EQ(host.Captures().back().text, "after the unload");
        host.Run([&] { EXPECT_EQ(third.CloseRead(), 1); });
        third.Unload();
        if (threads < 0) {
            std::this_thread::sleep_for(500ms);
            threads = ThreadCount();
        } else {
            EXPECT_TRUE(WaitUntil([&] { return HandleCount() == handles; }))
                << "the port and signals closed: " << HandleCount() << " handles, " << handles
                << " expected";
        }
    }
}

// Handles closed by CloseRead come back for the next object the process
// makes. Stopped while bytes arrive, the reader must never read through the
// old value: a byte parked in a pipe made right afterwards stays put.
TEST_F(ReaderTest, PortHandleIsNeverUsedAfterCloseReadClosedIt) {
    const std::string stream(64, 's');
    for (int round = 0; round < 15; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(Start(dir.Folder(), false), 1);
        std::this_thread::sleep_for(20ms);
        std::thread scanner([&] {
            for (char byte : stream) {
                line.Send(std::string(1, byte));
                std::this_thread::sleep_for(1ms);
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + round * 3));
        EXPECT_EQ(Stop(), 1);
        std::vector<std::unique_ptr<ParkedByte>> parked;
        for (int i = 0; i < 4; ++i) parked.push_back(std::make_unique<ParkedByte>());
        scanner.join();
        std::this_thread::sleep_for(300ms);
        for (const auto& byte : parked) EXPECT_TRUE(byte->StillThere());
    }
}

// While frames arrive, the host switches folders again and again; every
// frame lands wholly in one of the two, never in a folder made of both.
TEST_F(ReaderTest, FolderSwitchedUnderTrafficIsNeverSeenHalfReplaced) {
    testfiles::TempDir parent;
    const std::string a = parent.Path("a") + testfiles::kSeparator;
    const std::string b = parent.Path("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb") + testfiles::kSeparator;
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    ASSERT_EQ(Start(a, false), 1);
    std::atomic<bool> done{false};
    std::thread switcher([&] {
        for (uint32_t i = 0; !done; ++i) host.Run([&] { reader.InitRead(nullptr, (i & 1) ? b.c_str() : a.c_str()); });
    });
    for (int frame = 0; frame < 8; ++frame) line.SendFrame("frame " + std::to_string(frame));
    done = true;
    switcher.join();
    host.Run([&] { reader.InitRead(nullptr, a.c_str()); });
    // A part file is written beside its name and renamed over it: the last
    // frame's new file may still be on its way (flushed to the disk first),
    // but must be gone soon after.
    auto list = [&] {
        std::vector<std::string> entries;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(parent.Folder()))
            entries.push_back(entry.path().lexically_relative(parent.Folder()).generic_string());
        return entries;
    };
    auto isNewFile = [](const std::string& entry) { return entry.find("/.palvix-") != std::string::npos; };
    std::vector<std::string> entries = list();
    for (int wait = 0; wait < 500 && std::any_of(entries.begin(), entries.end(), isNewFile); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        entries = list();
    }
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries)
        EXPECT_TRUE(entry == "a" || entry == "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb" ||
                    entry.substr(entry.find('/') + 1).rfind("temp.", 0) == 0)
            << entry;
    EXPECT_TRUE(testfiles::Exists(a + "temp.txt") || testfiles::Exists(b + "temp.txt"));
}

// A start whose thread cannot be made leaves the port open ("open" state).
std::atomic<bool> threadsFail{false};
platform::ThreadHandle StartUnlessThreadsFail(platform::ThreadEntry entry, void* argument) {
    return threadsFail ? nullptr : platform::StartSuspendedThread(entry, argument);
}

TEST(ReaderOpenState, FailedThreadStartKeepsThePortForTheNextStart) {
    ScannerLine line;
    ASSERT_TRUE(line.Ready());
    testfiles::TempDir dir;
    Host host{dir.Folder()};
    ScanReader reader(TestReaderSettings(line.PortName()), StartUnlessThreadsFail);
    threadsFail = true;
    EXPECT_EQ(reader.InitRead(host.Window(), dir.Folder().c_str()), 0);
    EXPECT_EQ(ScanReaderTestApi::Running(reader), 0);
    platform::PortHandle port = ScanReaderTestApi::PortHandle(reader);
    ASSERT_NE(port, nullptr) << "the port stays open";
    // Started again in that state, it uses the port it has.
    threadsFail = false;
    host.Run([&] { EXPECT_EQ(reader.InitRead(host.Window(), dir.Folder().c_str()), 1); });
    EXPECT_EQ(ScanReaderTestApi::PortHandle(reader), port);
    line.SendFrame("open state");
    ASSERT_TRUE(host.WaitForCaptures(1));
    EXPECT_EQ(host.Captures()[0].text, "open state");
    EXPECT_EQ(reader.CloseRead(), 1);
    EXPECT_EQ(ScanReaderTestApi::PortHandle(reader), nullptr);
    // Closing in the open state closes the port once.
    threadsFail = true;
    EXPECT_EQ(reader.InitRead(nullptr, nullptr), 0);
    EXPECT_NE(ScanReaderTestApi::PortHandle(reader), nullptr);
    EXPECT_EQ(reader.CloseRead(), 1);
    EXPECT_EQ(ScanReaderTestApi::PortHandle(reader), nullptr);
    EXPECT_EQ(reader.CloseRead(), 1);
}

#ifndef _WIN32
// What the Linux layer sets on the port: raw bytes, 8N1, at Baudrate.
TEST(ReaderLinuxPort, PortIsRawEightNoneOneAtTheBaudrate) {
    const struct {
        int32_t baudRate;
        speed_t speed;
    } cases[] = {{9600, B9600}, {19200, B19200}, {115200, B115200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baudRate);
        ScannerLine line;
        ASSERT_TRUE(line.Ready());
        testfiles::TempDir dir;
        ReaderUnderTest reader{line.PortName(), c.baudRate};
        ASSERT_EQ(reader.InitRead(nullptr, dir.Folder().c_str()), 1);
        // Root may look at a port opened for exclusive use.
        int port = open(line.PortName().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(port, 0);
        termios settings{};
        ASSERT_EQ(tcgetattr(port, &settings), 0);
        close(port);
        EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB), 0u);
        EXPECT_NE(settings.c_cflag & CREAD, 0u);
        EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(settings.c_iflag & (ICRNL | INLCR | IGNCR | IXON | ISTRIP), 0u);
        EXPECT_EQ(settings.c_oflag & OPOST, 0u);
        EXPECT_EQ(cfgetispeed(&settings), c.speed);
        EXPECT_EQ(cfgetospeed(&settings), c.speed);
        EXPECT_EQ(reader.CloseRead(), 1);
    }
}

// Windows may take any rate; termios has a fixed list, and a rate outside it
// fails the opening like a missing port.
TEST(ReaderLinuxPort, BaudrateThatTermiosCannotSetFailsOpenPort) {
    for (int32_t baudRate : {0, 12345, -9600}) {
        SCOPED_TRACE(baudRate);
        ScannerLine line;
        ASSERT_TRUE(line.Ready());
        testfiles::TempDir dir;
        ReaderUnderTest reader{line.PortName(), baudRate};
        int32_t result = 1;
        std::string said = StandardErrorOf([&] { result = reader.InitRead(nullptr, dir.Folder().c_str()); });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(said, "can't open " + line.PortName() + " \n");
        EXPECT_EQ(reader.CloseRead(), 1);
    }
}
#endif

}  // namespace
}  // namespace readertest
