// Settings files that no one should write, read by a host program at load
// (the reader's port and speed) and by SetQrConFile (the encoder's level and
// scale): a folder, a FIFO, binary junk, a huge file, an overlong Port, a
// Baudrate of 0, negative or absurd. The library must load, answer at once
// and fall back to its defaults, or take what it can, never more.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "reader/scanner_line.h"
#include "test_files.h"

#ifndef _WIN32
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// Runs a copy of the host program in its own folder beside the settings that
// make(settingsPath) leaves there, and gives all it printed.
std::string RunHost(const testfiles::TempDir& hostDir, const testfiles::TempDir& scans,
                    const std::function<void(const std::string&)>& make) {
    std::string host = testfiles::NativePath(SETTINGS_FAULT_HOST_PATH);
    std::string copy = hostDir.Path(fs::path(host).filename().string());
    fs::copy_file(host, copy, fs::copy_options::overwrite_existing);
    make(hostDir.Path("Tessival.ini"));
    std::string quote = "\"";
    std::string command = quote + copy + quote + " " + quote + testfiles::NativePath(FAULT_LIBRARY_PATH) + quote +
                          " " + quote + scans.Folder() + quote;
#ifdef _WIN32
    command = quote + command + quote;  // cmd.exe strips one pair of outer quotes
#else
    command += " 2>&1";
#endif
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "no host";
    std::string printed;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) printed += chunk;
    pclose(pipe);
    std::string lines;  // without the carriage returns of a Windows console
    for (char c : printed)
        if (c != '\r') lines += c;
    return lines;
}

std::function<void(const std::string&)> Text(const std::string& text) {
    return [text](const std::string& path) { testfiles::WriteFile(path, text); };
}

std::string Junk() {
    std::mt19937 random(7);
    std::string bytes;
    for (int i = 0; i < 65536; ++i) bytes.push_back(static_cast<char>(random()));
    return bytes + "\0[SCAN]\0Port=COM7\0";
}

struct SettingsCase {
    const char* name;
    std::function<void(const std::string&)> make;
};

TEST(SettingsFault, HostileSettingsFilesGiveTheDefaults) {
    // Without a settings file: the defaults, COM1 at 9600 (whether this
    // machine has a COM1 decides InitRead), level M and scale 1.
    testfiles::TempDir plainHost, plainScans;
    const std::string defaults = RunHost(plainHost, plainScans, [](const std::string&) {});
    ASSERT_TRUE(defaults.ends_with("Scale 1\nEncoded 1\n")) << defaults;
    ASSERT_TRUE(defaults.find("InitRead ") != std::string::npos) << defaults;
    const SettingsCase cases[] = {
        {"a folder", [](const std::string& path) { fs::create_directory(path); }},
        {"binary junk", Text(Junk())},
        {"a huge file of junk lines", Text(std::string(20 << 20, 'J'))},
        {"an empty file", Text("")},
#ifndef _WIN32
        {"a FIFO that no one writes", [](const std::string& path) { mkfifo(path.c_str(), 0600); }},
#endif
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        testfiles::TempDir hostDir, scans;
        EXPECT_EQ(RunHost(hostDir, scans, c.make), defaults);
    }
}

