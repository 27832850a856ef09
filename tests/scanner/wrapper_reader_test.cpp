// palvix::Reader of palvix.hpp: the handler as a std::function, closing
// from inside it, and the status of a port that will not open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palvix.hpp"
#include "reader/reader_harness.h"
#include "reader/scanner_line.h"

namespace {

TEST(CppReader, HandlerHearsScansAndMayCloseItsReader) {
    readertest::ScannerLine line;
    ASSERT_TRUE(line.Ready());
    readertest::SlimMutex mutex;
    std::vector<int> kinds;
    std::vector<std::string> scans;
    PalvixReaderOptions options = palvix::Reader::DefaultOptions();
    options.framing = PALVIX_FRAME_BY_SUFFIX;
    options.suffix[1] = 0x0A;
    options.suffix_length = 2;
    palvix::Reader* self = nullptr;
    palvix::Reader reader(line.PortName(), options, [&](const PalvixReaderEvent& event) {
        std::lock_guard<readertest::SlimMutex> guard(mutex);
        kinds.push_back(event.kind);
        if (event.kind != PALVIX_EVENT_SCAN) return;
        scans.emplace_back(reinterpret_cast<const char*>(event.data), event.data_length);
        if (scans.size() == 2) self->Close();
    });
    self = &reader;
    ASSERT_TRUE(reader) << palvix::Describe(reader.status());
    line.Send("one\r\ntwo\r\n");
    ASSERT_TRUE(readertest::WaitUntil([&] {
        std::lock_guard<readertest::SlimMutex> guard(mutex);
        return !kinds.empty() && kinds.back() == PALVIX_EVENT_CLOSED;
    }));
    std::lock_guard<readertest::SlimMutex> guard(mutex);
    EXPECT_EQ(scans, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(kinds.front(), PALVIX_EVENT_OPENED);
    EXPECT_EQ(reader.Write("late", 4), palvix::ReaderStatus::kNotConnected);
}

TEST(CppReader, SaysWhyAPortWillNotOpen) {
    palvix::Reader reader(readertest::MissingPortName(), [](const PalvixReaderEvent&) {});
    EXPECT_FALSE(reader);
    EXPECT_EQ(reader.status(), palvix::ReaderStatus::kNoSuchPort);
    EXPECT_STREQ(palvix::Describe(reader.status()), "no such device");
    palvix::ReaderStatus status = palvix::ReaderStatus::kPortFailed;
    palvix::ListPorts(&status);
    EXPECT_EQ(status, palvix::ReaderStatus::kOk);
}

}  // namespace
