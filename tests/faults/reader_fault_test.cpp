// The reader under faults: the scanner's line cut mid-frame and brought back,
// an output folder that vanishes or refuses writes, a window handler that
// calls back into the reader, and the handles and threads left after stopping
// and unloading.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "reader/reader_harness.h"
#include "test_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mount.h>
#include <sys/stat.h>
#endif

namespace readertest {
namespace {

// "At once" for CloseRead, which waits for the thread at most 10 ms: the
// bound only catches a stop that waits on the line or the handler.
constexpr auto kPromptBound = 2s;
// Longer than the 200 ms of silence that ends a frame, with room to spare.
constexpr auto kFrameSettles = 600ms;

using ReaderFault = ReaderOnLine;

// The line is cut while a frame is coming in, then comes back under the
// same name. Documented behaviour: the failed read ends the frame like
// silence, so the bytes in hand are written out and the host is told; the
// reader keeps polling the dead port and does not reopen it by itself; the
// host recovers with CloseRead and InitRead, which open the port afresh.
TEST_F(ReaderFault, LineCutMidFrameDeliversTheBytesInHandAndReopensOnlyOnInitRead) {
    ASSERT_EQ(Start(dir.Folder()), 1);
    int threads = ThreadCount();
    // Gaps shorter than the 200 ms that end a frame: one frame in hand.
    ASSERT_TRUE(line.Send("HALF "));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(line.Send("A FRAME"));
    std::this_thread::sleep_for(50ms);
    line.Cut();

    ASSERT_TRUE(host.WaitForCaptures(1));
    EXPECT_EQ(host.Captures()[0], (Capture{"HALF A FRAME", "", ""}));
    std::this_thread::sleep_for(kFrameSettles);
    EXPECT_EQ(host.Captures().size(), 1u) << "a dead line gives no empty frames";
    EXPECT_EQ(ThreadCount(), threads) << "the reader goes on polling";

    ASSERT_TRUE(line.Restore());
    ASSERT_TRUE(line.Send("UNHEARD\r"));
    std::this_thread::sleep_for(kFrameSettles);
    EXPECT_EQ(host.Captures().size(), 1u) << "the port is not reopened behind the host's back";

    auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(Stop(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, kPromptBound);
    ASSERT_EQ(Start(dir.Folder()), 1);
    // What was sent while nobody listened may still wait in the line.
    std::this_thread::sleep_for(kFrameSettles);
    std::size_t seen = host.Captures().size();
    ASSERT_LE(seen, 2u);
    if (seen == 2) {
        EXPECT_EQ(host.Captures()[1].text, "UNHEARD");
    }
    line.SendFrame("HEARD AGAIN\r");
    ASSERT_TRUE(host.WaitForCaptures(seen + 1));
    EXPECT_EQ(host.Captures().back(), (Capture{"HEARD AGAIN", "", ""}));
}

TEST_F(ReaderFault, CloseReadReturnsAtOnceOnACutLine) {
    ASSERT_EQ(Start(dir.Folder()), 1);
    ASSERT_TRUE(line.Send("NEVER ENDED"));
    line.Cut();
    auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(Stop(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, kPromptBound);
    EXPECT_EQ(Stop(), 1);
}

// One way for the part files to become unwritable, and how to undo it.
struct FolderFault {
    const char* name;
    bool (*apply)(const std::string& folder);
    void (*undo)(const std::string& folder);
    // What the host finds in the files after a payload frame of "text",
    // "image", "other": `before` is what the files held until then.
    Capture (*found)(const Capture& before);
};

bool DeleteFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return !error;
}
void MakeFolder(const std::string& folder) { std::filesystem::create_directories(folder); }

bool ImagePartIsAFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::remove(folder + "temp.img", error);
    return std::filesystem::create_directory(folder + "temp.img", error);
}
void ImagePartIsAFileAgain(const std::string& folder) { std::filesystem::remove(folder + "temp.img"); }

#ifndef _WIN32
// Root writes through any mode bits, but not through a read-only mount.
std::string MountPoint(const std::string& folder) { return folder.substr(0, folder.size() - 1); }
bool MountReadOnly(const std::string& folder) {
    std::string point = MountPoint(folder);
    if (mount(point.c_str(), point.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    if (mount(nullptr, point.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0) return true;
    umount2(point.c_str(), MNT_DETACH);
    return false;
}
void Unmount(const std::string& folder) { umount2(MountPoint(folder).c_str(), MNT_DETACH); }

// A FIFO that no one reads: opening it to write would wait for a reader.
bool ImagePartIsAFifo(const std::string& folder) {
    std::error_code error;
    std::filesystem::remove(folder + "temp.img", error);
    return mkfifo((folder + "temp.img").c_str(), 0600) == 0;
}
#endif

const FolderFault kFolderFaults[] = {
    {"folder deleted", DeleteFolder, MakeFolder, [](const Capture&) { return Capture{"", "", ""}; }},
    {"one part file cannot be opened", ImagePartIsAFolder, ImagePartIsAFileAgain,
     [](const Capture&) { return Capture{"text", "", "other"}; }},
#ifndef _WIN32
    {"folder read-only", MountReadOnly, Unmount, [](const Capture& before) { return before; }},
    {"one part file is a FIFO", ImagePartIsAFifo, ImagePartIsAFileAgain,
     [](const Capture&) { return Capture{"text", "", "other"}; }},
#endif
};

TEST_F(ReaderFault, UnwritablePartFilesAreSkippedAndTheHostIsStillTold) {
    testfiles::TempDir parent;
    std::string folder = parent.Path("scans") + testfiles::kSeparator;
    MakeFolder(folder);
    host.SetCaptureFolder(folder);
    ASSERT_EQ(Start(folder), 1);
    std::size_t seen = 0;
    for (const FolderFault& fault : kFolderFaults) {
        SCOPED_TRACE(fault.name);
        line.SendFrame("BEFORE\r");
        ASSERT_TRUE(host.WaitForCaptures(++seen));
        Capture before = host.Captures().back();
        ASSERT_EQ(before, (Capture{"BEFORE", "", ""}));

        if (!fault.apply(folder)) {
            ADD_FAILURE() << "could not set the fault up";
            continue;
        }
        line.SendFrame(Payload("text", "image", "other"));
        ASSERT_TRUE(host.WaitForCaptures(++seen)) << "the notification is sent all the same";
        EXPECT_EQ(host.Captures().back(), fault.found(before));
        fault.undo(folder);

        line.SendFrame(Payload("text", "image", "other"));
        ASSERT_TRUE(host.WaitForCaptures(++seen));
        EXPECT_EQ(host.Captures().back(), (Capture{"text", "image", "other"})) << "the reader is unharmed";
    }
}

// The handler calls back into the reader while the reader waits for it.
struct Reentry {
    const char* name;
    bool readsOn;  // whether the next frame is still read
};

TEST_F(ReaderFault, HandlerThatReentersTheReader) {
    testfiles::TempDir second;
    const Reentry cases[] = {
        {"CloseRead", false},
        {"CloseRead then InitRead", true},
        {"InitRead with another folder", true},
    };
    for (const Reentry& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        host.SetCaptureFolder(dir.Folder());
        int threads = ThreadCount();
        ASSERT_EQ(Start(dir.Folder()), 1);
        int32_t closed = 0, started = 0;
        host.OnNextNotification([&, name] {
            if (name != "InitRead with another folder") closed = reader.CloseRead();
            if (name != "CloseRead") {
                const std::string& folder = name == "CloseRead then InitRead" ? dir.Folder() : second.Folder();
                host.SetCaptureFolder(folder);
                started = reader.InitRead(host.Window(), folder.c_str());
            }
        });
        std::size_t seen = host.Captures().size();
        line.SendFrame("FIRST\r");
        ASSERT_TRUE(host.WaitForCaptures(seen + 1));
        EXPECT_EQ(host.Captures().back().text, "FIRST");
        if (name != "InitRead with another folder") {
            EXPECT_EQ(closed, 1);
        }
        if (name != "CloseRead") {
            EXPECT_EQ(started, 1);
        }

        line.SendFrame("SECOND\r");
        if (c.readsOn) {
            ASSERT_TRUE(host.WaitForCaptures(seen + 2));
            EXPECT_EQ(host.Captures().back().text, "SECOND");
            EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == threads + 1; })) << "one reader thread";
        } else {
            std::this_thread::sleep_for(kFrameSettles);
            EXPECT_EQ(host.Captures().size(), seen + 1);
        }
        EXPECT_EQ(Stop(), 1);
        EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == threads; })) << "no thread left behind";
        // Drain whatever the stopped reader left unread in the line. Its
        // thread ends by itself a moment after Stop: the next case counts
        // threads from here, so it waits for that.
        ASSERT_EQ(Start(dir.Folder()), 1);
        std::this_thread::sleep_for(kFrameSettles);
        EXPECT_EQ(Stop(), 1);
        EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == threads; })) << "the drain's thread ended";
    }
}

