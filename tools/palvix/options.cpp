#include "options.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>

const char kUsage[] =
    "usage: palvix text TEXT [options]      encode TEXT (\"-\": standard input, which\n"
    "                                       must hold no zero byte)\n"
    "       palvix file PATH [options]      encode the first 7089 bytes of a file\n"
    "                                       (\"-\": standard input)\n"
    "       palvix pack [--text F] [--image F] [--other F] [options]\n"
    "                                       pack up to three files into one payload\n"
    "       palvix unpack FILE [--out DIR]  split a payload as a scanner delivers it\n"
    "                                       into temp.txt, temp.img and temp.oth\n"
    "       palvix listen --port DEVICE [--baud N] [--out DIR]\n"
    "                                       print a line per scan received\n"
    "       palvix send --port DEVICE [--baud N] [--cr] [--repeat N] [--pause MS]\n"
    "              text TEXT | file PATH | pack [--text F] [--image F] [--other F]\n"
    "                                       send as a scanner does, to test a host\n"
    "       palvix --help | -V, --version\n"
    "\n"
    "options (also as --name=VALUE, and -xVALUE for the short ones):\n"
    "  -o, --output FILE   where to write; \"-\": standard output (default: TempQr.bmp,\n"
    "                      .png or .svg here; standard output for the text types)\n"
    "  -t, --type TYPE     BMP (default), PNG, SVG, UTF8, ANSI or ASCII\n"
    "  -s, --scale N       pixels per module of BMP, PNG and SVG, 1 to 100\n"
    "                      (default 1, or Scale of the settings file)\n"
    "  -l, --level L       error correction L, M, Q or H, or as in the settings\n"
    "                      file 7, 15, 25 or 30 (default M, or its ECCLevel)\n"
    "  -m, --margin N      quiet zone of the output in modules, 0 to 100 (default:\n"
    "                      0 for BMP, the library's own bitmap; 4 for the others)\n"
    "  --config FILE       read ECCLevel and Scale from section [QR] of FILE\n"
    "  --show              also draw the symbol on standard output (UTF8)\n"
    "  --invert            draw light modules dark and dark ones light\n"
    "  --info              print kind, version, level, mask, segments and data bits\n"
    "\n"
    "symbol options (text and file; qrencode's where it has them):\n"
    "  -v, --symversion N  the lowest version, 1 to 40 (default: the smallest that\n"
    "                      holds the data)\n"
    "  --strict-version    exactly the version of -v, or fail\n"
    "  -8, --8bit          the whole input as one byte segment\n"
    "  -k, --kanji         Shift-JIS pairs in Kanji mode where that is shorter\n"
    "  -M, --micro         Micro QR Code (not in this build yet)\n"
    "  --rmqr [HxW]        rectangular Micro QR Code (not in this build yet)\n"
    "  -S, --structured    split the data over up to 16 symbols of version -v at\n"
    "                      most, written as NAME-01.EXT, NAME-02.EXT, ...\n"
    "  --mask N            the data mask 0 to 7 (default: the best by its score)\n"
    "  --eci utf8|none|N   ECI header: UTF-8 (when the text is UTF-8 with a\n"
    "                      non-ASCII character), none, or the designator N\n"
    "  --gs1               FNC1 in first position: the data is a GS1 element string\n"
    "  --boost             the highest level the chosen version still holds\n"
    "  --smallest          the segments of fewest bits (default: the exports')\n"
    "  with no TEXT, 'palvix text' reads the text from standard input.\n"
    "\n"
    "UTF8 draws light modules as blocks (light text on a dark terminal); UTF8 sets\n"
    "its colours on a terminal only, ANSI always. ASCII draws a dark module as ##.\n"
    "Scanners need the quiet zone: a BMP without -m has none.\n"
    "\n"
    "listen and send:\n"
    "  --port DEVICE       the serial port, e.g. /dev/ttyUSB0 or COM3 (at most 15\n"
    "                      characters); 8 data bits, no parity, one stop bit\n"
    "  --baud N            line speed (default 9600)\n"
    "  --out DIR           listen, unpack: where the part files go (default: here)\n"
    "  --cr                send: end each scan with a carriage return\n"
    "  --repeat N          send: send the scan N times (default 1)\n"
    "  --pause MS          send: milliseconds between two scans (default 500)\n"
    "  listen prints \"scan N: B bytes (text T, image I, other O)\" for each scan and\n"
    "  runs until interrupted (Ctrl-C or SIGTERM), then exits 0.\n"
    "\n"
    "Prints the path of the file written. Exit status: 0 done, 1 failed, 2 usage.\n";

const char kTryHelp[] = "Try 'palvix --help'.";

