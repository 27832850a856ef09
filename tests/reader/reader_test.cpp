// The reader over a real serial line: a scanner writes frames, the host's
// window (a handler on Linux) is told, and the part files hold the frame.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "reader/reader_harness.h"
#include "reader/scan_reader.h"
#include "test_files.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace readertest {
namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values) bytes.push_back(static_cast<char>(value));
    return bytes;
}

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(line.Ready()) << "no serial line: run through the reader test launcher";
        ASSERT_TRUE(reader.Loaded());
    }
    int32_t Start(const std::string& folder, bool withWindow = true) {
        int32_t result = 0;
        host.Run([&] { result = reader.InitRead(withWindow ? host.Window() : nullptr, folder.c_str()); });
        return result;
    }
    int32_t Stop() {
        int32_t result = 0;
        host.Run([&] { result = reader.CloseRead(); });
        return result;
    }
    void TearDown() override { Stop(); }

    ScannerLine line;
    testfiles::TempDir dir;
    Host host{dir.Folder()};
    ReaderUnderTest reader{line.PortName()};
};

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

TEST_F(ReaderTest, NullWindowWritesFilesAndSendsNothing) {
    ASSERT_EQ(Start(dir.Folder(), false), 1);
    line.SendFrame("no window\r");
    EXPECT_TRUE(WaitUntil([&] { return testfiles::ReadFile(dir.Path("temp.txt")) == "no window"; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(host.Captures().empty());
}

TEST_F(ReaderTest, InitReadWhileRunningTakesTheNewFolderAndWindow) {
    ASSERT_EQ(Start(dir.Folder(), false), 1);
    int threads = ThreadCount();
    testfiles::TempDir second;
    host.SetCaptureFolder(second.Folder());
    EXPECT_EQ(Start(second.Folder()), 1);
    EXPECT_EQ(ThreadCount(), threads) << "the running reader goes on; nothing new is started";
    line.SendFrame("to the second folder");
    ASSERT_TRUE(host.WaitForCaptures(1));
    EXPECT_EQ(host.Captures()[0].text, "to the second folder");
    EXPECT_FALSE(testfiles::Exists(dir.Path("temp.txt")));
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

TEST_F(ReaderTest, CloseReadReturnsAtOnceWhileTheWindowBlocksTheNotification) {
    const struct {
        const char* name;
        bool fromWindowThread;
    } cases[] = {{"from another thread", false}, {"from the window's own thread", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Start(dir.Folder()), 1);
        host.BlockNotifications();
        line.Send("blocked\r");
        ASSERT_TRUE(WaitUntil([&] { return testfiles::ReadFile(dir.Path("temp.txt")) == "blocked"; }));
        std::this_thread::sleep_for(100ms);  // the reader now waits in the notification
        auto begin = std::chrono::steady_clock::now();
        int32_t result = 0;
        if (c.fromWindowThread) {
            // The window's thread does not handle the message while it stops the reader.
            host.Unblock();
            host.Run([&] { result = reader.CloseRead(); });
        } else {
            result = reader.CloseRead();
            host.Unblock();
        }
        EXPECT_EQ(result, 1);
        EXPECT_LT(std::chrono::steady_clock::now() - begin, kHangBound);
        // The host keeps working: heap and file streams are free.
        std::string scratch = dir.Path("scratch");
        std::FILE* file = std::fopen(scratch.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(std::string(100000, 'x').c_str(), file);
        std::fclose(file);
        EXPECT_EQ(testfiles::ReadFile(scratch).size(), 100000u);
        std::this_thread::sleep_for(300ms);
    }
}

TEST_F(ReaderTest, MissingPortIsReportedAndNothingStaysOpen) {
    ReaderUnderTest missing{MissingPortName()};
    ASSERT_TRUE(missing.Loaded());
#ifdef _WIN32
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "message boxes need an X display";
    std::atomic<int> boxes{0};
    std::string text;
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done) {
            HWND box = FindWindowA(nullptr, "Error");
            if (box != nullptr && IsWindowVisible(box)) {
                char buffer[64] = {};
                GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);
                text = buffer;
                ++boxes;
                PostMessageA(box, WM_CLOSE, 0, 0);
                while (IsWindow(box)) Sleep(5);
            }
            Sleep(10);
        }
    });
    int32_t result = 1;
    host.Run([&] { result = missing.InitRead(host.Window(), dir.Folder().c_str()); });
    std::this_thread::sleep_for(300ms);
    done = true;
    watcher.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(boxes.load(), 1);
    EXPECT_EQ(text, "can't open " + MissingPortName() + " ");
#else
    int32_t result = 1;
    std::string said = StandardErrorOf([&] { result = missing.InitRead(host.Window(), dir.Folder().c_str()); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(said, "can't open " + MissingPortName() + " \n");
#endif
    EXPECT_EQ(missing.CloseRead(), 1);
}

TEST_F(ReaderTest, UnloadWhileReadingStopsTheThreadAndClosesThePort) {
    int threads = ThreadCount();
    {
        ReaderUnderTest second{line.PortName()};
        ASSERT_EQ(reader.CloseRead(), 1);
        reader.Unload();
        ASSERT_TRUE(second.Loaded());
        host.Run([&] { EXPECT_EQ(second.InitRead(host.Window(), dir.Folder().c_str()), 1); });
        line.SendFrame("before the unload");
        ASSERT_TRUE(host.WaitForCaptures(1));
        auto begin = std::chrono::steady_clock::now();
        host.Run([&] { second.Unload(); });
        EXPECT_LT(std::chrono::steady_clock::now() - begin, kHangBound);
    }
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == threads; }));
    // Bytes sent now wait in the line: no thread is left to take them.
    line.SendFrame("after the unload");
    EXPECT_EQ(host.Captures().size(), 1u);
    // The port is free again, and a new reader finds those bytes untouched.
    ReaderUnderTest third{line.PortName()};
    host.Run([&] { EXPECT_EQ(third.InitRead(host.Window(), dir.Folder().c_str()), 1); });
    ASSERT_TRUE(host.WaitForCaptures(2));
    EXPECT_EQ(host.Captures()[1].text, "after the unload");
    EXPECT_EQ(third.CloseRead(), 1);
}

