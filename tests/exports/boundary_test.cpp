// The library as a host program sees it: loaded by path, six exports found by
// name and called with the platform's calling convention.
#include <gtest/gtest.h>

#include <string>

#include "exports/library.h"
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

}  // namespace
