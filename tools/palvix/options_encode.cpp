#include "options_encode.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "command_arguments.h"
#include "file_access.h"
#include "module_grid.h"
#include "number_text.h"
#include "palvix.hpp"
#include "print_size.h"
#include "symbol_report.h"

namespace {

// The most a sequence of 16 symbols holds: 7089 digits each.
constexpr std::size_t kMostSequenceBytes = 16 * 7089;

palvix::Options OptionsOf(const SymbolChoices& symbol, char level) {
    palvix::Options options;
    options.Level(level);
    if (symbol.micro) options.Kind(PALVIX_KIND_MICRO_QR);
    if (symbol.rmqr) options.Kind(PALVIX_KIND_RMQR);
    if (!symbol.rmqrSize.empty()) {  // HxW, checked by the parser
        // A number past int32_t is -1, which the library refuses as any size it has not.
        auto modules = [](const std::string& digits) {
            return static_cast<int32_t>(WholeNumber(digits, 0, 2147483647L).value_or(-1));
        };
        std::size_t x = symbol.rmqrSize.find_first_of("xX");
        options.RmqrSize(modules(symbol.rmqrSize.substr(0, x)), modules(symbol.rmqrSize.substr(x + 1)));
    }
    if (symbol.version) options.Versions(*symbol.version, symbol.strictVersion || symbol.structured ? *symbol.version : 40);
    if (symbol.eightBit) options.Segmentation(PALVIX_SEGMENTATION_BYTES);
    if (symbol.smallest || symbol.kanji) options.Segmentation(PALVIX_SEGMENTATION_SMALLEST);
    if (symbol.kanji) options.Kanji(PALVIX_KANJI_WHERE_SHORTER);
    if (symbol.mask) options.Mask(*symbol.mask);
    if (symbol.eci) {
        if (*symbol.eci == kEciUtf8) options.Eci(PALVIX_ECI_UTF8_WHEN_NEEDED);
        else if (*symbol.eci >= 0) options.Eci(PALVIX_ECI_DESIGNATOR, *symbol.eci);
    }
    if (symbol.gs1) options.Fnc1(PALVIX_FNC1_FIRST);
    if (symbol.boost) options.Boost();
    if (symbol.structured) options.StructuredAppend();
    return options;
}

bool GatherBytes(const Options& options, std::string* bytes, std::string* error) {
    std::size_t limit = options.symbol.structured ? kMostSequenceBytes : 7089;
    uint64_t size = 0;
    if (options.command == Command::kText && options.text != "-") {
        *bytes = options.text;
        return true;
    }
    bool text = options.command == Command::kText;
    if (!ReadInputFile(text ? "-" : options.inputPath, limit + 1, bytes, &size, error)) return false;
    std::size_t zero = bytes->find('\0');
    if (text && zero != std::string::npos) {
        *error = "standard input holds a zero byte (at offset " + std::to_string(zero) +
                 "), which would end the text there; 'palvix file -' encodes bytes as they are";
        return false;
    }
    return true;
}

// NAME-01.EXT for the first of a sequence, as qrencode names them.
std::string SequencePath(const std::string& path, int position) {
    char number[16];
    std::snprintf(number, sizeof number, "-%02d", position + 1);
    std::size_t slash = path.find_last_of("/\\");
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + number;
    return path.substr(0, dot) + number + path.substr(dot);
}

}  // namespace

int QuietZoneOf(const Options& options, PalvixKind kind) {
    if (options.marginGiven || kind == PALVIX_KIND_QR) return *options.margin;
    return kSmallQuietZone;
}

bool StyleOf(const Options& options, int side, int margin, int scale, char level, DrawStyle* style,
             std::string* error) {
    style->scale = scale;
    style->margin = margin;
    style->invert = options.invert;
    style->dpi = options.dpi.value_or(0);
    style->foreground = options.foreground;
    style->background = options.background;
    style->level = level;
    style->colour = options.type == OutputType::kUtf8 && options.outputPath == "-" && StandardOutputIsTerminal();
    return !options.lengthMm || DotsPerModuleForLength(options, side, style->margin, &style->scale, error);
}

int RunEncodeWithSymbolOptions(const Options& options, char level, int scale) {
    std::string bytes, error;
    if (!GatherBytes(options, &bytes, &error)) return Fail(error, 1);
    auto made = palvix::Symbol::EncodeSequence(bytes, OptionsOf(options.symbol, level));
    if (!made) return Fail(std::string("no symbol: ") + palvix::Describe(made.status()), 1);

    bool toStandardOutput = options.outputPath == "-";
    if (IsTextType(options.type) && toStandardOutput) PrepareConsoleForText();
    std::FILE* report = toStandardOutput ? stderr : stdout;
    SymbolData data{reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size())};
    for (palvix::Symbol& madeSymbol : *made) {
        std::string drawn;
        ModuleGrid grid = GridOf(std::move(madeSymbol));
        const palvix::Symbol& symbol = *grid.symbol;
        DrawStyle style;
        if (!StyleOf(options, grid.LongerSide(), QuietZoneOf(options, symbol.Kind()), scale, symbol.Level(), &style,
                     &error))
            return Fail(error, 1);
        if (!DrawSymbol(grid, data, options.type, style, &drawn, &error)) return Fail(error, 1);
        std::string path = symbol.Sequence() ? SequencePath(options.outputPath, symbol.Sequence()->position)
                                              : options.outputPath;
        if (!WriteOutputFile(path, drawn, &error)) return Fail(error, 1);
        if (!toStandardOutput) std::printf("%s\n", path.c_str());
        if (options.info) PrintSymbolInfo(symbol, report, false);
    }
    return 0;
}
