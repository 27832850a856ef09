#include "command_arguments.h"

#include <cstdio>

#include "number_text.h"
#include "options.h"

namespace {

// The longest port name the tool takes, as InitRead's reader holds it: a
// device path of 259 characters on Linux, 15 on Windows.
#ifdef _WIN32
constexpr std::size_t kMaxPortName = 15;
#else
constexpr std::size_t kMaxPortName = 259;
#endif

}  // namespace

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

bool ParseBaud(const std::string& value, int32_t* baud, std::string* error) {
    auto rate = WholeNumber(value, 1, 0x7FFFFFFF);
    if (!rate) {
        *error = "option '--baud' needs a line speed in bits per second, not '" + value + "'";
        return false;
    }
    *baud = static_cast<int32_t>(*rate);
    return true;
}

bool CheckPortName(const std::string& port, const char* command, std::string* error) {
    if (port.empty()) {
        *error = std::string(command) + " needs --port DEVICE";
        return false;
    }
    if (port.size() > kMaxPortName) {
        *error = "the port name is too long: " + std::to_string(port.size()) +
                 " characters, the most is " + std::to_string(kMaxPortName);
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
