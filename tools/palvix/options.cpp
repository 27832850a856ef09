#include "options.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "number_text.h"

const char kUsage[] =
    "usage: palvix text TEXT [options]      encode TEXT (\"-\": standard input, which\n"
    "                                       must hold no zero byte)\n"
    "       palvix file PATH [options]      encode the first 7089 bytes of a file\n"
    "                                       (\"-\": standard input)\n"
    "       palvix pack [--text F] [--image F] [--other F] [options]\n"
    "                                       pack up to three files into one payload\n"
    "                                       (a part that would pass 7080 bytes in\n"
    "                                       all is refused; --allow-partial leaves\n"
    "                                       it out, with a warning)\n"
    "       palvix unpack FILE [--out DIR]  split a payload as a scanner delivers it\n"
    "                                       into temp.txt, temp.img and temp.oth\n"
    "       palvix listen --port DEVICE [--baud N] [--out DIR] [--reconnect]\n"
    "              [--terminator CR|LF|CRLF|ETX|0xNN | --silence MS]\n"
    "                                       print a line per scan received\n"
    "       palvix send --port DEVICE [--baud N] [--cr] [--repeat N] [--pause MS]\n"
    "              text TEXT | file PATH | pack [--text F] [--image F] [--other F]\n"
    "              [--allow-partial]\n"
    "                                       send as a scanner does, to test a host\n"
    "       palvix ports                    list the serial ports: name, USB ids,\n"
    "                                       description, serial number, stable name\n"
    "       palvix batch FILE -o TEMPLATE [--csv] [--data-column C]\n"
    "              [--level-column C] [-j N] [options]\n"
    "                                       one symbol per line (or CSV record)\n"
    "                                       of FILE (\"-\": standard input)\n"
    "       palvix --help | -V, --version\n"
    "\n"
    "options (also as --name=VALUE, and -xVALUE for the short ones):\n"
    "  -o, --output FILE   where to write; \"-\": standard output (default: TempQr.bmp,\n"
    "                      .png or .svg here; standard output for the text types)\n"
    "  -t, --type TYPE     what to write (default: the type -o's extension names, else\n"
    "                      BMP); the types are listed below\n"
    "  -s, --scale N       pixels (dots) per module of the images and printers, 1 to\n"
    "                      100 (default: Scale of the settings file, else 1 for BMP\n"
    "                      and 3 for the others)\n"
    "  --size N            the same as -s N, as qrencode spells it\n"
    "  --size LENGTH       print exactly: the most whole dots per module with which\n"
    "                      the symbol and its quiet zone fit LENGTH (mm, cm or in,\n"
    "                      e.g. 20mm) at --dpi; instead of -s\n"
    "  -d, --dpi N         the printer's dots per inch, 1 to 9600, written into BMP\n"
    "                      and PNG (and sizing EPS, PDF and EMF)\n"
    "  --foreground RRGGBB[AA]  colour of the dark modules (default 000000)\n"
    "  --background RRGGBB[AA]  colour of the light modules (default FFFFFF); AA < FF\n"
    "                      is transparency (PNG, SVG, XPM); for the image types only\n"
    "  -l, --level L       error correction L, M, Q or H, or as in the settings\n"
    "                      file 7, 15, 25 or 30 (default M, or its ECCLevel)\n"
    "  -m, --margin N      quiet zone of the output in modules, 0 to 100 (default:\n"
    "                      0 for BMP, the library's own bitmap; 4 for the others,\n"
    "                      and for BMP with --dpi; 2 for -M and --rmqr)\n"
    "  --config FILE       read ECCLevel and Scale from section [QR] of FILE\n"
    "  --show              also draw the symbol on standard output (UTF8)\n"
    "  --invert            draw light modules dark and dark ones light\n"
    "  --info              print kind, version, level, mask, segments and data bits,\n"
    "                      and the module's size (in dots and mm with --dpi)\n"
    "\n"
    "types (default output: TempQr.EXT here; standard output for text and printers),\n"
    "each with an example after palvix text Hi:\n"
    "  BMP            1-bit bitmap, the library's own without -m  -o hi.bmp\n"
    "  PNG            1-bit grey; RGB(A) with colours     -t PNG --dpi 300 -o hi.png\n"
    "  PNG32          always 8-bit RGBA                   -t PNG32 -o hi.png\n"
    "  SVG            one path                            -t SVG -o hi.svg\n"
    "  EPS, PDF       one filled path, exact size         -t PDF --dpi 300 -s 4\n"
    "  XPM            X pixmap text                       -t XPM -o hi.xpm\n"
    "  EMF            Windows metafile (Office)           -t EMF -o hi.emf\n"
    "  UTF8, ANSIUTF8 half blocks, light modules drawn    -t ANSIUTF8\n"
    "  ANSI, ASCII    background colours; ## a dark one   -t ASCII\n"
    "  UTF8i, ANSIUTF8i, ASCIIi  the same, dark modules drawn   -t ASCIIi\n"
    "  ESCPOS         receipt printer raster (GS v 0)     -t ESCPOS -d 203 --size 2cm\n"
    "  ESCPOS-NATIVE  the printer's QR code (GS ( k)      -t ESCPOS-NATIVE -s 6\n"
    "  ZPL            label printer raster (^GFA)         -t ZPL -d 203 --size 20mm\n"
    "  ZPL-NATIVE     the printer's QR code (^BQN)        -t ZPL-NATIVE -s 6\n"
    "  TSPL           label printer raster (BITMAP)       -t TSPL -d 300 --size 1in\n"
    "  TSPL-NATIVE    the printer's QR code (QRCODE)      -t TSPL-NATIVE -s 6\n"
    "  A raster prints exactly this symbol; a NATIVE command makes the printer encode\n"
    "  the same data itself (same level and module size; version and mask its own).\n"
    "\n"
    "symbol options (text and file; qrencode's where it has them):\n"
    "  -v, --symversion N  the lowest version, 1 to 40 (default: the smallest that\n"
    "                      holds the data)\n"
    "  --strict-version    exactly the version of -v, or fail\n"
    "  -8, --8bit          the whole input as one byte segment\n"
    "  -k, --kanji         Shift-JIS pairs in Kanji mode where that is shorter\n"
    "  -M, --micro         Micro QR Code M1 to M4 (-v 1 to 4); quiet zone 2\n"
    "  --rmqr [HxW]        rectangular Micro QR Code, the smallest area or of height\n"
    "                      H and width W (e.g. 13x43; -v 1 to 32); quiet zone 2\n"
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
    "its colours on a terminal only, ANSI and ANSIUTF8 always. ASCII draws a dark\n"
    "module as ##. Scanners need the quiet zone: a BMP without -m has none.\n"
    "\n"
    "batch:\n"
    "  -o TEMPLATE         the file of each record: {n} its number from 1, {2} a\n"
    "                      column by number ({1}: the line), {name} by CSV header,\n"
    "                      {{ and }} braces; the type is -t or the extension\n"
    "                      e.g. palvix batch labels.csv --csv -o 'out/{sku}.png'\n"
    "  --csv               records are CSV, the first one the header\n"
    "  --data-column C     the column to encode (default: 'data', else the first)\n"
    "  --level-column C    each record's level (empty: -l)\n"
    "  -j, --jobs N        threads (default: one per core)\n"
    "  A failed record is reported by its line and the rest are made; a field that\n"
    "  would put a folder into a name is refused. Exit status 1 when one failed.\n"
    "\n"
    "listen and send:\n"
    "  --port DEVICE       the serial port, e.g. /dev/ttyUSB0 or COM3 (at most 259\n"
    "                      characters; 15 on Windows); 8 data bits, no parity,\n"
    "                      one stop bit\n"
    "  --baud N            line speed (default 9600)\n"
    "  --out DIR           listen, unpack: where the part files go (default: here)\n"
    "  --cr                send: end each scan with a carriage return\n"
    "  --repeat N          send: send the scan N times (default 1)\n"
    "  --pause MS          send: milliseconds between two scans (default 500)\n"
    "  --terminator T      listen: a scan ends with T (CR, LF, CRLF, ETX or a byte\n"
    "                      as 0xNN), which is taken off; pauses do not end it\n"
    "  --silence MS        listen: a scan ends after MS milliseconds without a byte\n"
    "                      (default 200; a final CR is taken off)\n"
    "  --reconnect         listen: when the device goes away, say so, open it again\n"
    "                      by its name once a second, and go on\n"
    "  listen prints \"scan N: B bytes (text T, image I, other O)\" for each scan and\n"
    "  runs until interrupted (Ctrl-C or SIGTERM), or without --reconnect until the\n"
    "  device goes away: the scan in hand is still printed; exits 0, or 1 when a\n"
    "  part file could not be written (said why) or the device went away.\n"
    "\n"
    "Prints the path of the file written. Exit status: 0 done, 1 failed, 2 usage.\n";

