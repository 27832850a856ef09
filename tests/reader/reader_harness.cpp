#include "reader/reader_harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "test_files.h"

#ifdef _WIN32
#include <windows.h>

#include "exports/library.h"
#else
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "reader/scan_reader.h"
#include "scan_reader_test_api.h"
#endif

namespace readertest {

#if defined(__SANITIZE_THREAD__)
namespace {
// ThreadSanitizer starts a thread of its own along with the first thread
// that the program makes; making one at start-up keeps it out of the
// tests' thread counts.
const bool kSanitizerThreadStarted = [] {
    std::thread([] {}).join();
    return true;
}();
}  // namespace
#endif

std::string EnvironmentText(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool WaitUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + kHangBound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

void ReaderOnLine::SetUp() {
    ASSERT_TRUE(line.Ready()) << "no serial line: run through the reader test launcher";
    ASSERT_TRUE(reader.Loaded());
}

void ReaderOnLine::TearDown() {
    host.Unblock();
    Stop();
}

int32_t ReaderOnLine::Start(const std::string& folder, bool withWindow) {
    int32_t result = 0;
    host.Run([&] { result = reader.InitRead(withWindow ? host.Window() : nullptr, folder.c_str()); });
    return result;
}

int32_t ReaderOnLine::Stop() {
    int32_t result = 0;
    host.Run([&] { result = reader.CloseRead(); });
    return result;
}

Host::~Host() {
#ifdef _WIN32
    if (window_ != nullptr) PostMessageA(static_cast<HWND>(window_), WM_CLOSE, 0, 0);
    if (thread_.joinable()) thread_.join();
#endif
}

void Host::SetCaptureFolder(const std::string& folder) {
    std::lock_guard<SlimMutex> lock(mutex_);
    folder_ = folder;
}

bool Host::WaitForCaptures(std::size_t count) {
    std::unique_lock<SlimMutex> lock(mutex_);
    return changed_.wait_for(lock, kHangBound, [&] { return captures_.size() >= count; });
}

std::vector<Capture> Host::Captures() {
    std::lock_guard<SlimMutex> lock(mutex_);
    return captures_;
}

void Host::BlockNotifications() {
    std::lock_guard<SlimMutex> lock(mutex_);
    blocked_ = true;
}

void Host::Unblock() {
    {
        std::lock_guard<SlimMutex> lock(mutex_);
        blocked_ = false;
    }
    changed_.notify_all();
}

void Host::OnNextNotification(const std::function<void()>& job) {
    std::lock_guard<SlimMutex> lock(mutex_);
    handlerJob_ = job;
}

void Host::OnEveryNotification(const std::function<void()>& job) {
    std::unique_lock<SlimMutex> lock(mutex_);
    everyJob_ = job;
    changed_.wait_for(lock, kHangBound, [&] { return everyJobsRunning_ == 0; });
}

void Host::Record() {
    std::unique_lock<SlimMutex> lock(mutex_);
    changed_.wait(lock, [&] { return !blocked_; });
    Capture capture{testfiles::ReadFile(folder_ + "temp.txt"), testfiles::ReadFile(folder_ + "temp.img"),
                    testfiles::ReadFile(folder_ + "temp.oth")};
    std::function<void()> job;
    job.swap(handlerJob_);
    std::function<void()> everyJob = everyJob_;
    if (everyJob) ++everyJobsRunning_;
    // Outside the lock: the job may call back into the reader. The capture
    // is counted only after it, so that a test that waits for the capture
    // also sees what the job did.
    lock.unlock();
    if (job) job();
    if (everyJob) everyJob();
    lock.lock();
    if (everyJob) --everyJobsRunning_;
    captures_.push_back(std::move(capture));
    changed_.notify_all();
}

std::string RandomBytes(std::size_t length, uint32_t seed) {
    std::mt19937 generator(seed);
    std::string bytes(length, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

#ifdef _WIN32

namespace {

constexpr UINT kRunJob = WM_APP + 1;

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* host = reinterpret_cast<Host*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == 255 && lParam == 0 && host != nullptr) host->Record();
        return 0;
    case kRunJob:
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

std::string MissingPortName() { return EnvironmentText("PALVIX_TEST_MISSING_PORT"); }

Host::Host(const std::string& captureFolder) : folder_(captureFolder) {
    std::mutex started;
    std::condition_variable ready;
    bool made = false;
    thread_ = std::thread([&] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = HostWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "PalvixTestHost";
        RegisterClassA(&windowClass);
        HWND window = CreateWindowExA(0, "PalvixTestHost", "Palvix test host", WS_OVERLAPPEDWINDOW,
                                      0, 0, 200, 100, nullptr, nullptr, windowClass.hInstance,
                                      nullptr);
        if (window != nullptr) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        {
            std::lock_guard<std::mutex> lock(started);
            window_ = window;
            made = true;
        }
        ready.notify_all();
        if (window == nullptr) return;
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    });
    std::unique_lock<std::mutex> lock(started);
    ready.wait(lock, [&] { return made; });
}

PalvixWindow Host::Window() const { return static_cast<HWND>(window_); }

void Host::Run(const std::function<void()>& job) {
    SendMessageA(static_cast<HWND>(window_), kRunJob, 0, reinterpret_cast<LPARAM>(&job));
}

struct ReaderUnderTest::State {
    std::unique_ptr<LoadedLibrary> library;
};

ReaderUnderTest::ReaderUnderTest(const std::string& port, int32_t baudRate) : state_(new State) {
    // Only in a copy of this program made for the test: the build folder
    // must keep no settings file.
    if (EnvironmentText("PALVIX_TEST_PORT").empty()) return;
    testfiles::WriteFile(testfiles::HostFolder() + "Tessival.ini",
                         "[SCAN]\r\nPort=" + port + "\r\nBaudrate=" + std::to_string(baudRate) +
                             "\r\n");
    state_->library = std::make_unique<LoadedLibrary>();
}

ReaderUnderTest::~ReaderUnderTest() = default;

bool ReaderUnderTest::Loaded() const { return state_->library && state_->library->Loaded(); }

int32_t ReaderUnderTest::InitRead(PalvixWindow window, const char* folder) {
    return state_->library->InitRead(window, folder);
}

int32_t ReaderUnderTest::CloseRead() {
    return state_->library->Loaded() ? state_->library->CloseRead() : 1;
}

void ReaderUnderTest::Unload() { state_->library->Unload(); }

void ReaderUnderTest::LoadAgain() { state_->library = std::make_unique<LoadedLibrary>(); }

std::string StandardErrorOf(const std::function<void()>& job) {
    job();
    return "";
}

ParkedByte::ParkedByte() {
    HANDLE reading = nullptr, writing = nullptr;
    if (!CreatePipe(&reading, &writing, nullptr, 0)) return;
    reading_ = reading;
    writing_ = writing;
    DWORD written = 0;
    WriteFile(writing, "P", 1, &written, nullptr);
}

ParkedByte::~ParkedByte() {
    if (reading_ != nullptr) CloseHandle(reading_);
    if (writing_ != nullptr) CloseHandle(writing_);
}

bool ParkedByte::StillThere() const {
    DWORD waiting = 0;
    return reading_ != nullptr && PeekNamedPipe(reading_, nullptr, 0, nullptr, &waiting, nullptr) &&
           waiting == 1;
}

#else  // Linux

namespace {

Host* currentHost = nullptr;

void HostHandler(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == 0x0100 && wParam == 255 && lParam == 0 && currentHost != nullptr)
        currentHost->Record();
}

}  // namespace

std::string MissingPortName() { return "/dev/nosuchtty"; }

Host::Host(const std::string& captureFolder) : folder_(captureFolder) { currentHost = this; }

PalvixWindow Host::Window() const { return HostHandler; }

void Host::Run(const std::function<void()>& job) { job(); }

// The library's reader lives in static storage, which outlasts its
// destruction: a thread let go by CloseRead may still look at it as it
// ends. The test's readers get storage that stays too.
struct ReaderUnderTest::State {
    std::string port;
    int32_t baudRate;
    ScanReader* reader = nullptr;
};

namespace {
void* LastingReaderStorage() {
    static SlimMutex mutex;
    static std::vector<std::unique_ptr<std::aligned_storage_t<sizeof(ScanReader), alignof(ScanReader)>>> kept;
    std::lock_guard<SlimMutex> lock(mutex);
    kept.push_back(std::make_unique<std::aligned_storage_t<sizeof(ScanReader), alignof(ScanReader)>>());
    return kept.back().get();
}
}  // namespace

ReaderUnderTest::ReaderUnderTest(const std::string& port, int32_t baudRate) : state_(new State{port, baudRate}) {
    LoadAgain();
}

void ReaderUnderTest::LoadAgain() {
    state_->reader = new (LastingReaderStorage()) ScanReader(TestReaderSettings(state_->port, state_->baudRate));
}

ReaderUnderTest::~ReaderUnderTest() { Unload(); }

bool ReaderUnderTest::Loaded() const { return state_->reader != nullptr; }

int32_t ReaderUnderTest::InitRead(PalvixWindow window, const char* folder) {
    return state_->reader->InitRead(window, folder);
}

int32_t ReaderUnderTest::CloseRead() {
    return state_->reader != nullptr ? state_->reader->CloseRead() : 1;
}

void ReaderUnderTest::Unload() {
    if (state_->reader != nullptr) state_->reader->~ScanReader();
    state_->reader = nullptr;
}

ParkedByte::ParkedByte() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    reading_ = reinterpret_cast<void*>(intptr_t{ends[0]} + 1);
    writing_ = reinterpret_cast<void*>(intptr_t{ends[1]} + 1);
    ssize_t ignored = write(ends[1], "P", 1);
    (void)ignored;
}

ParkedByte::~ParkedByte() {
    for (void* end : {reading_, writing_})
        if (end != nullptr) close(static_cast<int>(reinterpret_cast<intptr_t>(end)) - 1);
}

bool ParkedByte::StillThere() const {
    int waiting = 0;
    return reading_ != nullptr &&
           ioctl(static_cast<int>(reinterpret_cast<intptr_t>(reading_)) - 1, FIONREAD, &waiting) == 0 &&
           waiting == 1;
}

std::string StandardErrorOf(const std::function<void()>& job) {
    testfiles::TempDir dir;
    std::string path = dir.Path("stderr");
    int saved = dup(STDERR_FILENO);
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDERR_FILENO);
    close(file);
    job();
    dup2(saved, STDERR_FILENO);
    close(saved);
    return testfiles::ReadFile(path);
}

#endif

}  // namespace readertest
