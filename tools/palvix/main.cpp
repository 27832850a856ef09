// palvix: QR symbols from the command line, made by the library's in-memory
// symbol functions (the symbols its exports write) and written as BMP (the
// library's own bitmap), PNG, SVG, text or a printer's language; and the
// scanner side: listen, send and unpack. It uses only what libpalvix exports.
#include <cstdio>
#include <string>

#include "batch_command.h"
#include "command_arguments.h"
#include "file_access.h"
#include "listen_command.h"
#include "module_grid.h"
#include "options.h"
#include "ports_command.h"
#include "print_size.h"
#include "options_encode.h"
#include "pack_parts.h"
#include "palvix.h"
#include "send_command.h"
#include "symbol_drawing.h"
#include "symbol_report.h"
#include "unpack_command.h"

namespace {

// The most bytes any symbol holds (7089 digits at level L): what the library
// takes of a file, and more than any text may have.
constexpr std::size_t kMaxInputBytes = 7089;

// The input of one encode: the bytes taken, out of how many were given, and
// a name for them in messages.
struct Input {
    std::string bytes;
    uint64_t given = 0;
    std::string what;
};

bool GatherText(const Options& options, Input* input, std::string* error) {
    std::string text = options.text;
    input->what = "the text";
    if (text == "-") {
        uint64_t size = 0;
        if (!ReadInputFile("-", kMaxInputBytes, &text, &size, error)) return false;
        std::size_t zero = text.find('\0');
        if (zero != std::string::npos) {
            *error = "standard input holds a zero byte (at offset " + std::to_string(zero) +
                     "), which would end the text there; 'palvix file -' encodes bytes as they are";
            return false;
        }
    }
    input->given = text.size();
    input->bytes = text.substr(0, kMaxInputBytes);
    return true;
}

bool GatherFile(const Options& options, Input* input, std::string* error) {
    if (!ReadInputFile(options.inputPath, kMaxInputBytes, &input->bytes, &input->given, error)) return false;
    input->what = options.inputPath == "-" ? "standard input" : "the file " + options.inputPath;
    return true;
}

bool GatherPack(const Options& options, Input* input, std::string* error) {
    if (!PackPayloadForCommand({options.textPart, options.imagePart, options.otherPart}, options.allowPartial,
                               "nothing written; --allow-partial makes the payload without it",
                               "nothing to encode", &input->bytes, error))
        return false;
    input->given = input->bytes.size();
    input->what = "the payload";
    return true;
}

bool Gather(const Options& options, Input* input, std::string* error) {
    switch (options.command) {
        case Command::kText: return GatherText(options, input, error);
        case Command::kFile: return GatherFile(options, input, error);
        default: return GatherPack(options, input, error);
    }
}

// The level and the pixels per module of an encode.
struct Settings {
    char level = 'M';
    int scale = 1;
};

// The library's settings (Tessival.ini, or the file of --config), then the
// options on top of them.
bool ApplySettings(const Options& options, Settings* settings, std::string* error) {
    if (!options.configPath.empty()) {
        if (!CheckSettingsFile(options.configPath, error)) {
            *error = "the settings file: " + *error;
            return false;
        }
        SetQrConFile(options.configPath.c_str());
    }
    int32_t scale = 1;
    palvix_qr_settings(&settings->level, &scale);
    settings->scale = scale;
    if (options.level) settings->level = *options.level;
    if (options.scale)
        settings->scale = *options.scale;
    else if (options.configPath.empty() && options.type != OutputType::kBmp)
        settings->scale = kImageDefaultScale;
    if (settings->scale < 1 || settings->scale > kMaxScale) {
        *error = "the settings file's Scale reads as " + std::to_string(settings->scale) + ", not 1 to " +
                 std::to_string(kMaxScale) + " pixels per module; give -s";
        return false;
    }
    return true;
}

// The symbol on standard output for --show: UTF8 with its quiet zone.
void ShowSymbol(const ModuleGrid& grid, const Options& options) {
    DrawStyle style;
    style.margin = DefaultMargin(OutputType::kUtf8);
    style.invert = options.invert;
    style.colour = StandardOutputIsTerminal();
    PrepareConsoleForText();
    std::fputs(DrawUtf8(grid, style).c_str(), stdout);
}

int RunEncode(const Options& options) {
    Settings settings;
    std::string error;
    if (!ApplySettings(options, &settings, &error)) return Fail(error, 1);
    if (options.symbol.Any()) return RunEncodeWithSymbolOptions(options, settings.level, settings.scale);
    Input input;
    if (!Gather(options, &input, &error)) return Fail(error, 1);
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.bytes.data());
    int32_t length = static_cast<int32_t>(input.bytes.size());
    ModuleGrid grid;
    palvix::Status status = EncodeGrid(bytes, length, settings.level, &grid);
    if (status != palvix::Status::kOk)
        return Fail(ExplainFailure(status, bytes, length, settings.level, input.given, input.what), 1);

