#include "listen_command.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <pthread.h>
#include <unistd.h>
#endif

#include "command_arguments.h"
#include "file_access.h"
#include "palvix.h"
#include "serial_line.h"

namespace {

constexpr long kMaxSilenceMs = 60000;

// The suffixes --terminator names; any other byte is given as 0xNN.
const struct {
    const char* name;
    uint8_t bytes[2];
    uint32_t length;
} kTerminators[] = {
    {"CR", {0x0D, 0}, 1},
    {"LF", {0x0A, 0}, 1},
    {"CRLF", {0x0D, 0x0A}, 2},
    {"ETX", {0x03, 0}, 1},
};

constexpr const char* kPartFileNames[3] = {"temp.txt", "temp.img", "temp.oth"};

struct ListenOptions {
    std::string port;
    std::string folder;  // as given; empty: here
    PalvixReaderOptions reader{};
    bool silenceGiven = false;
    bool terminatorGiven = false;
};

bool ParseTerminator(const std::string& value, PalvixReaderOptions* reader, std::string* error) {
    std::string upper;
    for (char c : value) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    for (const auto& terminator : kTerminators) {
        if (upper != terminator.name) continue;
        reader->suffix[0] = terminator.bytes[0];
        reader->suffix[1] = terminator.bytes[1];
        reader->suffix_length = terminator.length;
        return true;
    }
    char* end = nullptr;
    unsigned long byte = upper.size() == 4 && upper.compare(0, 2, "0X") == 0
                             ? std::strtoul(upper.c_str() + 2, &end, 16)
                             : 256;
    if (byte > 255 || end == nullptr || *end != '\0') {
        *error = "option '--terminator' takes CR, LF, CRLF, ETX or a byte as 0xNN, not '" + value + "'";
        return false;
    }
    reader->suffix[0] = static_cast<uint8_t>(byte);
    reader->suffix_length = 1;
    return true;
}

bool ParseListenOptions(const std::vector<std::string>& arguments, ListenOptions* options,
                        std::string* error) {
    palvix_reader_options_init(&options->reader);
    // Every part goes to its file, as InitRead writes them.
    ArgumentCursor cursor(arguments);
    while (!cursor.Done()) {
        std::string name = cursor.TakeName(), value;
        if (name == "--reconnect") {
            options->reader.reconnect = 1;
            continue;
        }
        if (name != "--port" && name != "--baud" && name != "--out" && name != "--terminator" &&
            name != "--silence") {
            *error = "unknown option '" + name + "'";
            return false;
        }
        if (!cursor.TakeValue(name, &value, error)) return false;
        if (name == "--port") options->port = value;
        if (name == "--out") options->folder = value;
        if (name == "--baud" && !ParseBaud(value, &options->reader.baud_rate, error)) return false;
        if (name == "--terminator") {
            if (!ParseTerminator(value, &options->reader, error)) return false;
            options->reader.framing = PALVIX_FRAME_BY_SUFFIX;
            options->terminatorGiven = true;
        }
        if (name == "--silence") {
            long silence = 0;
            if (!ParseNumber(name, value, 1, kMaxSilenceMs, "milliseconds", &silence, error)) return false;
            options->reader.silence_ms = static_cast<uint32_t>(silence);
            options->silenceGiven = true;
        }
    }
    if (options->silenceGiven && options->terminatorGiven) {
        *error = "--silence and --terminator exclude each other: a scan ends after a silence, or at its terminator";
        return false;
    }
    return CheckPortName(options->port, "listen", error);
}

// What the callback shares with the command, which waits for the end.
struct Listening {
    std::string folder;  // with its separator
    std::string port;
    bool reconnects = false;
    std::atomic<bool> partFileFailed{false};
    std::atomic<bool> lineLost{false};  // for good: without --reconnect no scan can come
};

void StopListening();

void PrintScan(const PalvixReaderEvent& event, Listening& listening) {
    std::size_t text = event.parts[0].length, image = event.parts[1].length, other = event.parts[2].length;
    std::printf("scan %llu: %llu bytes (text %llu, image %llu, other %llu)\n",
                static_cast<unsigned long long>(event.scan_number),
                static_cast<unsigned long long>(text + image + other), static_cast<unsigned long long>(text),
                static_cast<unsigned long long>(image), static_cast<unsigned long long>(other));
    std::fflush(stdout);
    for (int part = 0; part < 3; ++part) {
        if (event.parts[part].file != PALVIX_PART_FILE_FAILED) continue;
        listening.partFileFailed = true;
        std::fprintf(stderr, "palvix: cannot write %s%s for scan %llu: %s\n", listening.folder.c_str(),
                     kPartFileNames[part], static_cast<unsigned long long>(event.scan_number),
                     DescribeSystemError(event.parts[part].file_error).c_str());
    }
}

void PALVIX_CALL OnEvent(const PalvixReaderEvent* event, void* user) {
    auto& listening = *static_cast<Listening*>(user);
    switch (event->kind) {
        case PALVIX_EVENT_SCAN: PrintScan(*event, listening); break;
        case PALVIX_EVENT_LOST:
            std::fprintf(stderr, "palvix: lost %s%s%s\n", listening.port.c_str(),
                         event->system_error != 0 ? ": " : " (it hung up)",
                         event->system_error != 0 ? DescribeSystemError(event->system_error).c_str() : "");
            if (!listening.reconnects) {
                listening.lineLost = true;
                StopListening();
            }
            break;
        case PALVIX_EVENT_BACK: std::fprintf(stderr, "palvix: %s is back\n", listening.port.c_str()); break;
        default: break;
    }
}

#ifdef _WIN32

HANDLE stopEvent = nullptr;

// Ctrl-C, Ctrl-Break and the console closing end the listening.
BOOL WINAPI StopOnConsoleEvent(DWORD) {
    SetEvent(stopEvent);
    return TRUE;
}

void PrepareForStop() {
    stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(StopOnConsoleEvent, TRUE);
}

void WaitForStop() { WaitForSingleObject(stopEvent, INFINITE); }

void StopListening() { SetEvent(stopEvent); }

#else

// The two signals that end the tool, blocked before the reader's thread
// starts (it takes the mask with it), so that only sigwait sees them.
sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

void PrepareForStop() {
    sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void WaitForStop() {
    sigset_t signals = StopSignals();
    int received = 0;
    sigwait(&signals, &received);
}

// From the reader's thread: the signal stays pending until sigwait takes it.
void StopListening() { kill(getpid(), SIGTERM); }

#endif

}  // namespace

int RunListen(const std::vector<std::string>& arguments) {
    ListenOptions options;
    std::string error;
    if (!ParseListenOptions(arguments, &options, &error)) return CommandUsageError(error);
    // A folder that is missing or closed to us would lose every scan.
    if (!CheckWritableFolder(options.folder, &error)) return Fail(error, 1);

    static Listening listening;
    listening.folder = FolderPrefix(options.folder.empty() ? "." : options.folder);
    listening.port = options.port;
    listening.reconnects = options.reader.reconnect != 0;
    options.reader.part_folder = listening.folder.c_str();
    PrepareForStop();
    PalvixReader* reader = OpenLine(options.port, options.reader, OnEvent, &listening, &error);
    if (reader == nullptr) return Fail(error, 1);
    std::fprintf(stderr, "palvix: listening on %s at %d bits per second; scans go to %s\n",
                 options.port.c_str(), options.reader.baud_rate, listening.folder.c_str());
    WaitForStop();
    // The frame in hand is still delivered, and printed, before this returns.
    palvix_reader_close(reader);
    return listening.partFileFailed || listening.lineLost ? 1 : 0;
}