// The reader's port name on this platform, at most 11 characters: the
// launcher's COM port under Wine, a link to the line's terminal on Linux.
class ShortPortName {
public:
    explicit ShortPortName(const readertest::ScannerLine& line) {
#ifdef _WIN32
        name_ = line.PortName();
#else
        std::random_device entropy;
        name_ = "/tmp/pv" + std::to_string(1000 + entropy() % 9000);
        fs::remove(name_);
        fs::create_symlink(fs::canonical(line.PortName()), name_);
#endif
    }
    ~ShortPortName() {
#ifndef _WIN32
        std::error_code error;
        fs::remove(name_, error);
#endif
    }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

TEST(SettingsFault, PortAndBaudrateAreTakenAsTheyStand) {
    readertest::ScannerLine line;
    ASSERT_TRUE(line.Ready()) << "no serial line: run through the reader test launcher";
    ShortPortName port(line);
    ASSERT_LE(port.Name().size(), 11u);
    const std::string opened = "InitRead 1\nScale 1\nEncoded 1\n";
    const std::string refused = "can't open " + port.Name() + " \nInitRead 0\nScale 1\nEncoded 1\n";
    const std::string longPort = port.Name() + std::string(200 - port.Name().size(), 'x');
    struct Case {
        const char* name;
        std::string settings, printed;
    };
#ifndef _WIN32
    // Linux takes a device path as long as the path fields, whole: a link of
    // 259 characters to the line opens it, one character more is refused
    // rather than cut back to the link.
    testfiles::TempDir linkDir;
    std::string longestLink = linkDir.Path(std::string(259 - linkDir.Path("").size(), 'L'));
    fs::create_symlink(fs::canonical(line.PortName()), longestLink);
#endif
    const Case cases[] = {
#ifdef _WIN32
        {"a Port of 200 characters is cut to its first 11", "[SCAN]\r\nPort=" + longPort + "\r\n",
         port.Name().size() == 11 ? opened : "can't open " + longPort.substr(0, 11) + " \nInitRead 0\nScale 1\nEncoded 1\n"},
#else
        {"a Port of 200 characters is taken whole", "[SCAN]\r\nPort=" + longPort + "\r\n",
         "can't open " + longPort + " \nInitRead 0\nScale 1\nEncoded 1\n"},
        {"a Port of 259 characters opens its device", "[SCAN]\r\nPort=" + longestLink + "\r\n", opened},
        {"a Port of 260 characters is refused, not cut", "[SCAN]\r\nPort=" + longestLink + "x\r\n",
         "can't open  \nInitRead 0\nScale 1\nEncoded 1\n"},
#endif
        {"a usual Baudrate", "[SCAN]\r\nPort=" + port.Name() + "\r\nBaudrate=19200\r\n", opened},
#ifdef _WIN32
        // A pseudo-terminal takes any speed it is given.
        {"Baudrate 0", "[SCAN]\r\nPort=" + port.Name() + "\r\nBaudrate=0\r\n", opened},
        {"a negative Baudrate", "[SCAN]\r\nPort=" + port.Name() + "\r\nBaudrate=-9600\r\n", opened},
        {"an absurd Baudrate", "[SCAN]\r\nPort=" + port.Name() + "\r\nBaudrate=99999999999\r\n", opened},
#else
        // termios has a fixed set of speeds: any other is refused with the port.
        {"Baudrate 0", "[SCAN]\r\nPort=" + port.Name() + "\r\nBaudrate=0\r\n", refused},
        {"a negative Baudrate", "[SCAN]\r\nPort=" + port.Name() + "\r\nBaudrate=-9600\r\n", refused},
        {"an absurd Baudrate", "[SCAN]\r\nPort=" + port.Name() + "\r\nBaudrate=99999999999\r\n", refused},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testfiles::TempDir hostDir, scans;
        EXPECT_EQ(RunHost(hostDir, scans, Text(c.settings)), c.printed);
    }
}

#ifndef _WIN32

// A host that runs with more rights than its caller (set-user-ID root, run
// by nobody) must not take its settings from the caller's environment:
// nobody's XDG_CONFIG_HOME or HOME would choose the port it opens. Without
// the set-user-ID bit the same host, run the same way, does take them; that
// shows the settings were there to be found.
TEST(SettingsFault, RaisedPrivilegesIgnoreTheCallersSettingsFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a set-user-ID root program";
    passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
    testfiles::TempDir hostDir, scans, callersFolder;
    struct statvfs mountFlags;
    if (statvfs(hostDir.Folder().c_str(), &mountFlags) != 0 || (mountFlags.f_flag & ST_NOSUID) != 0)
        GTEST_SKIP() << "the temporary folder is mounted nosuid";
    // The host and the library beside it, where nobody may reach them.
    std::string host = hostDir.Path("settings_fault_host");
    std::string library = hostDir.Path(fs::path(FAULT_LIBRARY_PATH).filename().string());
    fs::copy_file(SETTINGS_FAULT_HOST_PATH, host);
    fs::copy_file(FAULT_LIBRARY_PATH, library);
    chmod(scans.Folder().c_str(), 0777);
    // The caller's settings, in both places the library would look.
    const std::string xdgPort = "/tmp/pv-callers-xdg", homePort = "/tmp/pv-callers-home";
    fs::create_directories(callersFolder.Path("xdg/palvix"));
    fs::create_directories(callersFolder.Path("home/.config/palvix"));
    testfiles::WriteFile(callersFolder.Path("xdg/palvix/Tessival.ini"), "[SCAN]\r\nPort=" + xdgPort + "\r\n");
    testfiles::WriteFile(callersFolder.Path("home/.config/palvix/Tessival.ini"),
                         "[SCAN]\r\nPort=" + homePort + "\r\n");

    const struct {
        const char* name;
        std::string environment;
        std::string callersPort;
    } cases[] = {
        {"XDG_CONFIG_HOME", "XDG_CONFIG_HOME=" + callersFolder.Path("xdg"), xdgPort},
        {"HOME", "HOME=" + callersFolder.Path("home"), homePort},
    };
    for (const auto& c : cases) {
        for (bool setUserId : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (setUserId ? ", set-user-ID root" : ", plain"));
            ASSERT_EQ(chmod(host.c_str(), setUserId ? 04755 : 0755), 0);
            std::string command = "env -i " + c.environment +
                                  " setpriv --reuid=nobody --regid=nogroup --clear-groups " + host + " " +
                                  library + " " + scans.Folder() + " 2>&1";
            std::FILE* pipe = popen(command.c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            std::string printed;
            char chunk[256];
            while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) printed += chunk;
            pclose(pipe);
            ASSERT_NE(printed.find("InitRead "), std::string::npos) << printed;
            bool tookCallers = printed.find("can't open " + c.callersPort + " ") != std::string::npos;
            EXPECT_EQ(tookCallers, !setUserId) << printed;
        }
    }
}

#endif

}  // namespace
