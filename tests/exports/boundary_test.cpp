// The library as a host program sees it: loaded by path, six exports found by
// name and called with the platform's calling convention.
#include <gtest/gtest.h>

#include <filesystem>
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

// The bitmap's width in pixels, from its header.
int32_t BitmapWidth(const std::string& path) {
    std::string bytes = testfiles::ReadFile(path);
    if (bytes.size() < 22) return -1;
    return static_cast<int32_t>(static_cast<uint8_t>(bytes[18]) | static_cast<uint8_t>(bytes[19]) << 8 |
                                static_cast<uint8_t>(bytes[20]) << 16 |
                                static_cast<uint32_t>(static_cast<uint8_t>(bytes[21])) << 24);
}

// A host whose own folder the user cannot write finds the settings beside
// the library, when it has none of its own (this test program has none).
TEST(Boundary, SettingsBesideTheLibraryAreReadWhenTheHostHasNone) {
    ASSERT_FALSE(testfiles::Exists(testfiles::HostFolder() + "Tessival.ini"));
    testfiles::TempDir dir;
    std::string copy = dir.Path(std::filesystem::path(ShippedLibraryPath()).filename().string());
    std::filesystem::copy_file(ShippedLibraryPath(), copy);
    dir.Write("Tessival.ini", "[QR]\r\nScale=3\r\n");
    std::string bitmap = dir.Path("a.bmp");
    {
        LoadedLibrary library(copy);
        ASSERT_TRUE(library.Loaded());
        EXPECT_EQ(library.EnQrText("A", bitmap.c_str()), bitmap);
    }
    EXPECT_EQ(BitmapWidth(bitmap), 3 * 21) << "Scale 3 from the file beside the library";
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
