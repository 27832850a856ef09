#include "unpack_command.h"

#include <cstdio>

#include "command_arguments.h"
#include "file_access.h"
#include "reader/frame_layout.h"
#include "reader/scan_reader.h"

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
    bool ok = ReadInputFile(options.input, kFrameCapacity, &scan, &size, &error, "a scan") &&
              CheckWritableFolder(options.folder, &error);
    if (ok && size > kFrameCapacity) {
        error = "a scan holds at most " + std::to_string(kFrameCapacity) + " bytes; " +
                options.input + " has " + std::to_string(size);
        ok = false;
    }
    if (!ok) return Fail(error, 1);
    FrameLayout layout = LayOutFrame(reinterpret_cast<const uint8_t*>(scan.data()),
                                     static_cast<uint32_t>(scan.size()));
    std::string prefix = FolderPrefix(options.folder);
    const struct {
        const char* name;
        FrameSpan span;
    } parts[] = {{kTextPartFile, layout.text}, {kImagePartFile, layout.image},
                 {kOtherPartFile, layout.other}};
    for (const auto& part : parts)
        if (!WriteOutputFile(prefix + part.name, scan.substr(part.span.offset, part.span.length), &error))
            return Fail(error, 1);
    std::printf("%u bytes (text %u, image %u, other %u)\n",
                layout.text.length + layout.image.length + layout.other.length, layout.text.length,
                layout.image.length, layout.other.length);
    return 0;
}
