#include "reader/scanner_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "reader/reader_harness.h"
#include "test_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace readertest {

bool ScannerLine::Send(const std::string& bytes) {
    if (Write(bytes)) return true;
    ADD_FAILURE() << "the scanner could not write " << bytes.size() << " bytes to the line";
    return false;
}

void ScannerLine::SendFrame(const std::string& bytes) {
    Send(bytes);
    std::this_thread::sleep_for(300ms);
}

#ifdef _WIN32

namespace {

// Leaves a request for the test launcher and waits until it has been done.
bool Request(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return WaitUntil([&] { return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

}  // namespace

ScannerLine::ScannerLine() {
    portName_ = EnvironmentText("PALVIX_TEST_PORT");
    std::string folder = EnvironmentText("PALVIX_TEST_LINE_DIR");
    if (portName_.empty() || folder.empty()) return;
    controlFolder_ = testfiles::NativePath(folder) + "\\";
    ready_ = OpenScannerEnd();
}

// The launcher's line serves every test of the program: it is left up.
ScannerLine::~ScannerLine() {
    if (cut_) Restore();
    CloseScannerEnd();
}

bool ScannerLine::OpenScannerEnd() {
    HANDLE scanner = CreateFileA((controlFolder_ + "scanner").c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (scanner == INVALID_HANDLE_VALUE) return false;
    scanner_ = scanner;
    return true;
}

void ScannerLine::CloseScannerEnd() {
    if (scanner_ != nullptr) CloseHandle(scanner_);
    scanner_ = nullptr;
}

bool ScannerLine::Write(const std::string& bytes) {
    DWORD written = 0;
    return scanner_ != nullptr &&
           WriteFile(scanner_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

void ScannerLine::Cut() {
    CloseScannerEnd();
    cut_ = true;
    Request(controlFolder_ + "cut");
}

bool ScannerLine::Restore() {
    CloseScannerEnd();
    cut_ = false;
    return Request(controlFolder_ + "restore") && OpenScannerEnd();
}

#else  // Linux

ScannerLine::ScannerLine() {
    char pattern[] = "/tmp/palvix-serial-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir_ = pattern;
    portName_ = dir_ + "/port";
    ready_ = StartPair() && OpenScannerEnd();
}

ScannerLine::~ScannerLine() {
    Cut();
    std::error_code error;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, error);
}

bool ScannerLine::StartPair() {
    std::string port = "pty,raw,echo=0,link=" + portName_;
    std::string scanner = "pty,raw,echo=0,link=" + dir_ + "/scanner";
    const char* argv[] = {"socat", port.c_str(), scanner.c_str(), nullptr};
    // Not on our output: a pair left behind by a crashed test must not keep
    // the test runner waiting for the end of it.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int spawned = posix_spawnp(&pid, "socat", &quiet, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return false;
    socat_ = pid;
    return WaitUntil([&] { return testfiles::Exists(portName_) && testfiles::Exists(dir_ + "/scanner"); });
}

bool ScannerLine::OpenScannerEnd() {
    scanner_ = open((dir_ + "/scanner").c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    return scanner_ >= 0;
}

void ScannerLine::CloseScannerEnd() {
    if (scanner_ >= 0) close(scanner_);
    scanner_ = -1;
}

bool ScannerLine::Write(const std::string& bytes) {
    std::size_t done = 0;
    while (scanner_ >= 0 && done < bytes.size()) {
        ssize_t written = write(scanner_, bytes.data() + done, bytes.size() - done);
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return done == bytes.size();
}

void ScannerLine::Cut() {
    CloseScannerEnd();
    if (socat_ > 0) {
        // Killed outright, as a pulled cable gives no notice.
        kill(socat_, SIGKILL);
        waitpid(socat_, nullptr, 0);
    }
    socat_ = -1;
    std::error_code error;
    std::filesystem::remove(portName_, error);
    std::filesystem::remove(dir_ + "/scanner", error);
}

bool ScannerLine::Restore() {
    Cut();
    return StartPair() && OpenScannerEnd();
}

#endif

}  // namespace readertest
