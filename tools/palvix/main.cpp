// palvix: QR symbols as BMP files from the command line, through the same
// encoder as the library's exports.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "boundary/encoding_entry.h"
#include "boundary/qr_encoder.h"
#include "encoder/bitmap_writer.h"
#include "listen_command.h"
#include "options.h"
#include "quiet_zone.h"
#include "symbol_bitmap.h"
#include "symbol_report.h"
#include "terminal_preview.h"

namespace {

int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "palvix: %s\n", message.c_str());
    return status;
}

std::string ReadStandardInput() {
    std::string bytes(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return bytes;
}

void ApplySettings(QrEncoder& encoder, const Options& options) {
    if (!options.configPath.empty()) encoder.SetConfigPath(options.configPath.c_str());
    if (options.ecc) encoder.eccSetting = *options.ecc;
    if (options.scale) encoder.scale = *options.scale;
}

// The input of one encode: how many bytes the library took, out of how many
// it was given, and a name for them in messages.
struct Input {
    int32_t taken = 0;
    uint64_t given = 0;
    std::string what;
};

uint64_t FileSize(const std::string& path) {
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

bool Encode(QrEncoder& encoder, const Options& options, Input* input) {
    const char* out = options.outputPath.c_str();
    switch (options.command) {
        case Command::kText: {
            std::string text = options.text == "-" ? ReadStandardInput() : options.text;
            input->given = std::strlen(text.c_str());  // the library stops at a zero byte
            input->taken = static_cast<int32_t>(std::min<uint64_t>(input->given, kMaxInputBytes));
            input->what = "the text";
            return EncodeText(encoder, text.c_str(), out);
        }
        case Command::kFile:
            input->given = FileSize(options.inputPath);
            input->taken = static_cast<int32_t>(std::min<uint64_t>(input->given, kMaxInputBytes));
            input->what = "the file " + options.inputPath;
            return EncodeFile(encoder, options.inputPath.c_str(), out);
        case Command::kPack: {
            static uint8_t payload[kMaxInputBytes];
            input->taken = static_cast<int32_t>(BuildPayload(payload, options.textPart.c_str(),
                                                             options.imagePart.c_str(),
                                                             options.otherPart.c_str()));
            input->given = static_cast<uint64_t>(input->taken);
            input->what = "the payload";
            return EncodeParts(encoder, options.textPart.c_str(), options.imagePart.c_str(),
                               options.otherPart.c_str(), out);
        }
        default:
            return false;
    }
}

bool WriteMarginCopy(const ModuleMatrix& symbol, const QrEncoder& encoder, int modules,
                     std::string* copyPath) {
    ModuleMatrix framed;
    *copyPath = MarginCopyPath(encoder.outputPath, modules);
    return WithQuietZone(symbol, modules, &framed) &&
           WriteBitmap(framed, encoder.scale, copyPath->c_str());
}

// --margin, --info and --show, once the bitmap is written.
int Report(const QrEncoder& encoder, const Options& options, const Input& input) {
    std::printf("%s\n", encoder.outputPath);
    if (input.given > static_cast<uint64_t>(input.taken))
        std::fprintf(stderr, "palvix: %s has %llu bytes; only the first %d are encoded\n",
                     input.what.c_str(), static_cast<unsigned long long>(input.given), input.taken);
    ModuleMatrix symbol;
    bool needSymbol = options.margin || options.show;
    if (needSymbol && !ReadSymbolBitmap(encoder.outputPath, encoder.scale, &symbol))
        return Fail(std::string("cannot read the symbol back from ") + encoder.outputPath +
                        " (at a scale of " + std::to_string(encoder.scale) + ")",
                    1);
    if (options.margin) {
        std::string copyPath;
        if (!WriteMarginCopy(symbol, encoder, *options.margin, &copyPath))
            return Fail("cannot write " + copyPath, 1);
        std::printf("%s\n", copyPath.c_str());
    }
    if (options.info) PrintSymbolInfo(encoder, input.taken, stdout);
    if (options.show) ShowSymbol(symbol, options.invert, stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = ParseOptions(argc, argv, &error);
    if (!options) return Fail(error + "\n\n" + kUsage, 2);
    switch (options->command) {
        case Command::kHelp:
            std::fputs(kUsage, stdout);
            return 0;
        case Command::kVersion:
            std::printf("palvix %s\n", PALVIX_VERSION);
            return 0;
        case Command::kListen:
            return RunListen(options->listenArguments);
        default:
            break;
    }
    if (options->outputPath.size() >= static_cast<std::size_t>(kPathFieldSize))
        return Fail("the output path is too long: " + std::to_string(options->outputPath.size()) +
                        " characters, the most is " + std::to_string(kPathFieldSize - 1),
                    1);
    static QrEncoder encoder;  // about 13 KB of fixed buffers
    ApplySettings(encoder, *options);
    Input input;
    if (!Encode(encoder, *options, &input)) {
        if (options->command == Command::kFile && !std::ifstream(options->inputPath, std::ios::binary))
            return Fail("cannot read the file " + options->inputPath, 1);
        if (options->command == Command::kPack && input.taken == 0)
            return Fail("nothing to encode: no part could be read (each must exist, hold a byte "
                        "and fit behind the parts before it)",
                        1);
        return Fail(ExplainFailure(encoder, input.taken, input.given, input.what), 1);
    }
    return Report(encoder, *options, input);
}