// The handler and another thread of the host call into the reader at the
// same moment, in every pairing of stop and start: one stop wins, the other
// calls return as documented, and the reader reads on once started again.
struct Overlap {
    const char* name;
    bool handlerStarts;  // InitRead in the handler, else CloseRead
    bool otherStarts;    // InitRead on the other thread, else CloseRead
};

TEST_F(ReaderFault, HandlerAndAnotherThreadStopAndStartAtOnce) {
    const Overlap cases[] = {
        {"CloseRead in both", false, false},
        {"CloseRead in the handler, InitRead beside it", false, true},
        {"InitRead in the handler, CloseRead beside it", true, false},
        {"InitRead in both", true, true},
    };
    auto call = [&](bool start) {
        return start ? reader.InitRead(host.Window(), dir.Folder().c_str()) : reader.CloseRead();
    };
    for (const Overlap& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 8; ++round) {
            SCOPED_TRACE(round);
            ASSERT_EQ(Start(dir.Folder()), 1);
            SlimMutex mutex;
            SlimCondition go;
            bool inHandler = false;
            int32_t handlerResult = -1, otherResult = -1;
            std::thread other([&] {
                {
                    std::unique_lock<SlimMutex> lock(mutex);
                    go.wait(lock, [&] { return inHandler; });
                }
                otherResult = call(c.otherStarts);
            });
            host.OnNextNotification([&] {
                {
                    std::lock_guard<SlimMutex> lock(mutex);
                    inHandler = true;
                }
                go.notify_all();
                handlerResult = call(c.handlerStarts);
            });
            std::size_t seen = host.Captures().size();
            line.SendFrame("ROUND\r");
            ASSERT_TRUE(host.WaitForCaptures(seen + 1));
            other.join();
            EXPECT_EQ(handlerResult, 1);
            EXPECT_EQ(otherResult, 1);

            // Whatever the two left behind, a stop and a start read again.
            EXPECT_EQ(Stop(), 1);
            ASSERT_EQ(Start(dir.Folder()), 1);
            seen = host.Captures().size();
            line.SendFrame("AFTER\r");
            ASSERT_TRUE(host.WaitForCaptures(seen + 1)) << "the reader reads again";
            EXPECT_EQ(host.Captures().back().text, "AFTER");
            EXPECT_EQ(Stop(), 1);
        }
    }
}

