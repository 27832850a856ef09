// The settings of the two process-wide classes, read at construction from
// the host program's folder and, for the encoder, on every reload.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "boundary/qr_encoder.h"
#include "reader/scan_reader.h"
#include "test_files.h"

namespace {

TEST(Settings, DefaultsWithoutSettingsFile) {
    ASSERT_FALSE(testfiles::Exists(testfiles::HostFolder() + "Tessival.ini"))
        << "the test folder must hold no settings file";
    QrEncoder encoder;
    EXPECT_EQ(encoder.eccSetting, 15);
    EXPECT_EQ(encoder.scale, 1);
    ScanReader reader;
    EXPECT_STREQ(reader.portName, "COM1");
    EXPECT_EQ(reader.baudRate, 9600);
}

TEST(Settings, DefaultPathsLieInTheHostFolder) {
    QrEncoder encoder;
    std::string folder = testfiles::HostFolder();
    EXPECT_EQ(std::string(encoder.hostFolder), folder);
    EXPECT_EQ(std::string(encoder.settingsPath), folder + "Tessival.ini");
    EXPECT_EQ(std::string(encoder.outputPath), folder + "TempQr.bmp");
    ScanReader reader;
    EXPECT_EQ(std::string(reader.settingsPath), folder + "Tessival.ini");
    EXPECT_EQ(std::string(reader.outputFolder), folder);
}

TEST(Settings, ReloadFromScaleOnlyFileResetsEccLevel) {
    testfiles::TempDir dir;
    std::string eccAndScale = dir.Write("both.ini", "[QR]\r\nECCLevel=30\r\nScale=3\r\n");
    std::string scaleOnly = dir.Write("scale.ini", "[QR]\r\nScale=4\r\n");
    QrEncoder encoder;
    EXPECT_EQ(encoder.SetConfigPath(eccAndScale.c_str()), 3);
    EXPECT_EQ(encoder.eccSetting, 30);
    EXPECT_EQ(encoder.SetConfigPath(scaleOnly.c_str()), 4);
    EXPECT_EQ(encoder.eccSetting, 15);
    EXPECT_EQ(encoder.scale, 4);
}

TEST(Settings, ReloadGoesThroughTheVirtualSlot) {
    testfiles::TempDir dir;
    std::string path = dir.Write("scale.ini", "[QR]\nScale=6\n");
    QrEncoder encoder;
    SettingsFile& base = encoder;
    EXPECT_EQ(base.SetConfigPath(path.c_str()), 6);
    EXPECT_EQ(std::string(encoder.settingsPath), path);
}

TEST(Settings, MissingFileGivesDefaults) {
    testfiles::TempDir dir;
    std::string path = dir.Write("both.ini", "[QR]\nECCLevel=7\nScale=9\n");
    QrEncoder encoder;
    ASSERT_EQ(encoder.SetConfigPath(path.c_str()), 9);
    EXPECT_EQ(encoder.SetConfigPath(dir.Path("missing.ini").c_str()), 1);
    EXPECT_EQ(encoder.eccSetting, 15);
    EXPECT_EQ(encoder.scale, 1);
}

TEST(Settings, OverlongPathIsNeverCutAndReadsNoFile) {
    testfiles::TempDir dir;
    // A file whose name is the first 259 characters of the long path: a cut
    // path would read it.
    std::string longPath = dir.Path(std::string(300 - dir.Path("").size(), 'x'));
    std::string cut = longPath.substr(0, 259);
    testfiles::WriteFile(cut, "[QR]\nScale=5\n");
    QrEncoder encoder;
    EXPECT_EQ(encoder.SetConfigPath(longPath.c_str()), 1);
    EXPECT_EQ(encoder.eccSetting, 15);
    EXPECT_STREQ(encoder.settingsPath, "");
    std::string exact = cut.substr(0, 259);
    EXPECT_EQ(encoder.SetConfigPath(exact.c_str()), 5) << "259 characters still fit";
}

TEST(Settings, ReaderKeepsLoadTimeValuesAfterEncoderReload) {
    testfiles::TempDir dir;
    std::string path = dir.Write("scan.ini", "[SCAN]\nPort=COM7\nBaudrate=19200\n[QR]\nScale=2\n");
    ScanReader reader;
    QrEncoder encoder;
    EXPECT_EQ(encoder.SetConfigPath(path.c_str()), 2);
    EXPECT_STREQ(reader.portName, "COM1");
    EXPECT_EQ(reader.baudRate, 9600);
}

}  // namespace
