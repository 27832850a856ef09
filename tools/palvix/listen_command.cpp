#include "listen_command.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef _WIN32
#include <csignal>
#include <pthread.h>
#include <sys/stat.h>
#endif

#include "reader/scan_reader.h"

namespace {

int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "palvix: %s\n", message.c_str());
    return status;
}

}  // namespace

#ifdef _WIN32

// On Windows the reader tells a window; a console tool has none to give.
int RunListen(const std::vector<std::string>&) {
    return Fail("listen is not available in this build", 2);
}

#else

namespace {

struct ListenOptions {
    std::string port;
    int32_t baudRate = 9600;
    std::string folder = "./";
};

bool ParseListenOptions(const std::vector<std::string>& arguments, ListenOptions* options,
                        std::string* error) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name != "--port" && name != "--baud" && name != "--out") {
            *error = "unknown option '" + name + "'";
            return false;
        }
        if (i + 1 == arguments.size()) {
            *error = "option '" + name + "' needs a value";
            return false;
        }
        const std::string& value = arguments[++i];
        if (name == "--port") {
            options->port = value;
        } else if (name == "--out") {
            options->folder = value.empty() || value.back() == '/' ? value : value + "/";
        } else {
            char* end = nullptr;
            long rate = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || rate <= 0 || rate > 0x7FFFFFFF) {
                *error = "option '--baud' needs a line speed in bits per second, not '" + value + "'";
                return false;
            }
            options->baudRate = static_cast<int32_t>(rate);
        }
    }
    if (options->port.empty()) {
        *error = "listen needs --port DEVICE";
        return false;
    }
    if (options->port.size() >= sizeof ScanReader::portName) {
        *error = "the port name is too long: " + std::to_string(options->port.size()) +
                 " characters, the most is " + std::to_string(sizeof ScanReader::portName - 1);
        return false;
    }
    return true;
}

std::string partFolder;
unsigned long scansSeen = 0;

long FileSize(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? static_cast<long>(status.st_size) : 0;
}

// Runs on the reader thread, once the part files of a scan are written.
void PrintScan(uint32_t, uintptr_t, intptr_t) {
    long text = FileSize(partFolder + kTextPartFile);
    long image = FileSize(partFolder + kImagePartFile);
    long other = FileSize(partFolder + kOtherPartFile);
    std::printf("scan %lu: %ld bytes (text %ld, image %ld, other %ld)\n", ++scansSeen,
                text + image + other, text, image, other);
    std::fflush(stdout);
}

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
    if (!ParseListenOptions(arguments, &options, &error)) return Fail(error, 2);

    // Before the reader thread starts, which takes this mask with it.
    sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    static ScanReader reader;
    std::snprintf(reader.portName, sizeof reader.portName, "%s", options.port.c_str());
    reader.baudRate = options.baudRate;
    partFolder = options.folder;
    if (reader.InitRead(PrintScan, options.folder.c_str()) != 1)
        return Fail("cannot listen on " + options.port + " (at " +
                        std::to_string(options.baudRate) + " bits per second, into " +
                        options.folder + ")",
                    1);
    std::fprintf(stderr, "palvix: listening on %s at %d bits per second; scans go to %s\n",
                 options.port.c_str(), options.baudRate, options.folder.c_str());
    int received = 0;
    sigwait(&signals, &received);
    reader.CloseRead();
    return 0;
}

#endif