// CloseRead and InitRead while a handler runs, beside it or from inside it:
// the thread that CloseRead lets go keeps the part files until that handler
// has returned (Linux: the handler runs on it; Windows: it waits for the
// window to have handled its message), and the next start's thread writes
// the files of its first frame only then. The files never change under the
// running handler, and a second handler never starts beside it, not even in
// a handler that takes its window's messages meanwhile (Windows), as a
// message box or a modal dialog would.
struct LetGoCase {
    const char* name;
    bool fromHandler;  // else from another thread while the handler is held
};

// Takes the calling thread's messages for a while, as a modal loop does.
void TakeMessagesFor(std::chrono::milliseconds span) {
    auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
#ifdef _WIN32
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
#endif
        std::this_thread::sleep_for(10ms);
    }
}

TEST_F(ReaderFault, NextStartWaitsForTheHandlerOfTheThreadLetGo) {
    const LetGoCase cases[] = {{"stop and start beside the held handler", false},
                               {"stop and start inside the handler", true}};
    for (const LetGoCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Start(dir.Folder()), 1);
        const std::size_t seen = host.Captures().size();
        int32_t closed = 0, started = 0;
        std::string filesMeanwhile;
        std::size_t capturesMeanwhile = 0;
        std::chrono::steady_clock::duration closeTook{};
        // CloseRead and InitRead straight from here: on Windows the window's
        // thread is the one held in the handler.
        auto stopStartAndWatch = [&] {
            auto begin = std::chrono::steady_clock::now();
            closed = reader.CloseRead();
            closeTook = std::chrono::steady_clock::now() - begin;
            started = reader.InitRead(host.Window(), dir.Folder().c_str());
            line.SendFrame("SECOND\r");
            TakeMessagesFor(kFrameSettles);
            filesMeanwhile = testfiles::ReadFile(dir.Folder() + "temp.txt");
            capturesMeanwhile = host.Captures().size();
        };
        if (c.fromHandler) {
            host.OnNextNotification(stopStartAndWatch);
            line.SendFrame("FIRST\r");
        } else {
            host.BlockNotifications();
            line.SendFrame("FIRST\r");
            ASSERT_TRUE(WaitUntil([&] { return testfiles::ReadFile(dir.Folder() + "temp.txt") == "FIRST"; }));
            std::this_thread::sleep_for(100ms);  // into the handler
            stopStartAndWatch();
            host.Unblock();
        }
        ASSERT_TRUE(host.WaitForCaptures(seen + 2));
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(started, 1);
        EXPECT_LT(closeTook, kPromptBound);
        EXPECT_EQ(filesMeanwhile, "FIRST") << "the files changed under the handler";
        EXPECT_EQ(capturesMeanwhile, seen) << "a second handler ran beside the first";
        std::vector<Capture> captures = host.Captures();
        EXPECT_EQ(captures[seen].text, "FIRST");
        EXPECT_EQ(captures[seen + 1].text, "SECOND");
        EXPECT_EQ(Stop(), 1);
    }
}

