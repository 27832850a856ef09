// The command line of the palvix tool, in the conventions of qrencode:
// -o/--output, -s/--scale, -l/--level, -m/--margin, -t/--type, -V/--version,
// each also as --name=VALUE and -xVALUE.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class Command { kHelp, kVersion, kText, kFile, kPack, kListen, kSend, kUnpack, kPorts, kBatch };

// What the symbol is written as. The printer languages come as a raster
// image of this very symbol and as the printer's own QR command (Native).
enum class OutputType {
    kBmp, kPng, kSvg, kUtf8, kAnsi, kAscii,
    kPng32, kEps, kPdf, kXpm, kEmf, kUtf8i, kAnsiUtf8, kAnsiUtf8i, kAsciii,
    kEscPos, kEscPosNative, kZpl, kZplNative, kTspl, kTsplNative,
};

// True for the types drawn as text (they go to standard output by default).
bool IsTextType(OutputType type);
// True for the printer languages (standard output by default, as for lp -o raw).
bool IsPrinterType(OutputType type);
// True for the types that take --foreground and --background.
bool HasColour(OutputType type);

// A colour as qrencode spells it: RRGGBB or RRGGBBAA in hexadecimal.
struct Colour {
    uint8_t red = 0, green = 0, blue = 0, alpha = 255;
    bool operator==(const Colour& other) const {
        return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
    }
};
inline constexpr Colour kBlack{0, 0, 0, 255};
inline constexpr Colour kWhite{255, 255, 255, 255};

// What qrencode's symbol options ask for (text and file); none given: the
// exports' own symbol.
struct SymbolChoices {
    std::optional<int> version;  // -v: the lowest version
    bool strictVersion = false;  // --strict-version: exactly -v
    bool eightBit = false;       // -8: one byte segment
    bool kanji = false;          // -k: Shift-JIS pairs in Kanji mode
    bool micro = false;          // -M, --micro
    bool rmqr = false;           // --rmqr[=HxW]
    std::string rmqrSize;        // HxW, empty for the smallest
    bool structured = false;     // -S: NAME-01.EXT, NAME-02.EXT, ...
    std::optional<int> mask;     // --mask N
    std::optional<int> eci;      // --eci: kEciNone, kEciUtf8 or a designator 0-999999
    bool gs1 = false;            // --gs1: FNC1 in first position
    bool boost = false;          // --boost
    bool smallest = false;       // --smallest

    bool Any() const {
        return version || strictVersion || eightBit || kanji || micro || rmqr || structured || mask ||
               eci || gs1 || boost || smallest;
    }
};

// --eci values other than a designator.
inline constexpr int kEciNone = -1;
inline constexpr int kEciUtf8 = -2;

struct Options {
    Command command = Command::kHelp;
    std::string text;       // palvix text TEXT ("-" reads standard input)
    std::string inputPath;  // palvix file PATH ("-" reads standard input)
    std::string textPart, imagePart, otherPart;  // palvix pack
    OutputType type = OutputType::kBmp;
    std::string outputPath;  // empty: the type's default; "-": standard output
    std::optional<char> level;  // -l: 'L', 'M', 'Q' or 'H'
    std::optional<int> scale;
    std::optional<int> margin;  // quiet zone of the output, in modules
    bool marginGiven = false;   // -m was on the command line
    std::string configPath;
    bool show = false;    // also draw the symbol on standard output
    bool invert = false;  // light modules dark, dark ones light
    bool info = false;    // print version, level, mask, segments, data bits
    bool allowPartial = false;  // pack: make the payload without a part that does not fit
    std::vector<std::string> commandArguments;  // everything after listen, send, unpack, ports
    // Printing: dots per inch, and the length the symbol and its quiet zone
    // must fit (--size 20mm), in millimetres, with the text as given.
    std::optional<int> dpi;
    std::optional<double> lengthMm;
    std::string lengthText;
    Colour foreground = kBlack, background = kWhite;
    bool colourGiven = false;
    // palvix batch: the records (inputPath), CSV or one a line, the columns
    // of the data and of each record's level, and the threads.
    bool csv = false;
    std::string dataColumn, levelColumn;
    std::optional<int> jobs;
    bool typeGiven = false;
    SymbolChoices symbol;
};

// The level ('L', 'M', 'Q' or 'H') that -l and a batch's level column name:
// its letter in either case, or the ECCLevel value of Tessival.ini for it.
std::optional<char> LevelNamed(const std::string& value);
// What LevelNamed takes, for messages.
inline constexpr char kLevelChoices[] = "L, M, Q or H (or 7, 15, 25 or 30)";

// Parses argv; on a mistake returns nothing and sets error to one line.
std::optional<Options> ParseOptions(int argc, char** argv, std::string* error);

// The margin the output gets when -m is not given: none for BMP, so that the
// bitmap is the library's own, and the usual four modules for the others.
int DefaultMargin(OutputType type);

// The output when -o is not given: TempQr.<ext> for the image types,
// standard output ("-") for the text types.
std::string DefaultOutput(OutputType type);

inline constexpr int kMaxMargin = 100;
inline constexpr int kMaxScale = 100;
inline constexpr int kMaxDpi = 9600;
// Pixels per module of the image types other than BMP without -s, as qrencode.
inline constexpr int kImageDefaultScale = 3;

extern const char kUsage[];
extern const char kTryHelp[];
