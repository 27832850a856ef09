// The reader's output folder, replaced by the host's thread while the reader
// thread forms its file names from it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "reader/scan_reader.h"
#include "scan_reader_test_api.h"

namespace {

// A running reader takes a new folder without touching its port: the
// replacement alone, as InitRead makes it, raced against the reader
// thread's copy of it.
TEST(ReaderFolder, SnapshotIsNeverHalfReplaced) {
    const std::string shortFolder = "C:\\a\\";
    const std::string longFolder = std::string("D:\\") + std::string(240, 'b') + "\\";
    ScanReader reader;
    ASSERT_TRUE(ScanReaderTestApi::ReplaceOutputFolder(reader, shortFolder.c_str()));
    // Both sides run for a while; a short rest after each replacement, as a
    // host replaces the folder now and then, gives the copies their chance.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    std::thread host([&] {
        for (uint32_t i = 0; std::chrono::steady_clock::now() < until; ++i) {
            ScanReaderTestApi::ReplaceOutputFolder(reader, (i & 1) ? longFolder.c_str() : shortFolder.c_str());
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    int torn = 0, seenLong = 0;
    while (std::chrono::steady_clock::now() < until) {
        std::string seen = ScanReaderTestApi::OutputFolder(reader);
        if (seen == longFolder) ++seenLong;
        else if (seen != shortFolder) ++torn;
    }
    host.join();
    EXPECT_EQ(torn, 0);
    EXPECT_GT(seenLong, 0) << "the race was not run";
}

}  // namespace