// A start whose thread cannot be made leaves the port open ("open" state).
platform::ThreadHandle NoThread(platform::ThreadEntry, void*) { return nullptr; }

TEST(ReaderOpenState, FailedThreadStartKeepsThePortForTheNextStart) {
    ScannerLine line;
    ASSERT_TRUE(line.Ready());
    testfiles::TempDir dir;
    Host host{dir.Folder()};
    ScanReader reader;
    std::memset(reader.portName, 0, sizeof reader.portName);
    std::strncpy(reader.portName, line.PortName().c_str(), sizeof reader.portName - 1);
    reader.startThread = NoThread;
    EXPECT_EQ(reader.InitRead(host.Window(), dir.Folder().c_str()), 0);
    EXPECT_EQ(reader.running.load(), 0);
    platform::PortHandle port = reader.portHandle.load();
    ASSERT_NE(port, nullptr) << "the port stays open";
    // Started again in that state, it uses the port it has.
    reader.startThread = platform::StartSuspendedThread;
    host.Run([&] { EXPECT_EQ(reader.InitRead(host.Window(), dir.Folder().c_str()), 1); });
    EXPECT_EQ(reader.portHandle.load(), port);
    line.SendFrame("open state");
    ASSERT_TRUE(host.WaitForCaptures(1));
    EXPECT_EQ(host.Captures()[0].text, "open state");
    EXPECT_EQ(reader.CloseRead(), 1);
    EXPECT_EQ(reader.portHandle.load(), nullptr);
    // Closing in the open state closes the port once.
    reader.startThread = NoThread;
    EXPECT_EQ(reader.InitRead(nullptr, nullptr), 0);
    EXPECT_NE(reader.portHandle.load(), nullptr);
    EXPECT_EQ(reader.CloseRead(), 1);
    EXPECT_EQ(reader.portHandle.load(), nullptr);
    EXPECT_EQ(reader.CloseRead(), 1);
}

}  // namespace
}  // namespace readertest
