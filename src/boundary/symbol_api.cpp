// The symbol in memory for new programs: every call brings its own encoder on
// its own stack, so no settings, no default paths, no shared buffer and no
// lock are involved, and any number of threads may encode at once.
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "encoder/bitmap_writer.h"
#include "encoder/module_matrix.h"
#include "encoder/symbol_encoder.h"
#include "palvix.h"

struct PalvixSymbol {
    EncodedSymbol symbol;
};

namespace {

// The ECCLevel setting that selects each level in the settings file, so that
// the level goes through the very mapping the exports use.
bool EccSettingOfLevel(char level, int32_t* setting) {
    switch (level) {
        case 'L': *setting = 7; return true;
        case 'M': *setting = 15; return true;
        case 'Q': *setting = 25; return true;
        case 'H': *setting = 30; return true;
        default: return false;
    }
}

PalvixStatus StatusOf(EncodeStatus status) {
    switch (status) {
        case EncodeStatus::kEncoded: return PALVIX_OK;
        case EncodeStatus::kEmptyInput: return PALVIX_EMPTY;
        case EncodeStatus::kTooLong: return PALVIX_TOO_LONG;
        case EncodeStatus::kNoMemory: return PALVIX_NO_MEMORY;
        default: return PALVIX_BAD_ARGUMENT;
    }
}

PalvixStatus Encode(const void* data, size_t length, char level, PalvixSymbol** symbol) {
    if (symbol == nullptr) return PALVIX_BAD_ARGUMENT;
    *symbol = nullptr;
    int32_t setting = 0;
    if (!EccSettingOfLevel(level, &setting)) return PALVIX_BAD_ARGUMENT;
    if (length == 0) return PALVIX_EMPTY;
    if (data == nullptr) return PALVIX_BAD_ARGUMENT;
    // No symbol holds more bytes than the encoder's input buffer takes.
    if (length > static_cast<size_t>(kMaxInputBytes)) return PALVIX_TOO_LONG;

    SymbolEncoder encoder{SymbolEncoder::ForOneEncode{}};
    encoder.eccSetting = setting;
    std::memcpy(encoder.inputBytes, data, length);
    PalvixSymbol made;
    EncodeStatus status = encoder.EncodeToMatrix(static_cast<int32_t>(length), &made.symbol);
    if (status != EncodeStatus::kEncoded) return StatusOf(status);
    *symbol = new (std::nothrow) PalvixSymbol(std::move(made));
    return *symbol == nullptr ? PALVIX_NO_MEMORY : PALVIX_OK;
}

// The margin's light modules on every side, at the scale: the same layout as
// the exports' bitmap, of a symbol margin modules wider on each side.
PalvixStatus Bitmap(const PalvixSymbol* symbol, int32_t scale, int32_t margin, void** bytes,
                    size_t* length) {
    if (bytes == nullptr || length == nullptr) return PALVIX_BAD_ARGUMENT;
    *bytes = nullptr;
    *length = 0;
    if (symbol == nullptr || scale < 1 || margin < 0) return PALVIX_BAD_ARGUMENT;
    const ModuleMatrix& matrix = symbol->symbol.matrix;
    int64_t framedSide = int64_t{matrix.side} + 2 * int64_t{margin};
    BitmapLayout layout;
    if (framedSide > std::numeric_limits<int32_t>::max() ||
        !PlanBitmap(static_cast<int32_t>(framedSide), scale, &layout))
        return PALVIX_BAD_ARGUMENT;
    auto* out = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(layout.fileSize)));
    if (out == nullptr) return PALVIX_NO_MEMORY;
    RenderFramedBitmap(matrix.cells.get(), matrix.side, scale, margin, layout, out);
    *bytes = out;
    *length = static_cast<size_t>(layout.fileSize);
    return PALVIX_OK;
}

}  // namespace

// Nothing below allocates with a throwing new; the catches keep any C++
// exception from reaching a C caller all the same, as the six exports do.
extern "C" {

PalvixStatus PALVIX_CALL palvix_encode(const void* data, size_t length, char level,
                                       PalvixSymbol** symbol) {
    try {
        return Encode(data, length, level, symbol);
    } catch (...) {
        return PALVIX_NO_MEMORY;
    }
}

int32_t PALVIX_CALL palvix_symbol_side(const PalvixSymbol* symbol) {
    return symbol == nullptr ? 0 : symbol->symbol.matrix.side;
}

int32_t PALVIX_CALL palvix_symbol_module(const PalvixSymbol* symbol, int32_t x, int32_t y) {
    if (symbol == nullptr) return 0;
    const ModuleMatrix& matrix = symbol->symbol.matrix;
    if (x < 0 || y < 0 || x >= matrix.side || y >= matrix.side) return 0;
    return matrix.At(y, x);
}

int32_t PALVIX_CALL palvix_symbol_version(const PalvixSymbol* symbol) {
    return symbol == nullptr ? 0 : symbol->symbol.version;
}

int32_t PALVIX_CALL palvix_symbol_mask(const PalvixSymbol* symbol) {
    return symbol == nullptr ? -1 : symbol->symbol.mask;
}

void PALVIX_CALL palvix_symbol_free(PalvixSymbol* symbol) { delete symbol; }

PalvixStatus PALVIX_CALL palvix_symbol_bmp(const PalvixSymbol* symbol, int32_t scale,
                                           int32_t margin, void** bytes, size_t* length) {
    try {
        return Bitmap(symbol, scale, margin, bytes, length);
    } catch (...) {
        return PALVIX_NO_MEMORY;
    }
}

void PALVIX_CALL palvix_free(void* bytes) { std::free(bytes); }

}  // extern "C"
