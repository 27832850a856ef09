// qrencode's other text types, from the UTF8 drawing:
//   ANSIUTF8:  UTF8 with its colours always set (white blocks on black);
//   ANSIUTF8i: the dark modules drawn as blocks, black on white.
#include "symbol_drawing.h"

namespace {

constexpr char kWhiteOnBlack[] = "\x1b[97;40m", kBlackOnWhite[] = "\x1b[30;107m";

}  // namespace

std::string DrawUtf8Blocks(const ModuleGrid& grid, const DrawStyle& style, bool inverted, bool ansiColours) {
    DrawStyle drawn = style;
    drawn.invert = style.invert != inverted;
    drawn.colour = ansiColours;
    std::string text = DrawUtf8(grid, drawn);
    if (!inverted || !ansiColours) return text;
    std::string swapped;
    std::string::size_type from = 0, at;
    const std::string find = kWhiteOnBlack;
    while ((at = text.find(find, from)) != std::string::npos) {
        swapped.append(text, from, at - from).append(kBlackOnWhite);
        from = at + find.size();
    }
    return swapped.append(text, from, std::string::npos);
}