const char kTryHelp[] = "Try 'palvix --help'.";

bool IsTextType(OutputType type) {
    switch (type) {
        case OutputType::kUtf8: case OutputType::kAnsi: case OutputType::kAscii:
        case OutputType::kUtf8i: case OutputType::kAnsiUtf8: case OutputType::kAnsiUtf8i:
        case OutputType::kAsciii: return true;
        default: return false;
    }
}

bool IsPrinterType(OutputType type) {
    switch (type) {
        case OutputType::kEscPos: case OutputType::kEscPosNative: case OutputType::kZpl:
        case OutputType::kZplNative: case OutputType::kTspl: case OutputType::kTsplNative: return true;
        default: return false;
    }
}

bool HasColour(OutputType type) { return !IsTextType(type) && !IsPrinterType(type); }

int DefaultMargin(OutputType type) { return type == OutputType::kBmp ? 0 : 4; }

std::string DefaultOutput(OutputType type) {
    switch (type) {
        case OutputType::kBmp: return "TempQr.bmp";
        case OutputType::kPng: case OutputType::kPng32: return "TempQr.png";
        case OutputType::kSvg: return "TempQr.svg";
        case OutputType::kEps: return "TempQr.eps";
        case OutputType::kPdf: return "TempQr.pdf";
        case OutputType::kXpm: return "TempQr.xpm";
        case OutputType::kEmf: return "TempQr.emf";
        default: return "-";
    }
}

