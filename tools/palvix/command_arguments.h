// The options of listen, send and unpack: --name VALUE or --name=VALUE.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "number_text.h"

// Walks the arguments of one command.
class ArgumentCursor {
public:
    explicit ArgumentCursor(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    bool Done() const { return next_ >= arguments_.size(); }
    // The next argument, split at '=' when it is --name=VALUE.
    std::string TakeName();
    // The value of the option just taken. False with error set when none.
    bool TakeValue(const std::string& name, std::string* value, std::string* error);

private:
    const std::vector<std::string>& arguments_;
    std::size_t next_ = 0;
    std::optional<std::string> attached_;
};

// A line speed for --baud.
bool ParseBaud(const std::string& value, int32_t* baud, std::string* error);

// A port name that fits the reader's field, or false with error set.
bool CheckPortName(const std::string& port, const char* command, std::string* error);

// A folder given as a prefix for the part files: with its separator at the end.
std::string FolderPrefix(const std::string& folder);

// "palvix: MESSAGE" and "Try 'palvix --help'." on standard error; returns 2.
int CommandUsageError(const std::string& message);

// "palvix: MESSAGE" on standard error; returns status.
int Fail(const std::string& message, int status);
