// The symbol in memory for new programs: every call brings its own encoder on
// its own stack, so no settings, no default paths, no shared buffer and no
// lock are involved, and any number of threads may encode at once.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "encoder/bitmap_writer.h"
#include "encoder/capacity_tables.h"
#include "encoder/qr_pipeline.h"
#include "palvix.h"

static_assert(sizeof(PalvixOptions) == PALVIX_OPTIONS_SIZE_1,
              "the first options structure is fixed: add fields at its end, with a new size");

// A square symbol's cells are its matrix's; width and height let a symbol
// kind that is not square be carried the same way.
struct PalvixSymbol {
    int32_t kind = PALVIX_KIND_QR;
    int32_t width = 0;
    int32_t height = 0;
    QrSymbol qr;
};

struct PalvixSymbols {
    std::vector<std::unique_ptr<PalvixSymbol>> symbols;
};

namespace {

bool LevelIndex(char level, int32_t* index) {
    switch (level) {
        case 'L': *index = kLevelL; return true;
        case 'M': *index = kLevelM; return true;
        case 'Q': *index = kLevelQ; return true;
        case 'H': *index = kLevelH; return true;
        default: return false;
    }
}

char LevelLetter(int32_t level) { return "MLQH"[level]; }

PalvixStatus StatusOf(EncodeStatus status) {
    switch (status) {
        case EncodeStatus::kEncoded: return PALVIX_OK;
        case EncodeStatus::kEmptyInput: return PALVIX_EMPTY;
        case EncodeStatus::kTooLong: return PALVIX_TOO_LONG;
        case EncodeStatus::kNoMemory: return PALVIX_NO_MEMORY;
        case EncodeStatus::kBadOption: return PALVIX_BAD_OPTION;
        case EncodeStatus::kVersionTooSmall: return PALVIX_VERSION_TOO_SMALL;
        case EncodeStatus::kNotShiftJis: return PALVIX_NOT_SHIFT_JIS;
        default: return PALVIX_BAD_ARGUMENT;
    }
}

void FillDefaults(PalvixOptions* options) {
    std::memset(options, 0, sizeof *options);
    options->size = sizeof *options;
    options->kind = PALVIX_KIND_QR;
    options->level = 'M';
    options->segmentation = PALVIX_SEGMENTATION_COMPATIBLE;
    options->eci = PALVIX_ECI_NONE;
    options->kanji = PALVIX_KANJI_NONE;
    options->min_version = kMinVersion;
    options->max_version = kMaxVersion;
    options->mask = -1;
    options->fnc1 = PALVIX_FNC1_NONE;
}

// The caller's options as the encoder takes them; the statuses of options
// the encoder never sees (the kind, the level's letter, enum values) here.
PalvixStatus TranslateOptions(const PalvixOptions* given, SymbolOptions* options) {
    PalvixOptions defaults;
    FillDefaults(&defaults);
    if (given == nullptr) given = &defaults;
    if (given->size < PALVIX_OPTIONS_SIZE_1) return PALVIX_BAD_OPTION;
    if (given->kind == PALVIX_KIND_MICRO_QR || given->kind == PALVIX_KIND_RMQR)
        return PALVIX_UNSUPPORTED_KIND;
    if (given->kind != PALVIX_KIND_QR || given->rmqr_height != 0 || given->rmqr_width != 0)
        return PALVIX_BAD_OPTION;
    if (!LevelIndex(given->level, &options->level)) return PALVIX_BAD_OPTION;
    if (given->segmentation < PALVIX_SEGMENTATION_COMPATIBLE || given->segmentation > PALVIX_SEGMENTATION_BYTES ||
        given->eci < PALVIX_ECI_NONE || given->eci > PALVIX_ECI_DESIGNATOR ||
        given->kanji < PALVIX_KANJI_NONE || given->kanji > PALVIX_KANJI_ALL ||
        given->fnc1 < PALVIX_FNC1_NONE || given->fnc1 > PALVIX_FNC1_SECOND)
        return PALVIX_BAD_OPTION;
    options->segmentation = static_cast<Segmentation>(given->segmentation);
    options->eci = static_cast<EciPolicy>(given->eci);
    options->eciDesignator = given->eci_designator;
    options->kanji = static_cast<KanjiUse>(given->kanji);
    options->lowestVersion = given->min_version;
    options->highestVersion = given->max_version;
    options->mask = given->mask;
    options->boost = given->boost != 0;
    options->fnc1 = static_cast<Fnc1>(given->fnc1);
    options->applicationIndicator = given->application_indicator;
    options->structuredAppend = given->structured_append != 0;
    return StatusOf(CheckOptions(*options));
}

PalvixStatus EncodeList(const void* data, size_t length, const PalvixOptions* given,
                        std::vector<std::unique_ptr<PalvixSymbol>>* made) {
    SymbolOptions options;
    PalvixStatus checked = TranslateOptions(given, &options);
    if (checked != PALVIX_OK) return checked;
    if (length == 0) return PALVIX_EMPTY;
    if (data == nullptr) return PALVIX_BAD_ARGUMENT;
    std::vector<QrSymbol> symbols;
    EncodeStatus status = EncodeQrSymbols(static_cast<const uint8_t*>(data), length, options, &symbols);
    if (status != EncodeStatus::kEncoded) return StatusOf(status);
    for (QrSymbol& qr : symbols) {
        std::unique_ptr<PalvixSymbol> symbol(new (std::nothrow) PalvixSymbol);
        if (!symbol) return PALVIX_NO_MEMORY;
        symbol->width = symbol->height = qr.matrix.side;
        symbol->qr = std::move(qr);
        made->push_back(std::move(symbol));
    }
    return PALVIX_OK;
}

PalvixStatus EncodeOne(const void* data, size_t length, const PalvixOptions* options, PalvixSymbol** symbol) {
    if (symbol == nullptr) return PALVIX_BAD_ARGUMENT;
    *symbol = nullptr;
    if (options != nullptr && options->size >= PALVIX_OPTIONS_SIZE_1 && options->structured_append != 0)
        return PALVIX_BAD_OPTION;
    std::vector<std::unique_ptr<PalvixSymbol>> made;
    PalvixStatus status = EncodeList(data, length, options, &made);
    if (status == PALVIX_OK) *symbol = made.front().release();
    return status;
}

// The exports' choice at the level is the pipeline's default configuration.
PalvixStatus Encode(const void* data, size_t length, char level, PalvixSymbol** symbol) {
    if (symbol == nullptr) return PALVIX_BAD_ARGUMENT;
    *symbol = nullptr;
    int32_t index = 0;
    if (!LevelIndex(level, &index)) return PALVIX_BAD_ARGUMENT;
    if (length == 0) return PALVIX_EMPTY;
    if (data == nullptr) return PALVIX_BAD_ARGUMENT;
    PalvixOptions options;
    FillDefaults(&options);
    options.level = level;
    return EncodeOne(data, length, &options, symbol);
}

// The margin's light modules on every side, at the scale: the same layout as
// the exports' bitmap, of a symbol margin modules wider on each side.
PalvixStatus Bitmap(const PalvixSymbol* symbol, int32_t scale, int32_t margin, void** bytes,
                    size_t* length) {
    if (bytes == nullptr || length == nullptr) return PALVIX_BAD_ARGUMENT;
    *bytes = nullptr;
    *length = 0;
    if (symbol == nullptr || scale < 1 || margin < 0) return PALVIX_BAD_ARGUMENT;
    if (symbol->width != symbol->height) return PALVIX_UNSUPPORTED_KIND;  // a BMP of one side only
    const ModuleMatrix& matrix = symbol->qr.matrix;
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

// The mode indicator of each mode the encoder numbers 1 to 4.
int32_t ModeIndicatorOf(int32_t mode) { return static_cast<int32_t>(ModeIndicator(mode)); }

}  // namespace

// Nothing below allocates with a throwing new but the lists; the catches keep
// any C++ exception from reaching a C caller, as the six exports do.
extern "C" {

PalvixStatus PALVIX_CALL palvix_encode(const void* data, size_t length, char level,
                                       PalvixSymbol** symbol) {
    try {
        return Encode(data, length, level, symbol);
    } catch (...) {
        if (symbol != nullptr) *symbol = nullptr;
        return PALVIX_NO_MEMORY;
    }
}

PalvixStatus PALVIX_CALL palvix_options_init(PalvixOptions* options, uint32_t size) {
    if (options == nullptr) return PALVIX_BAD_ARGUMENT;
    if (size < PALVIX_OPTIONS_SIZE_1) return PALVIX_BAD_OPTION;
    PalvixOptions defaults;
    FillDefaults(&defaults);
    std::memset(options, 0, size);
    std::memcpy(options, &defaults, sizeof defaults < size ? sizeof defaults : size);
    options->size = size;
    return PALVIX_OK;
}

PalvixStatus PALVIX_CALL palvix_encode_with_options(const void* data, size_t length,
                                                    const PalvixOptions* options,
                                                    PalvixSymbol** symbol) {
    try {
        return EncodeOne(data, length, options, symbol);
    } catch (...) {
        if (symbol != nullptr) *symbol = nullptr;
        return PALVIX_NO_MEMORY;
    }
}

PalvixStatus PALVIX_CALL palvix_encode_symbols(const void* data, size_t length,
                                               const PalvixOptions* options,
                                               PalvixSymbols** symbols) {
    if (symbols == nullptr) return PALVIX_BAD_ARGUMENT;
    *symbols = nullptr;
    try {
        std::unique_ptr<PalvixSymbols> list(new PalvixSymbols);
        PalvixStatus status = EncodeList(data, length, options, &list->symbols);
        if (status == PALVIX_OK) *symbols = list.release();
        return status;
    } catch (...) {
        return PALVIX_NO_MEMORY;
    }
}

int32_t PALVIX_CALL palvix_symbols_count(const PalvixSymbols* symbols) {
    return symbols == nullptr ? 0 : static_cast<int32_t>(symbols->symbols.size());
}

const PalvixSymbol* PALVIX_CALL palvix_symbols_at(const PalvixSymbols* symbols, int32_t index) {
    if (symbols == nullptr || index < 0 || index >= palvix_symbols_count(symbols)) return nullptr;
    return symbols->symbols[static_cast<size_t>(index)].get();
}

void PALVIX_CALL palvix_symbols_free(PalvixSymbols* symbols) { delete symbols; }

int32_t PALVIX_CALL palvix_symbol_side(const PalvixSymbol* symbol) {
    if (symbol == nullptr || symbol->width != symbol->height) return 0;
    return symbol->width;
}

int32_t PALVIX_CALL palvix_symbol_kind(const PalvixSymbol* symbol) {
    return symbol == nullptr ? -1 : symbol->kind;
}

int32_t PALVIX_CALL palvix_symbol_width(const PalvixSymbol* symbol) {
    return symbol == nullptr ? 0 : symbol->width;
}

int32_t PALVIX_CALL palvix_symbol_height(const PalvixSymbol* symbol) {
    return symbol == nullptr ? 0 : symbol->height;
}

int32_t PALVIX_CALL palvix_symbol_module(const PalvixSymbol* symbol, int32_t x, int32_t y) {
    if (symbol == nullptr) return 0;
    if (x < 0 || y < 0 || x >= symbol->width || y >= symbol->height) return 0;
    return symbol->qr.matrix.cells[static_cast<size_t>(y) * static_cast<size_t>(symbol->width) +
                                   static_cast<size_t>(x)];
}

int32_t PALVIX_CALL palvix_symbol_version(const PalvixSymbol* symbol) {
    return symbol == nullptr ? 0 : symbol->qr.version;
}

int32_t PALVIX_CALL palvix_symbol_mask(const PalvixSymbol* symbol) {
    return symbol == nullptr ? -1 : symbol->qr.mask;
}

char PALVIX_CALL palvix_symbol_level(const PalvixSymbol* symbol) {
    return symbol == nullptr ? '\0' : LevelLetter(symbol->qr.level);
}

int32_t PALVIX_CALL palvix_symbol_segment_count(const PalvixSymbol* symbol) {
    return symbol == nullptr ? 0 : static_cast<int32_t>(symbol->qr.segments.size());
}

int32_t PALVIX_CALL palvix_symbol_segment(const PalvixSymbol* symbol, int32_t index, int32_t* mode,
                                          int32_t* characters) {
    if (index < 0 || index >= palvix_symbol_segment_count(symbol)) return 0;
    const SegmentSummary& segment = symbol->qr.segments[static_cast<size_t>(index)];
    if (mode != nullptr) *mode = ModeIndicatorOf(segment.mode);
    if (characters != nullptr) *characters = segment.characters;
    return 1;
}

int32_t PALVIX_CALL palvix_symbol_sequence(const PalvixSymbol* symbol, int32_t* position,
                                           int32_t* total, int32_t* parity) {
    if (symbol == nullptr || symbol->qr.sequence.total <= 1) return 0;
    const SequenceHeader& sequence = symbol->qr.sequence;
    if (position != nullptr) *position = sequence.position;
    if (total != nullptr) *total = sequence.total;
    if (parity != nullptr) *parity = sequence.parity;
    return 1;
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
