#include "terminal_preview.h"

namespace {

constexpr int kQuietZone = 4;

// Dark at module (row, column); everything outside the symbol is light.
bool Dark(const ModuleMatrix& symbol, int row, int column) {
    if (row < 0 || column < 0 || row >= symbol.side || column >= symbol.side) return false;
    return symbol.At(row, column) != 0;
}

// ANSI colours: black and bright white, as foreground and as background.
constexpr int kBlackText = 30, kWhiteText = 97, kBlackBackground = 40, kWhiteBackground = 107;

}  // namespace

void ShowSymbol(const ModuleMatrix& symbol, bool inverted, std::FILE* out) {
    const int first = -kQuietZone;
    const int last = symbol.side + kQuietZone;  // one past the last module shown
    for (int row = first; row < last; row += 2) {
        for (int column = first; column < last; ++column) {
            bool top = Dark(symbol, row, column) != inverted;
            bool bottom = (row + 1 < last && Dark(symbol, row + 1, column)) != inverted;
            // Upper half block: foreground paints the top module, background the bottom.
            std::fprintf(out, "\x1b[%d;%dm\xe2\x96\x80", top ? kBlackText : kWhiteText,
                         bottom ? kBlackBackground : kWhiteBackground);
        }
        std::fputs("\x1b[0m\n", out);
    }
}