namespace {

// Any int: the range checks come with each option.
bool ParseInteger(const std::string& text, int* value) {
    auto parsed = WholeNumber(text, -2147483647L - 1, 2147483647L);
    if (parsed) *value = static_cast<int>(*parsed);
    return parsed.has_value();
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

// Every type by the name -t takes (any case), in the order --help lists them.
const struct {
    const char* name;
    OutputType type;
} kTypes[] = {{"BMP", OutputType::kBmp},
              {"PNG", OutputType::kPng},
              {"PNG32", OutputType::kPng32},
              {"SVG", OutputType::kSvg},
              {"EPS", OutputType::kEps},
              {"PDF", OutputType::kPdf},
              {"XPM", OutputType::kXpm},
              {"EMF", OutputType::kEmf},
              {"UTF8", OutputType::kUtf8},
              {"ANSI", OutputType::kAnsi},
              {"ASCII", OutputType::kAscii},
              {"UTF8i", OutputType::kUtf8i},
              {"ANSIUTF8", OutputType::kAnsiUtf8},
              {"ANSIUTF8i", OutputType::kAnsiUtf8i},
              {"ASCIIi", OutputType::kAsciii},
              {"ESCPOS", OutputType::kEscPos},
              {"ESCPOS-NATIVE", OutputType::kEscPosNative},
              {"ZPL", OutputType::kZpl},
              {"ZPL-NATIVE", OutputType::kZplNative},
              {"TSPL", OutputType::kTspl},
              {"TSPL-NATIVE", OutputType::kTsplNative}};

std::optional<OutputType> TypeNamed(const std::string& value) {
    for (const auto& type : kTypes)
        if (Upper(value) == Upper(type.name)) return type.type;
    return std::nullopt;
}

// "BMP, PNG, ... or TSPL-NATIVE".
std::string TypeNames() {
    std::string names;
    std::size_t count = sizeof kTypes / sizeof kTypes[0];
    for (std::size_t i = 0; i < count; ++i)
        names += std::string(i == 0 ? "" : i + 1 == count ? " or " : ", ") + kTypes[i].name;
    return names;
}

// A length with its unit, "20mm", "2 cm" or "0.8in", in millimetres.
std::optional<double> LengthInMillimetres(const std::string& value) {
    static const struct {
        const char* unit;
        double millimetres;
    } kUnits[] = {{"MM", 1.0}, {"CM", 10.0}, {"IN", 25.4}};
    char* end = nullptr;
    double number = std::strtod(value.c_str(), &end);
    if (end == value.c_str() || !(number > 0) || number > 10000) return std::nullopt;
    std::string unit = Upper(end);
    unit.erase(0, unit.find_first_not_of(' '));
    for (const auto& known : kUnits)
        if (unit == known.unit) return number * known.millimetres;
    return std::nullopt;
}

// RRGGBB or RRGGBBAA.
std::optional<Colour> ColourNamed(const std::string& value) {
    if ((value.size() != 6 && value.size() != 8) ||
        value.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    auto channel = [&](std::size_t at) {
        return static_cast<uint8_t>(std::strtoul(value.substr(at, 2).c_str(), nullptr, 16));
    };
    Colour colour{channel(0), channel(2), channel(4), 255};
    if (value.size() == 8) colour.alpha = channel(6);
    return colour;
}

std::optional<Command> CommandNamed(const std::string& name) {
    static const struct {
        const char* name;
        Command command;
    } kCommands[] = {{"text", Command::kText},     {"file", Command::kFile},
                     {"pack", Command::kPack},     {"listen", Command::kListen},
                     {"send", Command::kSend},     {"unpack", Command::kUnpack},
                     {"ports", Command::kPorts},
                     {"batch", Command::kBatch},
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
             if (!type) *error = "option '--type' takes " + TypeNames() + ", not '" + v + "'";
             if (type) o.type = *type;
             o.typeGiven = true;
             return type.has_value();
         }},
        {'s', {"--scale"},
         [](Options& o, const std::string& v, std::string* error) {
             int n = 0;
             if (!ParseNumber("--scale", v, 1, kMaxScale, "pixels per module", &n, error)) return false;
             o.scale = n;
             return true;
         }},
        {'l', {"--level", "--ecc"},
         [](Options& o, const std::string& v, std::string* error) {
             o.level = LevelNamed(v);
             if (!o.level) *error = std::string("option '--level' takes ") + kLevelChoices + ", not '" + v + "'";
             return o.level.has_value();
         }},
        {'m', {"--margin"},
         [](Options& o, const std::string& v, std::string* error) {
             int n = 0;
             if (!ParseNumber("--margin", v, 0, kMaxMargin, "modules", &n, error)) return false;
             o.margin = n;
             return true;
         }},
        {0, {"--config"},
         [](Options& o, const std::string& v, std::string* error) {
             if (v.empty()) *error = "option '--config' needs a file name";
             o.configPath = v;
             return !v.empty();
         }},
        // qrencode's --size is the scale; with a unit it is the printed length.
        {0, {"--size"},
         [](Options& o, const std::string& v, std::string* error) {
             int n = 0;
             if (ParseInteger(v, &n)) {
                 if (!ParseNumber("--scale", v, 1, kMaxScale, "pixels per module", &n, error)) return false;
                 o.scale = n;
                 return true;
             }
             o.lengthMm = LengthInMillimetres(v);
             o.lengthText = v;
             if (!o.lengthMm)
                 *error = "option '--size' takes a length in mm, cm or in (e.g. 20mm), not '" + v + "'";
             return o.lengthMm.has_value();
         }},
        {'d', {"--dpi"},
         [](Options& o, const std::string& v, std::string* error) {
             int n = 0;
             if (!ParseNumber("--dpi", v, 1, kMaxDpi, "dots per inch", &n, error)) return false;
             o.dpi = n;
             return true;
         }},
        {0, {"--foreground"},
         [](Options& o, const std::string& v, std::string* error) {
             auto colour = ColourNamed(v);
             if (!colour) *error = "option '--foreground' takes a colour RRGGBB or RRGGBBAA, not '" + v + "'";
             if (colour) o.foreground = *colour;
             o.colourGiven = true;
             return colour.has_value();
         }},
        {0, {"--background"},
         [](Options& o, const std::string& v, std::string* error) {
             auto colour = ColourNamed(v);
             if (!colour) *error = "option '--background' takes a colour RRGGBB or RRGGBBAA, not '" + v + "'";
             if (colour) o.background = *colour;
             o.colourGiven = true;
             return colour.has_value();
         }},
        // palvix batch.
        {0, {"--csv"}, nullptr, [](Options& o) { return &o.csv; }},
        {0, {"--data-column"},
         [](Options& o, const std::string& v, std::string* error) {
             if (v.empty()) *error = "option '--data-column' needs a column number or header";
             o.dataColumn = v;
             return !v.empty();
         }},
        {0, {"--level-column"},
         [](Options& o, const std::string& v, std::string* error) {
             if (v.empty()) *error = "option '--level-column' needs a column number or header";
             o.levelColumn = v;
             return !v.empty();
         }},
        {'j', {"--jobs"},
         [](Options& o, const std::string& v, std::string* error) {
             int n = 0;
             if (!ParseNumber("--jobs", v, 1, 1024, "threads", &n, error)) return false;
             o.jobs = n;
             return true;
         }},
        {0, {"--show"}, nullptr, [](Options& o) { return &o.show; }},
        {0, {"--invert"}, nullptr, [](Options& o) { return &o.invert; }},
        {0, {"--info"}, nullptr, [](Options& o) { return &o.info; }},
        {'v', {"--symversion"},
         [](Options& o, const std::string& v, std::string* error) {
             int n = 0;
             if (!ParseNumber("--symversion", v, 1, 40, "(the version)", &n, error)) return false;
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
             if (!ParseNumber("--mask", v, 0, 7, "(the mask)", &n, error)) return false;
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
        {0, {"--allow-partial"}, nullptr, [](Options& o) { return &o.allowPartial; }},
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

// The printing options that only make sense together.
bool CheckPrintOptions(const Options& options, std::string* error) {
    if (options.lengthMm && !options.dpi)
        *error = "option '--size' with a length needs the printer's --dpi";
    else if (options.lengthMm && options.scale)
        *error = "give either --size with a length or -s, not both";
    else if (options.lengthMm && IsTextType(options.type))
        *error = "option '--size' with a length is for images and printers, not the text types";
    else if (options.colourGiven && !HasColour(options.type))
        *error = "options '--foreground' and '--background' are for the image types, not the text "
                 "types or printers";
    else if (options.type == OutputType::kBmp && options.colourGiven &&
             (options.foreground.alpha != 255 || options.background.alpha != 255))
        *error = "a BMP has no transparency: give the colours as RRGGBB, or use -t PNG";
    else
        return true;
    return false;
}

// The image type a file name's extension names, if any (any case).
std::optional<OutputType> TypeOfExtension(const std::string& path) {
    static const struct {
        const char* extension;
        OutputType type;
    } kExtensions[] = {{".bmp", OutputType::kBmp}, {".png", OutputType::kPng}, {".svg", OutputType::kSvg},
                       {".eps", OutputType::kEps}, {".pdf", OutputType::kPdf}, {".xpm", OutputType::kXpm},
                       {".emf", OutputType::kEmf}, {".zpl", OutputType::kZpl}};
    for (const auto& known : kExtensions) {
        std::size_t length = std::strlen(known.extension);
        if (path.size() > length && Upper(path.substr(path.size() - length)) == Upper(known.extension))
            return known.type;
    }
    return std::nullopt;
}

// palvix batch writes the type -t names, or the one its template's
// extension names.
bool ChooseBatchType(Options* options, std::string* error) {
    if (options->outputPath.empty() || options->outputPath == "-") {
        *error = "'batch' needs -o TEMPLATE, a file name for each record such as 'labels/{n}.png'";
        return false;
    }
    if (options->typeGiven) return true;
    if (auto named = TypeOfExtension(options->outputPath)) {
        options->type = *named;
        return true;
    }
    *error = "give -t: the template '" + options->outputPath + "' ends in no extension of an image type";
    return false;
}

// text, file and pack write the type -t names; without it, the one the
// output file's extension names ("-o label.png" is a PNG), else BMP.
void ChooseType(Options* options) {
    if (options->typeGiven || options->outputPath.empty() || options->outputPath == "-") return;
    if (auto named = TypeOfExtension(options->outputPath)) options->type = *named;
}

// The symbol options that cannot go together, each one clear line.
bool CheckSymbolChoices(const Options& options, std::string* error) {
    const SymbolChoices& symbol = options.symbol;
    const struct {
        bool wrong;
        const char* message;
    } kRules[] = {
        // batch makes its symbols with the exports' own choices, one per record.
        {symbol.Any() && (options.command == Command::kPack || options.command == Command::kBatch),
         "the symbol options (-v, -8, -k, -M, -S, --mask, --eci, --gs1, --boost, --smallest, "
         "--rmqr) are for 'text' and 'file'"},
        {symbol.strictVersion && !symbol.version, "'--strict-version' needs the version: give -v N"},
        {symbol.structured && !symbol.version, "'-S' needs the largest version of its symbols: give -v N"},
        {symbol.eightBit && symbol.kanji, "'-8' (bytes only) and '-k' (Kanji) contradict each other"},
        {symbol.eightBit && symbol.smallest, "'-8' (bytes only) and '--smallest' contradict each other"},
        {symbol.micro && symbol.rmqr, "'-M' (Micro QR) and '--rmqr' name two kinds of symbol"},
        {symbol.structured && (symbol.micro || symbol.rmqr), "'-S' makes QR Code symbols only"},
        {symbol.micro && symbol.version && *symbol.version > 4, "'-M' takes -v 1 to 4 (M1 to M4)"},
        {symbol.rmqr && symbol.version && *symbol.version > 32, "'--rmqr' takes -v 1 to 32 (R7x43 to R17x139)"},
        {(symbol.micro || symbol.rmqr) && symbol.eightBit,
         "'-8' is for QR Code: Micro QR and rMQR always take the fewest-bits segments"},
        {(symbol.micro || symbol.rmqr) &&
             (options.type == OutputType::kEscPosNative || options.type == OutputType::kZplNative ||
              options.type == OutputType::kTsplNative),
         "the printers' own commands make QR Code only: give -t ESCPOS, ZPL or TSPL for a raster"},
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

std::optional<char> LevelNamed(const std::string& value) {
    static const struct {
        const char* name;
        char level;
    } kLevels[] = {{"L", 'L'}, {"M", 'M'}, {"Q", 'Q'}, {"H", 'H'},
                   {"7", 'L'}, {"15", 'M'}, {"25", 'Q'}, {"30", 'H'}};
    for (const auto& level : kLevels)
        if (Upper(value) == level.name) return level.level;
    return std::nullopt;
}

// What a first argument that names no command most likely meant.
std::string MissingCommand(const std::string& first) {
    if (first[0] != '-') return "unknown command '" + first + "': did you mean 'palvix text " + first + "'?";
    std::string name = first.substr(0, first[1] == '-' ? first.find('=') : 2);
    char letter = first[1] == '-' ? 0 : first[1];
    if (FindOption(Command::kPack, name, letter) != nullptr)
        return "missing command: did you mean 'palvix text ...' (or file, pack, batch) with " + name + "?";
    if (name == "--port" || name == "--baud")
        return "missing command: did you mean 'palvix send ...' or 'palvix listen ...' with " + name + "?";
    return "unknown option '" + name + "' and no command";
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string* error) {
    Options options;
    if (argc < 2) {
        *error = "missing command";
        return std::nullopt;
    }
    // --help and --version are obeyed wherever they stand (up to a "--").
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        auto asked = CommandNamed(argv[i]);
        if (argv[i][0] == '-' && asked) {
            options.command = *asked;
            return options;
        }
    }
    auto command = CommandNamed(argv[1]);
    if (!command) {
        *error = MissingCommand(argv[1]);
        return std::nullopt;
    }
    options.command = *command;
    if (options.command == Command::kListen || options.command == Command::kSend ||
        options.command == Command::kUnpack || options.command == Command::kPorts) {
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
                 (options.command == Command::kText ? "TEXT" : options.command == Command::kBatch ? "FILE of records (- for standard input)" : "PATH");
        return std::nullopt;
    }
    if (operands.size() > wanted) {
        *error = "unexpected argument '" + operands[wanted] + "'";
        return std::nullopt;
    }
    if (options.command == Command::kText) options.text = operands[0];
    if (options.command == Command::kFile || options.command == Command::kBatch) options.inputPath = operands[0];
    if (options.command == Command::kBatch && !ChooseBatchType(&options, error)) return std::nullopt;
    if (options.command != Command::kBatch) ChooseType(&options);
    if (options.outputPath.empty()) options.outputPath = DefaultOutput(options.type);
    // A symbol sized for printing gets its quiet zone, a BMP too.
    options.marginGiven = options.margin.has_value();
    if (!options.margin) options.margin = options.dpi ? 4 : DefaultMargin(options.type);
    if (!CheckPrintOptions(options, error)) return std::nullopt;
    if (!CheckSymbolChoices(options, error)) return std::nullopt;
    return options;
}
