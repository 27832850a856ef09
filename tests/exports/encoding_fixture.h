// A fixture for tests that call the encoding exports of the shipped library:
// the library loaded, a folder of the test's own, and a way to set [QR].
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "exports/library.h"
#include "test_files.h"

class EncodingExports : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(library.Loaded()) << ShippedLibraryPath(); }

    // Points the encoder at a settings file with the given [QR] values.
    void UseSettings(const std::string& ecc, const std::string& scale) {
        std::string ini = dir.Write("settings.ini", "[QR]\r\nECCLevel=" + ecc + "\r\nScale=" + scale + "\r\n");
        ASSERT_EQ(library.SetQrConFile(ini.c_str()), std::stoi(scale));
    }

    LoadedLibrary library;
    testfiles::TempDir dir;
};
