// palvix: QR symbols from the command line, through the same encoder as the
// library's exports, written as BMP (the library's own bitmap), PNG, SVG or
// text; and the scanner side: listen, send and unpack.
#include <cstdio>
#include <cstring>
#include <string>

#include "batch_command.h"
#include "boundary/encoding_entry.h"
#include "boundary/qr_encoder.h"
#include "command_arguments.h"
#include "encoder/symbol_encoder.h"
#include "file_access.h"
#include "listen_command.h"
#include "module_grid.h"
#include "options.h"
#include "ports_command.h"
#include "print_size.h"
#include "options_encode.h"
#include "pack_parts.h"
#include "platform/platform.h"
#include "send_command.h"
#include "symbol_drawing.h"
#include "symbol_report.h"
#include "unpack_command.h"

namespace {

// The input of one encode: the bytes the library took, out of how many it
// was given, and a name for them in messages.
struct Input {
    uint8_t bytes[kMaxInputBytes] = {};
    int32_t taken = 0;
    uint64_t given = 0;
    std::string what;
};

// Takes bytes as the exports do: at most kMaxInputBytes of them.
void TakeBytes(const std::string& bytes, Input* input) {
    input->taken = static_cast<int32_t>(std::min<std::size_t>(bytes.size(), kMaxInputBytes));
    std::memcpy(input->bytes, bytes.data(), static_cast<std::size_t>(input->taken));
}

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
    TakeBytes(text, input);
    return true;
}

bool GatherFile(const Options& options, Input* input, std::string* error) {
    std::string bytes;
    if (!ReadInputFile(options.inputPath, kMaxInputBytes, &bytes, &input->given, error)) return false;
    input->what = options.inputPath == "-" ? "standard input" : "the file " + options.inputPath;
    TakeBytes(bytes, input);
    return true;
}

bool GatherPack(const Options& options, Input* input, std::string* error) {
    std::string ignored;
    GivenPart given[3] = {{"--text", &options.textPart},
                          {"--image", &options.imagePart},
                          {"--other", &options.otherPart}};
    // As much of each as the payload can take; a stream that holds more is
    // refused, since the library would take only its first bytes.
    if (!options.textPart.empty() &&
        !ReadInputFile(options.textPart, kMaxTextPart, &ignored, &given[0].size, error, "the text part"))
        return false;
    for (GivenPart* part : {&given[1], &given[2]})
        if (!part->path->empty() &&
            !ReadInputFile(*part->path, kMaxPartsTotal - 1, &ignored, &part->size, error, "a later part"))
            return false;
    PartLengths taken;
    input->taken = static_cast<int32_t>(BuildPayload(input->bytes, options.textPart.c_str(),
                                                     options.imagePart.c_str(),
                                                     options.otherPart.c_str(), &taken));
    std::string leftOut = LeftOutParts(given, taken);
    if (!leftOut.empty() && !options.allowPartial) {
        *error = leftOut + "\npalvix: nothing written; --allow-partial makes the payload without it";
        return false;
    }
    if (!leftOut.empty()) std::fprintf(stderr, "palvix: left out: %s\n", leftOut.c_str());
    input->given = static_cast<uint64_t>(input->taken);
    input->what = "the payload";
    if (input->taken == 0) {
        *error = "nothing to encode: no part could be read (each must exist, hold a byte "
                 "and fit behind the parts before it)";
        return false;
    }
    return true;
}

bool Gather(const Options& options, Input* input, std::string* error) {
    switch (options.command) {
        case Command::kText: return GatherText(options, input, error);
        case Command::kFile: return GatherFile(options, input, error);
        default: return GatherPack(options, input, error);
    }
}

// The level and scale of one run.
struct Settings {
    int32_t eccSetting;
    int32_t scale;
};

