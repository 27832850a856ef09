// Inputs whose size no seek can tell: a FIFO and a device. Palvix takes what
// they hold now, at most 7089 bytes, and never waits for a writer.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "exports/library.h"
#include "test_files.h"

namespace {

// Runs call on another thread and fails the test if it has not returned
// within a generous bound: the inputs below would block a naive reader forever.
template <typename Call>
std::string WithinBound(Call call) {
    auto result = std::async(std::launch::async, call);
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the call blocked";
        std::quick_exit(1);  // the blocked thread cannot be joined
    }
    return result.get();
}

TEST(SpecialInput, FifoWithoutWriterGivesNothingAtOnce) {
    testfiles::TempDir dir;
    std::string fifo = dir.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    LoadedLibrary library;
    ASSERT_TRUE(library.Loaded());
    std::string out = dir.Path("out.bmp");
    EXPECT_EQ(WithinBound([&] { return library.Palvix(fifo.c_str(), out.c_str()); }), "");
    EXPECT_EQ(WithinBound([&] { return library.MakeQrCode(fifo.c_str(), fifo.c_str(), "", out.c_str()); }), "");
    EXPECT_FALSE(testfiles::Exists(out));
}

TEST(SpecialInput, FifoGivesTheBytesItHoldsNow) {
    testfiles::TempDir dir;
    std::string fifo = dir.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // a writer that stays
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "HELLO FIFO", 10), 10);
    LoadedLibrary library;
    ASSERT_TRUE(library.Loaded());
    std::string fromFifo = dir.Path("fifo.bmp"), fromText = dir.Path("text.bmp");
    EXPECT_EQ(WithinBound([&] { return library.Palvix(fifo.c_str(), fromFifo.c_str()); }), fromFifo);
    close(writer);
    EXPECT_EQ(library.EnQrText("HELLO FIFO", fromText.c_str()), fromText);
    EXPECT_EQ(testfiles::ReadFile(fromFifo), testfiles::ReadFile(fromText));
}

TEST(SpecialInput, EndlessDeviceIsReadOnlyUpToTheLimit) {
    testfiles::TempDir dir;
    LoadedLibrary library;
    ASSERT_TRUE(library.Loaded());
    std::string fromDevice = dir.Path("zero.bmp"), fromFile = dir.Path("file.bmp");
    // 7089 zero bytes fit no symbol; a text part of /dev/zero keeps 7081 of
    // them, which fit none either. Both must return, empty.
    EXPECT_EQ(WithinBound([&] { return library.Palvix("/dev/zero", fromDevice.c_str()); }), "");
    EXPECT_EQ(WithinBound([&] { return library.MakeQrCode("", "/dev/zero", "", fromDevice.c_str()); }), "")
        << "a part that never ends does not fit";
    std::string ones = dir.Write("ones", std::string(100, '1'));
    EXPECT_EQ(library.MakeQrCode(ones.c_str(), "/dev/zero", "", fromDevice.c_str()), fromDevice);
    EXPECT_EQ(library.MakeQrCode(ones.c_str(), "", "", fromFile.c_str()), fromFile);
    EXPECT_EQ(testfiles::ReadFile(fromDevice), testfiles::ReadFile(fromFile))
        << "the endless image part is left out whole";
}

}  // namespace
#endif
