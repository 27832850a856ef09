#include "command_arguments.h"

#include <cstdio>
#include <cstdlib>

#include "options.h"
#include "reader/scan_reader.h"

std::string ArgumentCursor::TakeName() {
    std::string argument = arguments_[next_++];
    attached_.reset();
    std::size_t equals = argument.find('=');
    if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
        attached_ = argument.substr(equals + 1);
        return argument.substr(0, equals);
    }
    return argument;
}

bool ArgumentCursor::TakeValue(const std::string& name, std::string* value, std::string* error) {
    if (attached_) {
        *value = *attached_;
        return true;
    }
    if (Done()) {
        *error = "option '" + name + "' needs a value";
        return false;
    }
    *value = arguments_[next_++];
    return true;
}

bool ParseNumber(const std::string& name, const std::string& value, long low, long high,
                 const char* unit, long* number, std::string* error) {
    char* end = nullptr;
    long parsed = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || parsed < low || parsed > high) {
        *error = "option '" + name + "' takes " + std::to_string(low) + " to " + std::to_string(high) +
                 " " + unit + ", not '" + value + "'";
        return false;
    }
    *number = parsed;
    return true;
}

bool ParseBaud(const std::string& value, int32_t* baud, std::string* error) {
    char* end = nullptr;
    long rate = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || rate <= 0 || rate > 0x7FFFFFFF) {
        *error = "option '--baud' needs a line speed in bits per second, not '" + value + "'";
        return false;
    }
    *baud = static_cast<int32_t>(rate);
    return true;
}

bool CheckPortName(const std::string& port, const char* command, std::string* error) {
    if (port.empty()) {
        *error = std::string(command) + " needs --port DEVICE";
        return false;
    }
    if (port.size() >= kPortNameSize) {
        *error = "the port name is too long: " + std::to_string(port.size()) +
                 " characters, the most is " + std::to_string(kPortNameSize - 1);
        return false;
    }
    return true;
}

std::string FolderPrefix(const std::string& folder) {
#ifdef _WIN32
    const char separator = '\\';
    bool ends = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
#else
    const char separator = '/';
    bool ends = !folder.empty() && folder.back() == '/';
#endif
    return folder.empty() || ends ? folder : folder + separator;
}

int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "palvix: %s\n", message.c_str());
    return status;
}

int CommandUsageError(const std::string& message) {
    std::fprintf(stderr, "palvix: %s\n%s\n", message.c_str(), kTryHelp);
    return 2;
}
