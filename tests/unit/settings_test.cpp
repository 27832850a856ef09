// The settings of the two process-wide classes, read at construction from
// the host program's folder and, for the encoder, on every reload.
#include <gtest/gtest.h>

#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "boundary/qr_encoder.h"
#include "platform/serial_port.h"
#include "reader/scan_reader.h"
#include "scan_reader_test_api.h"
#include "test_files.h"

namespace {

TEST(Settings, DefaultsWithoutSettingsFile) {
    // Both constructors look for a settings file beside the host program, so one lying there would
    // replace the built-in values that the expectations below compare with.
    ASSERT_FALSE(testfiles::Exists(testfiles::HostFolder() + "Tessival.ini"))
        << "the test folder must hold no settings file";
    QrEncoder encoder;
    EXPECT_EQ(encoder.EccSetting(), 15);
    EXPECT_EQ(encoder.Scale(), 1);
    ScanReader reader;
    EXPECT_EQ(ScanReaderTestApi::PortName(reader), "COM1");
    EXPECT_EQ(ScanReaderTestApi::BaudRate(reader), 9600);
}

TEST(Settings, DefaultPathsLieInTheHostFolder) {
    QrEncoder encoder;
    // The file names are appended directly, so the folder is expected to end in its separator.
    std::string folder = testfiles::HostFolder();
    EXPECT_EQ(std::string(encoder.hostFolder), folder);
    EXPECT_EQ(std::string(encoder.settingsPath), folder + "Tessival.ini");
    EXPECT_EQ(std::string(encoder.OutputPath()), folder + "TempQr.bmp");
    ScanReader reader;
    EXPECT_EQ(ScanReaderTestApi::SettingsPath(reader), folder + "Tessival.ini");
    EXPECT_EQ(ScanReaderTestApi::OutputFolder(reader), folder);
}

// The second file names no ECCLevel. The encoder holds 30 from the first load, and the reload must
// bring it back to 15 rather than let the old value show through. SetConfigPath returns the scale
// it arrived at, here 3 and then 4.
TEST(Settings, ReloadFromScaleOnlyFileResetsEccLevel) {
    testfiles::TempDir dir;
    std::string eccAndScale = dir.Write("both.ini", "[QR]\r\nECCLevel=30\r\nScale=3\r\n");
    std::string scaleOnly = dir.Write("scale.ini", "[QR]\r\nScale=4\r\n");
    QrEncoder encoder;
    EXPECT_EQ(encoder.SetConfigPath(eccAndScale.c_str()), 3);
    EXPECT_EQ(encoder.EccSetting(), 30);
    EXPECT_EQ(encoder.SetConfigPath(scaleOnly.c_str()), 4);
    EXPECT_EQ(encoder.EccSetting(), 15);
    EXPECT_EQ(encoder.Scale(), 4);
}

TEST(Settings, ReloadGoesThroughTheVirtualSlot) {
    testfiles::TempDir dir;
    std::string path = dir.Write("scale.ini", "[QR]\nScale=6\n");
    QrEncoder encoder;
    // The call is made through the base type, so a result of 6 and the new path in the encoder
    // show that the encoder's own reload ran.
    SettingsFile& base = encoder;
    EXPECT_EQ(base.SetConfigPath(path.c_str()), 6);
    EXPECT_EQ(std::string(encoder.settingsPath), path);
}

TEST(Settings, MissingFileGivesDefaults) {
    testfiles::TempDir dir;
    std::string path = dir.Write("both.ini", "[QR]\nECCLevel=7\nScale=9\n");
    QrEncoder encoder;
    // Both values are first moved off their defaults (7 and 9); otherwise a reload that left
    // everything untouched would pass the checks below.
    ASSERT_EQ(encoder.SetConfigPath(path.c_str()), 9);
    EXPECT_EQ(encoder.SetConfigPath(dir.Path("missing.ini").c_str()), 1);
    EXPECT_EQ(encoder.EccSetting(), 15);
    EXPECT_EQ(encoder.Scale(), 1);
}

TEST(Settings, OverlongPathIsNeverCutAndReadsNoFile) {
    testfiles::TempDir dir;
    // A file whose name is the first 259 characters of the long path: a cut
    // path would read it.
    std::string longPath = dir.Path(std::string(300 - dir.Path("").size(), 'x'));
    // The long path has 300 characters, since the name fills whatever the folder leaves over. The
    // folder must stay well below 259 characters so that the cut falls inside the name: with a
    // folder of 20, the cut file's name has 239.
    std::string cut = longPath.substr(0, 259);
    testfiles::WriteFile(cut, "[QR]\nScale=5\n");
    QrEncoder encoder;
    // A result of 1 is the default scale; 5 would mean that the file at the cut path had been
    // read.
    EXPECT_EQ(encoder.SetConfigPath(longPath.c_str()), 1);
    EXPECT_EQ(encoder.EccSetting(), 15);
    EXPECT_STREQ(encoder.settingsPath, "");
    // The limit seen from the other side: the same file, named by exactly 259 characters, is
    // accepted and read.
    std::string exact = cut.substr(0, 259);
    EXPECT_EQ(encoder.SetConfigPath(exact.c_str()), 5) << "259 characters still fit";
}

TEST(Settings, ReaderKeepsLoadTimeValuesAfterEncoderReload) {
    testfiles::TempDir dir;
    std::string path = dir.Write("scan.ini", "[SCAN]\nPort=COM7\nBaudrate=19200\n[QR]\nScale=2\n");
    ScanReader reader;
    QrEncoder encoder;
    // The file also names a port and a baud rate that differ from the defaults, so a reader that
    // followed the encoder's reload would show COM7 and 19200 below.
    EXPECT_EQ(encoder.SetConfigPath(path.c_str()), 2);
    EXPECT_EQ(ScanReaderTestApi::PortName(reader), "COM1");
    EXPECT_EQ(ScanReaderTestApi::BaudRate(reader), 9600);
}

#ifndef _WIN32

// Sets an environment variable for as long as it lives.
class ScopedVariable {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // need not survive a change to the environment. Only the pointer to the name is kept, so the
    // name must outlive the object, as a literal does.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        if (old != nullptr) old_ = old;
        had_ = old != nullptr;
        setenv(name, value.c_str(), 1);
    }
    // A variable that was set but empty is put back as empty, and one that was not set is removed;
    // had_ tells the two apart.
    ~ScopedVariable() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// Without a settings file beside the host program or the library, the
// user's configuration folder holds it, for the encoder and the reader.
TEST(Settings, UserConfigurationFolderIsReadWhenNoFileLiesBesideTheHost) {
    // The two folders hold files with different ports and scales, so each case's result tells
    // which file was read.
    testfiles::TempDir config, home;
    std::filesystem::create_directories(config.Path("palvix"));
    testfiles::WriteFile(config.Path("palvix") + "/Tessival.ini",
                         "[SCAN]\nPort=/dev/ttyUSB0\nBaudrate=19200\n[QR]\nScale=3\n");
    std::filesystem::create_directories(home.Path(".config/palvix"));
    testfiles::WriteFile(home.Path(".config/palvix/Tessival.ini"), "[SCAN]\nPort=/dev/ttyACM0\n[QR]\nScale=5\n");
    const struct {
        const char* name;
        // Empty stands for a variable that is not set at all, not for one set to an empty value.
        std::string xdgConfigHome;
        const char* port;
        int32_t scale;
    } cases[] = {
        {"XDG_CONFIG_HOME", config.Path(""), "/dev/ttyUSB0", 3},
        {"XDG_CONFIG_HOME unset: ~/.config", "", "/dev/ttyACM0", 5},
        {"a relative XDG_CONFIG_HOME is ignored", "relative", "/dev/ttyACM0", 5},
    };
    // HOME points into the temporary folder for all cases, which keeps the configuration of the
    // user running the test out of the results.
    ScopedVariable homeVariable("HOME", home.Path(""));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedVariable xdg("XDG_CONFIG_HOME", c.xdgConfigHome);
        // The variable is removed only after the ScopedVariable has remembered its earlier value,
        // so the end of each pass still restores it. The reader and the encoder are built after
        // this because they read their settings at construction.
        if (c.xdgConfigHome.empty()) unsetenv("XDG_CONFIG_HOME");
        ScanReader reader;
        QrEncoder encoder;
        EXPECT_EQ(ScanReaderTestApi::PortName(reader), c.port);
        EXPECT_EQ(encoder.Scale(), c.scale);
    }
}

