// The command line of the palvix tool.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class Command { kHelp, kVersion, kText, kFile, kPack, kListen };

struct Options {
    Command command = Command::kHelp;
    std::string text;       // palvix text TEXT ("-" reads standard input)
    std::string inputPath;  // palvix file PATH
    std::string textPart, imagePart, otherPart;  // palvix pack
    std::string outputPath = "TempQr.bmp";
    std::optional<int> ecc;
    std::optional<int> scale;
    std::string configPath;
    bool show = false;    // draw the symbol in the terminal
    bool invert = false;  // ... light on dark
    bool info = false;    // print version, level, mask, segments, data bits
    std::optional<int> margin;  // also write a copy with this quiet zone
    std::vector<std::string> listenArguments;  // everything after "listen"
};

// Parses argv; on a mistake returns nothing and sets error to a message.
std::optional<Options> ParseOptions(int argc, char** argv, std::string* error);

extern const char kUsage[];