// Handles (Linux: descriptors) and threads of the whole process, once the
// reader's thread has had time to end.
struct Resources {
    int handles, threads;
};
Resources Count() { return {HandleCount(), ThreadCount()}; }
bool NoMoreThan(const Resources& limit) {
    return WaitUntil([&] {
        Resources now = Count();
        return now.handles <= limit.handles && now.threads <= limit.threads;
    });
}

// Loads the reader, runs `rounds` of InitRead, one frame and CloseRead, then
// starts it once more and unloads it while it reads. `afterStop` sees the
// counts after each CloseRead against those just after loading.
void ReadAndUnload(ScannerLine& line, Host& host, const std::string& folder, int rounds,
                   const std::function<void(const Resources& loaded)>& afterStop) {
    ReaderUnderTest reader{line.PortName()};
    ASSERT_TRUE(reader.Loaded());
    Resources loaded = Count();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        int32_t result = 0;
        host.Run([&] { result = reader.InitRead(host.Window(), folder.c_str()); });
        ASSERT_EQ(result, 1);
        EXPECT_GT(ThreadCount(), loaded.threads);
        std::size_t seen = host.Captures().size();
        ASSERT_TRUE(line.Send("ROUND\r"));
        ASSERT_TRUE(host.WaitForCaptures(seen + 1));
        host.Run([&] { result = reader.CloseRead(); });
        afterStop(loaded);
    }
    host.Run([&] { reader.InitRead(host.Window(), folder.c_str()); });
    host.Run([&] { reader.Unload(); });
}

class ReaderResources : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(line.Ready()) << "no serial line: run through the reader test launcher";
        ASSERT_GT(HandleCount(), 0) << "handles cannot be counted here";
        // The system keeps some objects for the process once a thread of it
        // has used a serial port and sent a message (Wine: two handles); one
        // full round first, so that only what the library keeps is counted.
        ReadAndUnload(line, host, dir.Folder(), 1, [](const Resources&) {});
    }

    ScannerLine line;
    testfiles::TempDir dir;
    Host host{dir.Folder()};
};

TEST_F(ReaderResources, NothingIsLeftAfterCloseRead) {
    ReadAndUnload(line, host, dir.Folder(), 5, [](const Resources& loaded) {
        EXPECT_TRUE(NoMoreThan(loaded)) << "after CloseRead: " << Count().handles << " handles, "
                                        << Count().threads << " threads; " << loaded.handles << " and "
                                        << loaded.threads << " before";
    });
}

TEST_F(ReaderResources, NoThreadIsLeftAfterUnload) {
    int before = ThreadCount();
    ReadAndUnload(line, host, dir.Folder(), 1, [](const Resources&) {});
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= before; }));
}

// Each load and unload on the host's thread, with an encode and a read
// between them, must give back every handle it took.
TEST_F(ReaderResources, NoHandleIsLeftAfterUnload) {
    int before = HandleCount();
    ReadAndUnload(line, host, dir.Folder(), 1, [](const Resources&) {});
    EXPECT_TRUE(WaitUntil([&] { return HandleCount() <= before; }))
        << HandleCount() << " handles after unload, " << before << " before";
}

}  // namespace
}  // namespace readertest
