#include "scanner_line.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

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

namespace {

using namespace std::chrono_literals;

template <typename Condition>
bool WaitFor(Condition condition) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

}  // namespace

#ifdef _WIN32

namespace {

std::string EnvironmentText(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

CuttableLine::CuttableLine() {
    portName_ = EnvironmentText("PALVIX_TEST_PORT");
    std::string folder = EnvironmentText("PALVIX_TEST_LINE_DIR");
    if (portName_.empty() || folder.empty()) return;
    controlFolder_ = testfiles::NativePath(folder) + "\\";
    ready_ = OpenScannerEnd();
}

// The launcher's line serves every test of the program: it is left up.
CuttableLine::~CuttableLine() {
    if (cut_) Restore();
    CloseScannerEnd();
}

bool CuttableLine::OpenScannerEnd() {
    HANDLE scanner = CreateFileA((controlFolder_ + "scanner").c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (scanner == INVALID_HANDLE_VALUE) return false;
    scanner_ = scanner;
    return true;
}

void CuttableLine::CloseScannerEnd() {
    if (scanner_ != nullptr) CloseHandle(scanner_);
    scanner_ = nullptr;
}

bool CuttableLine::Send(const std::string& bytes) {
    DWORD written = 0;
    return scanner_ != nullptr &&
           WriteFile(scanner_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

namespace {

// Leaves a request for the test launcher and waits until it has been done.
bool Request(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return WaitFor([&] { return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

}  // namespace

void CuttableLine::Cut() {
    CloseScannerEnd();
    cut_ = true;
    Request(controlFolder_ + "cut");
}

bool CuttableLine::Restore() {
    CloseScannerEnd();
    cut_ = false;
    return Request(controlFolder_ + "restore") && OpenScannerEnd();
}

#else  // Linux

CuttableLine::CuttableLine() {
    // Short enough for the reader's port-name field with "/p" behind it.
    char pattern[] = "/tmp/pvXXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir_ = pattern;
    portName_ = dir_ + "/p";
    ready_ = StartPair() && OpenScannerEnd();
}

CuttableLine::~CuttableLine() {
    Cut();
    std::error_code error;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, error);
}

bool CuttableLine::StartPair() {
    std::string port = "pty,raw,echo=0,link=" + portName_;
    std::string scanner = "pty,raw,echo=0,link=" + dir_ + "/s";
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
    return WaitFor([&] { return testfiles::Exists(portName_) && testfiles::Exists(dir_ + "/s"); });
}

bool CuttableLine::OpenScannerEnd() {
    scanner_ = open((dir_ + "/s").c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    return scanner_ >= 0;
}

void CuttableLine::CloseScannerEnd() {
    if (scanner_ >= 0) close(scanner_);
    scanner_ = -1;
}

bool CuttableLine::Send(const std::string& bytes) {
    std::size_t done = 0;
    while (scanner_ >= 0 && done < bytes.size()) {
        ssize_t written = write(scanner_, bytes.data() + done, bytes.size() - done);
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return done == bytes.size();
}

void CuttableLine::Cut() {
    CloseScannerEnd();
    if (socat_ > 0) {
        // Killed outright, as a pulled cable gives no notice.
        kill(socat_, SIGKILL);
        waitpid(socat_, nullptr, 0);
    }
    socat_ = -1;
    std::error_code error;
    std::filesystem::remove(portName_, error);
    std::filesystem::remove(dir_ + "/s", error);
}

bool CuttableLine::Restore() {
    Cut();
    return StartPair() && OpenScannerEnd();
}

#endif