bool IsTextType(OutputType type) {
    return type == OutputType::kUtf8 || type == OutputType::kAnsi || type == OutputType::kAscii;
}

int DefaultMargin(OutputType type) { return type == OutputType::kBmp ? 0 : 4; }

std::string DefaultOutput(OutputType type) {
    switch (type) {
        case OutputType::kBmp: return "TempQr.bmp";
        case OutputType::kPng: return "TempQr.png";
        case OutputType::kSvg: return "TempQr.svg";
        default: return "-";
    }
}

namespace {

bool ParseInteger(const std::string& text, int* value) {
    char* end = nullptr;
    long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || parsed < -2147483647L - 1 || parsed > 2147483647L)
        return false;
    *value = static_cast<int>(parsed);
    return true;
}

// HxW in modules, e.g. 13x43.
bool IsModuleSize(const std::string& word) {
    std::size_t x = word.find_first_of("xX");
    auto digits = [](const std::string& part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
    };
    return x != std::string::npos && digits(word.substr(0, x)) && digits(word.substr(x + 1));
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The ECCLevel setting for a level as given: a letter or the setting itself.
std::optional<int> LevelSetting(const std::string& value) {
    static const struct {
        const char* name;
        int setting;
    } kLevels[] = {{"L", 7}, {"M", 15}, {"Q", 25}, {"H", 30},
                   {"7", 7}, {"15", 15}, {"25", 25}, {"30", 30}};
    for (const auto& level : kLevels)
        if (Upper(value) == level.name) return level.setting;
    return std::nullopt;
}

std::optional<OutputType> TypeNamed(const std::string& value) {
    static const struct {
        const char* name;
        OutputType type;
    } kTypes[] = {{"BMP", OutputType::kBmp},   {"PNG", OutputType::kPng},
                  {"SVG", OutputType::kSvg},   {"UTF8", OutputType::kUtf8},
                  {"ANSI", OutputType::kAnsi}, {"ASCII", OutputType::kAscii}};
    for (const auto& type : kTypes)
        if (Upper(value) == type.name) return type.type;
    return std::nullopt;
}

std::optional<Command> CommandNamed(const std::string& name) {
    static const struct {
        const char* name;
        Command command;
    } kCommands[] = {{"text", Command::kText},     {"file", Command::kFile},
                     {"pack", Command::kPack},     {"listen", Command::kListen},
                     {"send", Command::kSend},     {"unpack", Command::kUnpack},
                     {"help", Command::kHelp},     {"--help", Command::kHelp},
                     {"-h", Command::kHelp},       {"--version", Command::kVersion},
                     {"-V", Command::kVersion}};
    for (const auto& command : kCommands)
        if (name == command.name) return command.command;
    return std::nullopt;
}

// One option of the encoding commands: its letter (0 for none), its long
// names, and what it does with its value (nullptr: a flag).
struct OptionSpec {
    char letter;
    std::vector<std::string> names;
    std::function<bool(Options&, const std::string& value, std::string* error)> take;
    bool* (*flag)(Options&) = nullptr;
    bool valueOptional = false;  // --name alone takes "", --name=VALUE the value
};

bool TakeNumber(const std::string& option, const std::string& value, int low, int high,
                const char* unit, int* number, std::string* error) {
    if (!ParseInteger(value, number) || *number < low || *number > high) {
        *error = "option '" + option + "' takes " + std::to_string(low) + " to " +
                 std::to_string(high) + " " + unit + ", not '" + value + "'";
        return false;
    }
    return true;
}

const std::vector<OptionSpec>& OptionTable() {
    static const std::vector<OptionSpec> kTable = {
        {'o', {"--output"},
         [](Options& o, const std::string& v, std::string* error) {
             if (v.empty()) *error = "option '--output' needs a file name, or - for standard output";
             o.outputPath = v;
             return !v.empty();
         }},
        {'t', {"--type"},
         [](Options& o, const std::string& v, std::string* error) {
             auto type = TypeNamed(v);
             if (!type) *error = "option '--type' takes BMP, PNG, SVG, UTF8, ANSI or ASCII, not '" + v + "'";
             if (type) o.type = *type;
             return type.has_value();
         }},
        {'s', {"--scale", "--size"},
         [](Options& o, const std::string& v, std::string* error) {
             int n = 0;
             if (!TakeNumber("--scale", v, 1, kMaxScale, "pixels per module", &n, error)) return false;
             o.scale = n;
             return true;
         }},
        {'l', {"--level", "--ecc"},
         [](Options& o, const std::string& v, std::string* error) {
             o.ecc = LevelSetting(v);
             if (!o.ecc) *error = "option '--level' takes L, M, Q or H (or 7, 15, 25 or 30), not '" + v + "'";
             return o.ecc.has_value();
         }},
        {'m', {"--margin"},
         [](Options& o, const std::string& v, std::string* error) {
             int n = 0;
             if (!TakeNumber("--margin", v, 0, kMaxMargin, "modules", &n, error)) return false;
             o.margin = n;
             return true;
         }},
        {0, {"--config"},
         [](Options& o, const std::string& v, std::string* error) {
             if (v.empty()) *error = "option '--config' needs a file name";
             o.configPath = v;
             return !v.empty();
         }},
        {0, {"--show"}, nullptr, [](Options& o) { return &o.show; }},
        {0, {"--invert"}, nullptr, [](Options& o) { return &o.invert; }},
        {0, {"--info"}, nullptr, [](Options& o) { return &o.info; }},
        {'v', {"--symversion"},
         [](Options& o, const std::string& v, std::string* error) {
             int n = 0;
             if (!TakeNumber("--symversion", v, 1, 40, "(the version)", &n, error)) return false;
             o.symbol.version = n;
             return true;
         }},
        {0, {"--strict-version"}, nullptr, [](Options& o) { return &o.symbol.strictVersion; }},
        {'8', {"--8bit"}, nullptr, [](Options& o) { return &o.symbol.eightBit; }},
        {'k', {"--kanji"}, nullptr, [](Options& o) { return &o.symbol.kanji; }},
        {'M', {"--micro"}, nullptr, [](Options& o) { return &o.symbol.micro; }},
        {0, {"--rmqr"},
         [](Options& o, const std::string& v, std::string* error) {
             o.symbol.rmqr = true;
             o.symbol.rmqrSize = v;
             bool fine = v.empty() || IsModuleSize(v);
             if (!fine) *error = "option '--rmqr' takes HxW (e.g. 13x43), not '" + v + "'";
             return fine;
         },
         nullptr, true},
        {'S', {"--structured"}, nullptr, [](Options& o) { return &o.symbol.structured; }},
        {0, {"--mask"},
         [](Options& o, const std::string& v, std::string* error) {
             int n = 0;
             if (!TakeNumber("--mask", v, 0, 7, "(the mask)", &n, error)) return false;
             o.symbol.mask = n;
             return true;
         }},
        {0, {"--eci"},
         [](Options& o, const std::string& v, std::string* error) {
             int n = 0;
             if (Upper(v) == "UTF8" || Upper(v) == "UTF-8") o.symbol.eci = kEciUtf8;
             else if (Upper(v) == "NONE") o.symbol.eci = kEciNone;
             else if (ParseInteger(v, &n) && n >= 0 && n <= 999999) o.symbol.eci = n;
             else *error = "option '--eci' takes utf8, none or a designator 0 to 999999, not '" + v + "'";
             return o.symbol.eci.has_value();
         }},
        {0, {"--gs1"}, nullptr, [](Options& o) { return &o.symbol.gs1; }},
        {0, {"--boost"}, nullptr, [](Options& o) { return &o.symbol.boost; }},
        {0, {"--smallest"}, nullptr, [](Options& o) { return &o.symbol.smallest; }},
    };
    return kTable;
}

const std::vector<OptionSpec>& PackPartTable() {
    static const std::vector<OptionSpec> kTable = {
        {0, {"--text"}, [](Options& o, const std::string& v, std::string*) { o.textPart = v; return true; }},
        {0, {"--image"}, [](Options& o, const std::string& v, std::string*) { o.imagePart = v; return true; }},
        {0, {"--other"}, [](Options& o, const std::string& v, std::string*) { o.otherPart = v; return true; }},
    };
    return kTable;
}

const OptionSpec* FindOption(Command command, const std::string& name, char letter) {
    std::vector<const std::vector<OptionSpec>*> tables = {&OptionTable()};
    if (command == Command::kPack) tables.push_back(&PackPartTable());
    for (const auto* table : tables)
        for (const OptionSpec& spec : *table) {
            if (letter != 0 && spec.letter == letter) return &spec;
            for (const std::string& known : spec.names)
                if (letter == 0 && known == name) return &spec;
        }
    return nullptr;
}

// Parses the options and operands after an encoding command.
bool ParseEncodeArguments(int argc, char** argv, int first, Options* options,
                          std::vector<std::string>* operands, std::string* error) {
    bool optionsEnded = false;
    for (int i = first; i < argc; ++i) {
        std::string argument = argv[i];
        bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!isOption) {
            operands->push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            options->command = Command::kHelp;
            return true;
        }
        // --name, --name=VALUE, -x, -xVALUE
        std::string name = argument, value;
        bool valueAttached = false;
        char letter = 0;
        if (argument[1] == '-') {
            std::size_t equals = argument.find('=');
            if (equals != std::string::npos) {
                name = argument.substr(0, equals);
                value = argument.substr(equals + 1);
                valueAttached = true;
            }
        } else {
            letter = argument[1];
            name = argument.substr(0, 2);
            if (argument.size() > 2) {
                value = argument.substr(2);
                valueAttached = true;
            }
        }
        const OptionSpec* spec = FindOption(options->command, name, letter);
        if (spec == nullptr) {
            *error = "unknown option '" + name + "'";
            return false;
        }
        if (spec->flag != nullptr) {
            if (valueAttached) {
                *error = "option '" + name + "' takes no value";
                return false;
            }
            *spec->flag(*options) = true;
            continue;
        }
        if (!valueAttached && spec->valueOptional) {
            // --rmqr 13x43 as well as --rmqr=13x43; any other next word is not its value
            if (i + 1 < argc && IsModuleSize(argv[i + 1])) value = argv[++i];
            if (!spec->take(*options, value, error)) return false;
            continue;
        }
        if (!valueAttached) {
            if (i + 1 >= argc) {
                *error = "option '" + name + "' needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (!spec->take(*options, value, error)) return false;
    }
    return true;
}

// The symbol options that cannot go together, each one clear line.
bool CheckSymbolChoices(const Options& options, std::string* error) {
    const SymbolChoices& symbol = options.symbol;
    const struct {
        bool wrong;
        const char* message;
    } kRules[] = {
        {symbol.Any() && options.command == Command::kPack,
         "the symbol options (-v, -8, -k, -M, -S, --mask, --eci, --gs1, --boost, --smallest, "
         "--rmqr) are for 'text' and 'file'"},
        {symbol.strictVersion && !symbol.version, "'--strict-version' needs the version: give -v N"},
        {symbol.structured && !symbol.version, "'-S' needs the largest version of its symbols: give -v N"},
        {symbol.eightBit && symbol.kanji, "'-8' (bytes only) and '-k' (Kanji) contradict each other"},
        {symbol.eightBit && symbol.smallest, "'-8' (bytes only) and '--smallest' contradict each other"},
        {symbol.micro && symbol.rmqr, "'-M' (Micro QR) and '--rmqr' name two kinds of symbol"},
        {symbol.structured && (symbol.micro || symbol.rmqr), "'-S' makes QR Code symbols only"},
        {symbol.structured && options.outputPath == "-",
         "'-S' writes several files and cannot write to standard output: give -o NAME"},
        {symbol.structured && IsTextType(options.type), "'-S' writes image files: give -t BMP, PNG or SVG"},
    };
    for (const auto& rule : kRules)
        if (rule.wrong) {
            *error = rule.message;
            return false;
        }
    return true;
}

}  // namespace

std::optional<Options> ParseOptions(int argc, char** argv, std::string* error) {
    Options options;
    if (argc < 2) return options;
    auto command = CommandNamed(argv[1]);
    if (!command) {
        *error = std::string(argv[1][0] == '-' ? "unknown option '" : "unknown command '") +
                 argv[1] + "'";
        return std::nullopt;
    }
    options.command = *command;
    if (options.command == Command::kListen || options.command == Command::kSend ||
        options.command == Command::kUnpack) {
        options.commandArguments.assign(argv + 2, argv + argc);
        return options;
    }
    if (options.command == Command::kHelp || options.command == Command::kVersion) return options;
    std::vector<std::string> operands;
    if (!ParseEncodeArguments(argc, argv, 2, &options, &operands, error)) return std::nullopt;
    if (options.command == Command::kHelp) return options;
    std::size_t wanted = options.command == Command::kPack ? 0 : 1;
    if (options.command == Command::kText && operands.empty()) operands.push_back("-");  // as qrencode
    if (operands.size() < wanted) {
        *error = std::string("'") + argv[1] + "' needs its " +
                 (options.command == Command::kText ? "TEXT" : "PATH");
        return std::nullopt;
    }
    if (operands.size() > wanted) {
        *error = "unexpected argument '" + operands[wanted] + "'";
        return std::nullopt;
    }
    if (options.command == Command::kText) options.text = operands[0];
    if (options.command == Command::kFile) options.inputPath = operands[0];
    if (options.outputPath.empty()) options.outputPath = DefaultOutput(options.type);
    if (!options.margin) options.margin = DefaultMargin(options.type);
    if (!CheckSymbolChoices(options, error)) return std::nullopt;
    return options;
}
