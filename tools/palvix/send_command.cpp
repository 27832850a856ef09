#include "send_command.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "command_arguments.h"
#include "file_access.h"
#include "pack_parts.h"
#include "serial_line.h"

namespace {

constexpr char kCarriageReturn = '\r';
constexpr long kMaxRepeat = 1000000;
constexpr long kMaxPauseMs = 3600000;

struct SendOptions {
    std::string port;
    int32_t baudRate = 9600;
    bool carriageReturn = false;
    long repeat = 1;
    long pauseMs = 500;  // more than the reader's 200 ms, so that each scan is a frame
    std::string what;    // text, file or pack
    std::string operand;  // the text or the file's path
    std::string textPart, imagePart, otherPart;
    bool allowPartial = false;  // pack: send the payload without a part that does not fit
};

bool TakeOption(ArgumentCursor& cursor, const std::string& name, SendOptions* options,
                std::string* error) {
    std::string value;
    if (name == "--cr") {
        options->carriageReturn = true;
        return true;
    }
    if (name == "--allow-partial" && options->what == "pack") {
        options->allowPartial = true;
        return true;
    }
    bool partOption = name == "--text" || name == "--image" || name == "--other";
    bool known = name == "--port" || name == "--baud" || name == "--repeat" || name == "--pause" ||
                 (partOption && options->what == "pack");
    if (!known) {
        *error = "unknown option '" + name + "'";
        return false;
    }
    if (!cursor.TakeValue(name, &value, error)) return false;
    if (name == "--port") options->port = value;
    if (name == "--baud") return ParseBaud(value, &options->baudRate, error);
    if (name == "--repeat") return ParseNumber(name, value, 1, kMaxRepeat, "times", &options->repeat, error);
    if (name == "--pause")
        return ParseNumber(name, value, 0, kMaxPauseMs, "milliseconds", &options->pauseMs, error);
    if (name == "--text") options->textPart = value;
    if (name == "--image") options->imagePart = value;
    if (name == "--other") options->otherPart = value;
    return true;
}

bool ParseSendOptions(const std::vector<std::string>& arguments, SendOptions* options,
                      std::string* error) {
    ArgumentCursor cursor(arguments);
    bool operandTaken = false;
    while (!cursor.Done()) {
        std::string name = cursor.TakeName();
        bool isOption = name.size() > 1 && name[0] == '-' && !(options->what == "text" && !operandTaken);
        if (isOption) {
            if (!TakeOption(cursor, name, options, error)) return false;
        } else if (options->what.empty()) {
            if (name != "text" && name != "file" && name != "pack") {
                *error = "send takes text TEXT, file PATH or pack, not '" + name + "'";
                return false;
            }
            options->what = name;
            operandTaken = name == "pack";
        } else if (!operandTaken) {
            options->operand = name;
            operandTaken = true;
        } else {
            *error = "unexpected argument '" + name + "'";
            return false;
        }
    }
    if (!CheckPortName(options->port, "send", error)) return false;
    if (options->what.empty() || !operandTaken) {
        *error = options->what.empty() ? "send needs text TEXT, file PATH or pack"
                                       : "'send " + options->what + "' needs its " +
                                             (options->what == "text" ? "TEXT" : "PATH");
        return false;
    }
    return true;
}

// The bytes of one scan, as the scanner would send them.
bool BuildScan(const SendOptions& options, std::string* scan, std::string* error) {
    if (options.what == "text") {
        *scan = options.operand;
    } else if (options.what == "file") {
        if (!ReadWholeInputFile(options.operand, kMaxScanBytes, scan, error, "a scan")) return false;
    } else {
        if (!PackPayloadForCommand({options.textPart, options.imagePart, options.otherPart}, options.allowPartial,
                                   "nothing sent; --allow-partial sends the payload without it", "nothing to send",
                                   scan, error))
            return false;
    }
    if (scan->empty()) {
        *error = "nothing to send: the " + options.what + " is empty";
        return false;
    }
    if (options.carriageReturn) *scan += kCarriageReturn;
    return true;
}

}  // namespace

int RunSend(const std::vector<std::string>& arguments) {
    SendOptions options;
    std::string error, scan;
    if (!ParseSendOptions(arguments, &options, &error)) return CommandUsageError(error);
    if (!BuildScan(options, &scan, &error)) return Fail(error, 1);
    // The scanner's end: opened as a reader (whatever the host sends back is
    // not listened to) and written through it, 8 data bits, no parity, one
    // stop bit.
    PalvixReaderOptions line;
    palvix_reader_options_init(&line);
    line.baud_rate = options.baudRate;
    PalvixReader* port = OpenLine(options.port, line, nullptr, nullptr, &error);
    if (port == nullptr) return Fail(error, 1);
    for (long sent = 0; sent < options.repeat; ++sent) {
        if (sent > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options.pauseMs));
        PalvixReaderStatus status = palvix_reader_write(port, scan.data(), scan.size());
        if (status != PALVIX_READER_OK) {
            palvix_reader_close(port);
            return Fail(std::string("the port failed while sending: ") + palvix_reader_describe(status), 1);
        }
        std::printf("sent %lu bytes to %s\n", static_cast<unsigned long>(scan.size()), options.port.c_str());
        std::fflush(stdout);
    }
    palvix_reader_close(port);
    return 0;
}
