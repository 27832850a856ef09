#include "unpack_command.h"

#include <cstdio>

#include "command_arguments.h"
#include "file_access.h"
#include "pack_parts.h"

namespace {

struct UnpackOptions {
    std::string input;
    std::string folder = ".";
};

bool ParseUnpackOptions(const std::vector<std::string>& arguments, UnpackOptions* options,
                        std::string* error) {
    ArgumentCursor cursor(arguments);
    bool inputTaken = false;
    while (!cursor.Done()) {
        std::string name = cursor.TakeName();
        if (name == "--out") {
            if (!cursor.TakeValue(name, &options->folder, error)) return false;
        } else if (name.size() > 1 && name[0] == '-') {
            *error = "unknown option '" + name + "'";
            return false;
        } else if (!inputTaken) {
            options->input = name;
            inputTaken = true;
        } else {
            *error = "unexpected argument '" + name + "'";
            return false;
        }
    }
    if (!inputTaken) *error = "unpack needs the FILE that holds the scan (\"-\": standard input)";
    return inputTaken;
}

}  // namespace

int RunUnpack(const std::vector<std::string>& arguments) {
    UnpackOptions options;
    std::string error, scan;
    if (!ParseUnpackOptions(arguments, &options, &error)) return CommandUsageError(error);
    uint64_t size = 0;
    bool ok = ReadInputFile(options.input, kMaxScanBytes, &scan, &size, &error, "a scan") &&
              CheckWritableFolder(options.folder, &error);
    if (ok && size > kMaxScanBytes) {
        error = "a scan holds at most " + std::to_string(kMaxScanBytes) + " bytes; " +
                options.input + " has " + std::to_string(size);
        ok = false;
    }
    if (!ok) return Fail(error, 1);
    ScanParts split = SplitScan(scan);
    std::string prefix = FolderPrefix(options.folder);
    const struct {
        const char* name;
        std::string_view bytes;
    } parts[] = {{kTextPartFile, split.text}, {kImagePartFile, split.image}, {kOtherPartFile, split.other}};
    for (const auto& part : parts)
        if (!WriteOutputFile(prefix + part.name, std::string(part.bytes), &error)) return Fail(error, 1);
    std::printf("%zu bytes (text %zu, image %zu, other %zu)\n",
                split.text.size() + split.image.size() + split.other.size(), split.text.size(),
                split.image.size(), split.other.size());
    return 0;
}
