// The library as a host program sees it: loaded by path, six exports found by
// name and called with the platform's calling convention.
#include <gtest/gtest.h>

#include <string>

#include "exports/library.h"
#include "process_counts.h"
#include "test_files.h"

namespace {

TEST(Boundary, LoadsAndFindsAllSixExports) {
    LoadedLibrary library;
    ASSERT_TRUE(library.Loaded()) << ShippedLibraryPath();
    EXPECT_TRUE(library.HasAllExports());
}

TEST(Boundary, SetQrConFileReturnsTheScaleRead) {
    testfiles::TempDir dir;
    LoadedLibrary library;
    ASSERT_TRUE(library.Loaded());
    EXPECT_EQ(library.SetQrConFile(dir.Write("scale.ini", "[QR]\r\nScale=4\r\n").c_str()), 4);
    EXPECT_EQ(library.SetQrConFile(dir.Path("missing.ini").c_str()), 1);
    EXPECT_EQ(library.SetQrConFile(""), 1);
    EXPECT_EQ(library.SetQrConFile(nullptr), 1);
}

TEST(Boundary, SetQrConFileRefusesAnOverlongPathInsteadOfCuttingIt) {
    testfiles::TempDir dir;
    std::string longPath = dir.Path(std::string(400 - dir.Path("").size(), 's'));
    testfiles::WriteFile(longPath.substr(0, 259), "[QR]\nScale=5\n");
    LoadedLibrary library;
    ASSERT_TRUE(library.Loaded());
    EXPECT_EQ(library.SetQrConFile(longPath.c_str()), 1);
    EXPECT_EQ(library.SetQrConFile(longPath.substr(0, 259).c_str()), 5);
}

TEST(Boundary, UnloadsWithoutInitRead) {
    LoadedLibrary library;
    ASSERT_TRUE(library.Loaded());
    EXPECT_EQ(library.CloseRead(), 1);
    EXPECT_EQ(library.CloseRead(), 1);
    library.Unload();
    LoadedLibrary again;
    ASSERT_TRUE(again.Loaded()) << "loads again after an unload";
    EXPECT_EQ(again.SetQrConFile(nullptr), 1);
}

// A host may load and unload the library many times on the same thread: each
// round, with a settings read and an encode in it, gives back every handle.
TEST(Boundary, LoadingAndUnloadingLeavesNoHandleBehind) {
    testfiles::TempDir dir;
    std::string settings = dir.Write("scale.ini", "[QR]\r\nScale=2\r\n");
    std::string bitmap = dir.Path("round.bmp");
    auto round = [&] {
        LoadedLibrary library;
        ASSERT_TRUE(library.Loaded());
        EXPECT_EQ(library.SetQrConFile(settings.c_str()), 2);
        EXPECT_EQ(library.EnQrText("HELLO WORLD", bitmap.c_str()), bitmap);
    };
    round();  // what the system keeps once the process has used its calls
    int before = testprocess::HandleCount();
    ASSERT_GT(before, 0) << "handles cannot be counted here";
    for (int i = 0; i < 3; ++i) round();
    EXPECT_EQ(testprocess::HandleCount(), before);
}

}  // namespace