// The settings file first, then the options on top of it.
bool ApplySettings(QrEncoder& encoder, const Options& options, Settings* settings, std::string* error) {
    if (!options.configPath.empty()) {
        if (!CheckSettingsFile(options.configPath, error)) {
            *error = "the settings file: " + *error;
            return false;
        }
        encoder.SetConfigPath(options.configPath.c_str());
    }
    settings->eccSetting = options.ecc ? *options.ecc : encoder.EccSetting();
    settings->scale = encoder.Scale();
    if (options.scale)
        settings->scale = *options.scale;
    else if (options.configPath.empty() && options.type != OutputType::kBmp)
        settings->scale = kImageDefaultScale;
    if (settings->scale < 1 || settings->scale > kMaxScale) {
        // As the file says it: the number read from "abc" is 0.
        char written[64] = "";
        platform::ProfileString("QR", "Scale", "", written, sizeof written, encoder.settingsPath);
        *error = std::string("the settings file gives Scale=") + written +
                 ", not 1 to " + std::to_string(kMaxScale) + " pixels per module; give -s";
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
    static QrEncoder encoder;  // about 8 KB of fixed buffers
    std::string error;
    Settings settings;
    if (!ApplySettings(encoder, options, &settings, &error)) return Fail(error, 1);
    if (options.symbol.Any())
        return RunEncodeWithSymbolOptions(options, LevelName(EccLevelFromSetting(settings.eccSetting))[0],
                                          settings.scale);
    Input input;
    if (!Gather(options, &input, &error)) return Fail(error, 1);
    int32_t level = EccLevelFromSetting(settings.eccSetting);
    ModuleGrid grid;
    palvix::Status status = EncodeGrid(input.bytes, input.taken, LevelName(level)[0], &grid);
    if (status != palvix::Status::kOk)
        return Fail(ExplainFailure(status, input.bytes, input.taken, level, input.given, input.what), 1);

    // A text is refused, as qrencode refuses it, rather than cut to what the
    // library takes: no symbol holds more (kMaxInputBytes digits). A file is
    // cut, as its command says.
    if (options.command == Command::kText && input.given > static_cast<uint64_t>(input.taken))
        return Fail("the text is too long: " + std::to_string(input.given) +
                        " bytes, the most any symbol holds is " + std::to_string(input.taken) +
                        " (digits); 'palvix file' encodes the first " + std::to_string(input.taken) +
                        " bytes of a file",
                    1);
    DrawStyle style;
    if (!StyleOf(options, grid.LongerSide(), *options.margin, settings.scale, LevelName(level)[0], &style, &error)) return Fail(error, 1);
    bool toStandardOutput = options.outputPath == "-";
    if (IsTextType(options.type) && toStandardOutput) PrepareConsoleForText();
    std::string bytes;
    SymbolData data{input.bytes, input.taken};
    if (!DrawSymbol(grid, data, options.type, style, &bytes, &error)) return Fail(error, 1);
    if (!WriteOutputFile(options.outputPath, bytes, &error)) return Fail(error, 1);

    // With the symbol itself on standard output, the rest goes to standard error.
    std::FILE* report = toStandardOutput ? stderr : stdout;
    if (!toStandardOutput) std::printf("%s\n", options.outputPath.c_str());
    if (input.given > static_cast<uint64_t>(input.taken))
        std::fprintf(stderr, "palvix: %s has %llu bytes; only the first %d are encoded\n",
                     input.what.c_str(), static_cast<unsigned long long>(input.given), input.taken);
    if (options.info) {
        PrintSymbolInfo(input.bytes, input.taken, level, grid, report);
        if (!IsTextType(options.type))
            std::fprintf(report, "module:    %s\n", DescribeModuleSize(style.scale, style.dpi).c_str());
    }
    if (options.show && !toStandardOutput) ShowSymbol(grid, options);
    return 0;
}

// palvix batch: the level and scale as for one symbol, then every record.
int RunBatchCommand(const Options& options) {
    static QrEncoder encoder;
    std::string error;
    Settings settings;
    if (!ApplySettings(encoder, options, &settings, &error)) return Fail(error, 1);
    return RunBatch(options, settings.eccSetting, settings.scale);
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
