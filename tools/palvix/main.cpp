// palvix: QR symbols as BMP files from the command line, through the same
// encoder as the library's exports.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "boundary/encoding_entry.h"
#include "boundary/qr_encoder.h"
#include "options.h"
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

bool Encode(QrEncoder& encoder, const Options& options) {
    const char* out = options.outputPath.c_str();
    switch (options.command) {
        case Command::kText: {
            std::string text = options.text == "-" ? ReadStandardInput() : options.text;
            return EncodeText(encoder, text.c_str(), out);
        }
        case Command::kFile:
            return EncodeFile(encoder, options.inputPath.c_str(), out);
        case Command::kPack:
            return EncodeParts(encoder, options.textPart.c_str(), options.imagePart.c_str(),
                               options.otherPart.c_str(), out);
        default:
            return false;
    }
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
            return Fail("listen is not available in this build", 2);
        default:
            break;
    }
    static QrEncoder encoder;  // about 13 KB of fixed buffers
    ApplySettings(encoder, *options);
    if (!Encode(encoder, *options))
        return Fail("nothing encoded: the input is empty, fits no symbol at this level, or " +
                        options->outputPath + " could not be written",
                    1);
    std::printf("%s\n", encoder.outputPath);
    if (options->show && !ShowSymbol(encoder.outputPath, encoder.scale, stdout))
        return Fail("cannot show " + options->outputPath, 1);
    return 0;
}
