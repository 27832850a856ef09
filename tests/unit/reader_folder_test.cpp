// The reader's output folder, replaced by the host's thread while the reader
// thread forms its file names from it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "reader/scan_reader.h"

namespace {

// A running reader takes a new folder without touching its port: the
// replacement alone, raced against the reader thread's copy of it.
TEST(ReaderFolder, SnapshotIsNeverHalfReplaced) {
    const std::string shortFolder = "C:\\a\\";
    const std::string longFolder = std::string("D:\\") + std::string(240, 'b') + "\\";
    ScanReader reader;
    reader.running = 1;  // so that InitRead only takes the folder
    ASSERT_EQ(reader.InitRead(nullptr, shortFolder.c_str()), 1);
    std::atomic<bool> done{false};
    std::thread host([&] {
        for (uint32_t i = 0; i < 20000; ++i) {
            reader.InitRead(nullptr, (i & 1) ? longFolder.c_str() : shortFolder.c_str());
            std::this_thread::yield();
        }
        done = true;
    });
    int torn = 0, seenLong = 0;
    while (!done) {
        char folder[kPathFieldSize];
        reader.SnapshotOutputFolder(folder);
        std::string seen(folder);
        if (seen == longFolder) ++seenLong;
        else if (seen != shortFolder) ++torn;
    }
    host.join();
    reader.running = 0;
    EXPECT_EQ(torn, 0);
    EXPECT_GT(seenLong, 0) << "the race was not run";
}

}  // namespace
