#include "listen_command.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <pthread.h>
#endif

#include "command_arguments.h"
#include "file_access.h"
#include "reader/scan_reader.h"
#include "serial_line.h"

namespace {

struct ListenOptions {
    std::string port;
    int32_t baudRate = 9600;
    std::string folder;  // as given; empty: here
};

bool ParseListenOptions(const std::vector<std::string>& arguments, ListenOptions* options,
                        std::string* error) {
    ArgumentCursor cursor(arguments);
    while (!cursor.Done()) {
        std::string name = cursor.TakeName(), value;
        if (name != "--port" && name != "--baud" && name != "--out") {
            *error = "unknown option '" + name + "'";
            return false;
        }
        if (!cursor.TakeValue(name, &value, error)) return false;
        if (name == "--port") options->port = value;
        if (name == "--out") options->folder = value;
        if (name == "--baud" && !ParseBaud(value, &options->baudRate, error)) return false;
    }
    return CheckPortName(options->port, "listen", error);
}

std::string partFolder;
unsigned long scansSeen = 0;

long FileSize(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? static_cast<long>(status.st_size) : 0;
}

// Once the part files of a scan are written.
void PrintScan() {
    long text = FileSize(partFolder + kTextPartFile);
    long image = FileSize(partFolder + kImagePartFile);
    long other = FileSize(partFolder + kOtherPartFile);
    std::printf("scan %lu: %ld bytes (text %ld, image %ld, other %ld)\n", ++scansSeen,
                text + image + other, text, image, other);
    std::fflush(stdout);
}

// Starts the reader on the options' port and folder, telling window (the
// Linux handler) of each scan, and says so on standard error. False, with the
// message said, when it cannot start.
bool StartListening(ScanReader& reader, const ListenOptions& options, PalvixWindow window) {
    std::snprintf(reader.portName, sizeof reader.portName, "%s", options.port.c_str());
    reader.baudRate = options.baudRate;
    partFolder = FolderPrefix(options.folder.empty() ? "." : options.folder);
    if (reader.InitRead(window, partFolder.c_str()) != 1) {
        Fail("cannot listen on " + options.port + " (at " + std::to_string(options.baudRate) +
                 " bits per second, into " + partFolder + ")",
             1);
        return false;
    }
    std::fprintf(stderr, "palvix: listening on %s at %d bits per second; scans go to %s\n",
                 options.port.c_str(), options.baudRate, partFolder.c_str());
    return true;
}

}  // namespace

#ifdef _WIN32

namespace {

HWND listenWindow = nullptr;

LRESULT CALLBACK ListenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && wParam == 255) {
        PrintScan();
        return 0;
    }
    if (message == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Ctrl-C, Ctrl-Break and the console closing end the message loop.
BOOL WINAPI StopOnConsoleEvent(DWORD) {
    PostMessageA(listenWindow, WM_CLOSE, 0, 0);
    return TRUE;
}

// A message-only window: it receives the reader's key-255 notification and
// is never shown.
HWND MakeListenWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ListenWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "PalvixListen";
    if (!RegisterClassA(&windowClass)) return nullptr;
    return CreateWindowExA(0, windowClass.lpszClassName, "palvix listen", 0, 0, 0, 0, 0,
                           HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
}

}  // namespace

int RunListen(const std::vector<std::string>& arguments) {
    ListenOptions options;
    std::string error;
    if (!ParseListenOptions(arguments, &options, &error)) return CommandUsageError(error);
    if (!CheckWritableFolder(options.folder, &error)) return Fail(error, 1);
    // Tried here first: the reader would tell a failure in a message box.
    platform::PortHandle probe = OpenScannerLine(options.port, options.baudRate, &error);
    if (probe == nullptr) return Fail(error, 1);
    CloseScannerLine(probe);

    listenWindow = MakeListenWindow();
    if (listenWindow == nullptr) return Fail("cannot make the window that hears of scans", 1);
    SetConsoleCtrlHandler(StopOnConsoleEvent, TRUE);
    static ScanReader reader;
    if (!StartListening(reader, options, listenWindow)) return 1;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    reader.CloseRead();
    return 0;
}

#else

namespace {

void NotifyScan(uint32_t, uintptr_t, intptr_t) { PrintScan(); }

// The two signals that end the tool, blocked so that every thread leaves
// them to sigwait.
sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

}  // namespace

int RunListen(const std::vector<std::string>& arguments) {
    ListenOptions options;
    std::string error;
    if (!ParseListenOptions(arguments, &options, &error)) return CommandUsageError(error);
    // A folder that is missing or closed to us would lose every scan.
    if (!CheckWritableFolder(options.folder, &error)) return Fail(error, 1);

    // Before the reader thread starts, which takes this mask with it.
    sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    static ScanReader reader;
    if (!StartListening(reader, options, NotifyScan)) return 1;
    int received = 0;
    sigwait(&signals, &received);
    reader.CloseRead();
    return 0;
}

#endif