    // A text is refused, as qrencode refuses it, rather than cut to what the
    // library takes: no symbol holds more (kMaxInputBytes digits). A file is
    // cut, as its command says.
    if (options.command == Command::kText && input.given > static_cast<uint64_t>(length))
        return Fail("the text is too long: " + std::to_string(input.given) +
                        " bytes, the most any symbol holds is " + std::to_string(length) +
                        " (digits); 'palvix file' encodes the first " + std::to_string(length) +
                        " bytes of a file",
                    1);
    DrawStyle style;
    if (!StyleOf(options, grid.LongerSide(), *options.margin, settings.scale, settings.level, &style, &error))
        return Fail(error, 1);
    bool toStandardOutput = options.outputPath == "-";
    if (IsTextType(options.type) && toStandardOutput) PrepareConsoleForText();
    std::string drawn;
    if (!DrawSymbol(grid, SymbolData{bytes, length}, options.type, style, &drawn, &error)) return Fail(error, 1);
    if (!WriteOutputFile(options.outputPath, drawn, &error)) return Fail(error, 1);

    // With the symbol itself on standard output, the rest goes to standard error.
    std::FILE* report = toStandardOutput ? stderr : stdout;
    if (!toStandardOutput) std::printf("%s\n", options.outputPath.c_str());
    if (input.given > static_cast<uint64_t>(length))
        std::fprintf(stderr, "palvix: %s has %llu bytes; only the first %d are encoded\n",
                     input.what.c_str(), static_cast<unsigned long long>(input.given), length);
    if (options.info) {
        PrintSymbolInfo(*grid.symbol, report, true);
        if (!IsTextType(options.type))
            std::fprintf(report, "module:    %s\n", DescribeModuleSize(style.scale, style.dpi).c_str());
    }
    if (options.show && !toStandardOutput) ShowSymbol(grid, options);
    return 0;
}

// palvix batch: the level and scale as for one symbol, then every record.
int RunBatchCommand(const Options& options) {
    Settings settings;
    std::string error;
    if (!ApplySettings(options, &settings, &error)) return Fail(error, 1);
    return RunBatch(options, settings.level, settings.scale);
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = ParseOptions(argc, argv, &error);
    if (!options) {
        // Without a command, what the commands are.
        if (error.rfind("missing command", 0) == 0 || error.rfind("unknown command", 0) == 0) {
            std::string usage = kUsage;
            std::fputs(usage.substr(0, usage.find("\n\n") + 1).c_str(), stderr);
        }
        return CommandUsageError(error);
    }
    switch (options->command) {
        case Command::kHelp:
            std::fputs(kUsage, stdout);
            return 0;
        case Command::kVersion:
            std::printf("palvix %s\n", PALVIX_VERSION);
            return 0;
        case Command::kListen: return RunListen(options->commandArguments);
        case Command::kSend: return RunSend(options->commandArguments);
        case Command::kUnpack: return RunUnpack(options->commandArguments);
        case Command::kPorts: return RunPorts(options->commandArguments);
        case Command::kBatch: return RunBatchCommand(*options);
        default: return RunEncode(*options);
    }
}
