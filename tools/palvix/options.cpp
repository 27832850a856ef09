#include "options.h"

#include <cstdlib>
#include <cstring>

const char kUsage[] =
    "usage: palvix text TEXT [options]       encode TEXT (\"-\" reads standard input)\n"
    "       palvix file PATH [options]       encode the first 7089 bytes of a file\n"
    "       palvix pack [--text F] [--image F] [--other F] [options]\n"
    "                                        pack up to three files into one payload\n"
    "       palvix listen --port DEVICE [--baud N] [--out DIR]\n"
    "                                        print a line per scan received\n"
    "       palvix --help | --version\n"
    "\n"
    "options:\n"
    "  -o, --output OUT.bmp  the bitmap to write (default: TempQr.bmp here)\n"
    "  --ecc 7|15|25|30      error-correction level L, M, Q or H (any other value: M)\n"
    "  --scale N             pixels per module (default 1)\n"
    "  --config FILE         read ECCLevel and Scale from section [QR] of FILE;\n"
    "                        --ecc and --scale override it\n"
    "  --margin N            also write a copy with a quiet zone of N modules, for\n"
    "                        printing: OUT-marginN.bmp (OUT.bmp stays as it is)\n"
    "  --show                draw the symbol in the terminal, with its quiet zone\n"
    "  --invert              with --show: light modules dark, dark ones light\n"
    "  --info                print version, level, mask, segments and data bits\n"
    "\n"
    "listen (Linux):\n"
    "  --port DEVICE         the scanner's serial device, e.g. /dev/ttyUSB0 (at most\n"
    "                        15 characters); 8 data bits, no parity, one stop bit\n"
    "  --baud N              line speed (default 9600); only the speeds termios has\n"
    "  --out DIR             where temp.txt, temp.img and temp.oth go (default: here)\n"
    "  Prints \"scan N: B bytes (text T, image I, other O)\" for each scan, from the\n"
    "  part files it left; runs until interrupted (Ctrl-C or SIGTERM), then exits 0.\n"
    "\n"
    "The bitmap has no quiet zone: leave four modules of white around it.\n"
    "Prints the bitmap's path. Exit status: 0 written, 1 nothing encoded, 2 usage.\n";

namespace {

// A wider margin than this is no quiet zone but a sheet of paper.
constexpr int kMaxMargin = 100;

bool ParseInteger(const char* text, int* value) {
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < -2147483647L - 1 || parsed > 2147483647L)
        return false;
    *value = static_cast<int>(parsed);
    return true;
}

bool TakesValue(const std::string& option, Command command) {
    for (const char* name : {"-o", "--output", "--config", "--ecc", "--scale", "--margin"})
        if (option == name) return true;
    bool partOption = option == "--text" || option == "--image" || option == "--other";
    return command == Command::kPack && partOption;
}

std::optional<Command> CommandNamed(const std::string& name) {
    if (name == "text") return Command::kText;
    if (name == "file") return Command::kFile;
    if (name == "pack") return Command::kPack;
    if (name == "listen") return Command::kListen;
    if (name == "--help" || name == "-h" || name == "help") return Command::kHelp;
    if (name == "--version") return Command::kVersion;
    return std::nullopt;
}

}  // namespace

std::optional<Options> ParseOptions(int argc, char** argv, std::string* error) {
    Options options;
    if (argc < 2) return options;
    auto command = CommandNamed(argv[1]);
    if (!command) {
        *error = std::string("unknown command '") + argv[1] + "'";
        return std::nullopt;
    }
    options.command = *command;
    int next = 2;
    if (options.command == Command::kListen) {
        options.listenArguments.assign(argv + 2, argv + argc);
        return options;
    }
    if (options.command == Command::kText || options.command == Command::kFile) {
        if (argc < 3) {
            *error = std::string("'") + argv[1] + "' needs its " +
                     (options.command == Command::kText ? "TEXT" : "PATH");
            return std::nullopt;
        }
        (options.command == Command::kText ? options.text : options.inputPath) = argv[2];
        next = 3;
    }
    for (int i = next; i < argc; ++i) {
        std::string option = argv[i];
        bool* flag = option == "--show"     ? &options.show
                     : option == "--invert" ? &options.invert
                     : option == "--info"   ? &options.info
                                            : nullptr;
        if (flag != nullptr) {
            *flag = true;
            continue;
        }
        if (option == "--help" || option == "-h") {
            options.command = Command::kHelp;
            return options;
        }
        if (!TakesValue(option, options.command)) {
            *error = "unknown option '" + option + "'";
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            *error = "option '" + option + "' needs a value";
            return std::nullopt;
        }
        const char* value = argv[++i];
        int number = 0;
        if (option == "-o" || option == "--output") {
            options.outputPath = value;
        } else if (option == "--config") {
            options.configPath = value;
        } else if (option == "--ecc" || option == "--scale" || option == "--margin") {
            if (!ParseInteger(value, &number)) {
                *error = "option '" + option + "' needs a whole number, not '" + value + "'";
                return std::nullopt;
            }
            if (option == "--margin" && (number < 0 || number > kMaxMargin)) {
                *error = "option '--margin' takes 0 to " + std::to_string(kMaxMargin) + " modules, not " +
                         value;
                return std::nullopt;
            }
            if (option == "--ecc") options.ecc = number;
            if (option == "--scale") options.scale = number;
            if (option == "--margin") options.margin = number;
        } else if (options.command == Command::kPack && option == "--text") {
            options.textPart = value;
        } else if (options.command == Command::kPack && option == "--image") {
            options.imagePart = value;
        } else if (options.command == Command::kPack && option == "--other") {
            options.otherPart = value;
        } else {
            *error = "unknown option '" + option + "'";
            return std::nullopt;
        }
    }
    if (options.outputPath.empty()) {
        *error = "the output path is empty";
        return std::nullopt;
    }
    return options;
}