// Linux takes Port as a device path as long as the path fields; a longer
// one is refused (no port is named), never cut.
TEST(Settings, LinuxPortIsADevicePathRefusedWhenTooLong) {
    testfiles::TempDir config;
    std::filesystem::create_directories(config.Path("palvix"));
    ScopedVariable xdg("XDG_CONFIG_HOME", config.Path(""));
    // The prefix has 18 characters, so the whole path has 259, the longest accepted. The last case
    // adds one character, making 260, and expects an empty port name.
    const std::string longest = "/dev/serial/by-id/" + std::string(259 - 18, 'p');
    const struct {
        std::string port, expected;
    } cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/serial/by-id/usb-Scanner_0001-if00-port0", "/dev/serial/by-id/usb-Scanner_0001-if00-port0"},
        {longest, longest},
        {longest + "q", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        // The file is rewritten for each case, and a new reader is needed each time to pick it up.
        testfiles::WriteFile(config.Path("palvix") + "/Tessival.ini", "[SCAN]\nPort=" + c.port + "\n");
        ScanReader reader;
        EXPECT_EQ(ScanReaderTestApi::PortName(reader), c.expected);
    }
}

TEST(Settings, LinuxComPortNamesTheSerialDeviceWineGivesIt) {
    const struct {
        const char* port;
        // The device number is one below the port number: COM1 gives ttyS0 and COM10 gives ttyS9.
        // Lower case is accepted; zero, a leading zero, missing digits and trailing characters are
        // not.
        const char* device;  // null: the name is the device's path
    } cases[] = {{"COM1", "/dev/ttyS0"}, {"com4", "/dev/ttyS3"},  {"COM10", "/dev/ttyS9"},
                 {"COM0", nullptr},      {"COM", nullptr},        {"COM1x", nullptr},
                 {"COM01", nullptr},     {"/dev/ttyUSB0", nullptr}, {"COMPORT", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        // The preset text shows that a refused name leaves the caller's buffer alone.
        char device[32] = "unchanged";
        EXPECT_EQ(platform::ComPortDevice(c.port, device), c.device != nullptr);
        EXPECT_STREQ(device, c.device != nullptr ? c.device : "unchanged");
    }
}

#endif

}  // namespace
