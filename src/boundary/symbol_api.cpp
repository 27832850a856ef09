// The symbol in memory for new programs: every call brings its own encoder on
// its own stack, so no settings, no default paths, no shared buffer and no
// lock are involved, and any number of threads may encode at once.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "encoder/bitmap_writer.h"
#include "encoder/capacity_tables.h"
#include "encoder/character_sets.h"
#include "encoder/kind_symbol.h"
#include "encoder/level_names.h"
#include "encoder/micro_qr.h"
#include "encoder/qr_pipeline.h"
#include "encoder/rmqr.h"
#include "palvix.h"

static_assert(sizeof(PalvixOptions) == PALVIX_OPTIONS_SIZE_1,
              "the first options structure is fixed: add fields at its end, with a new size");

// What every kind of symbol reports, and its modules: a QR Code symbol's are
// its matrix's, a Micro QR or rMQR symbol's (width x height, row-major) its
// own.
struct PalvixSymbol {
    int32_t kind = PALVIX_KIND_QR;
    int32_t width = 0;
    int32_t height = 0;
    int32_t version = 0;      // QR 1-40, Micro QR 1-4 (M1-M4), rMQR 1-32 (R7x43-R17x139)
    std::string versionName;  // "10", "M2", "R13x43"
    char level = 0;
    int32_t mask = 0;
    std::vector<SegmentSummary> segments;  // the QR encoder's mode numbers
    SequenceHeader sequence;
    QrSymbol qr;                        // QR Code only
    std::vector<uint8_t> kindModules;  // Micro QR and rMQR only

    const uint8_t* Modules() const {
        return kind == PALVIX_KIND_QR ? qr.matrix.cells.get() : kindModules.data();
    }
};

struct PalvixSymbols {
    std::vector<std::unique_ptr<PalvixSymbol>> symbols;
};

namespace {

bool LevelIndex(char level, int32_t* index) {
    EccLevel found = kLevelM;
    if (!EccLevelFromLetter(level, &found)) return false;
    *index = found;
    return true;
}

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

std::unique_ptr<PalvixSymbol> SymbolOfQr(QrSymbol qr) {
    std::unique_ptr<PalvixSymbol> symbol(new (std::nothrow) PalvixSymbol);
    if (!symbol) return nullptr;
    symbol->width = symbol->height = qr.matrix.side;
    symbol->version = qr.version;
    symbol->versionName = std::to_string(qr.version);
    symbol->level = LetterOfLevel(qr.level);
    symbol->mask = qr.mask;
    symbol->segments = std::move(qr.segments);
    symbol->sequence = qr.sequence;
    symbol->qr = std::move(qr);
    return symbol;
}

// The one symbol most calls make, encoded with no list around it.
PalvixStatus EncodeQrOne(const uint8_t* data, size_t length, const PalvixOptions* given, PalvixSymbol** made) {
    SymbolOptions options;
    PalvixStatus checked = TranslateOptions(given, &options);
    if (checked != PALVIX_OK) return checked;
    if (length == 0) return PALVIX_EMPTY;
    if (data == nullptr) return PALVIX_BAD_ARGUMENT;
    QrSymbol qr;
    EncodeStatus status = EncodeWholeQrSymbol(data, length, options, &qr);
    if (status != EncodeStatus::kEncoded) return StatusOf(status);
    std::unique_ptr<PalvixSymbol> symbol = SymbolOfQr(std::move(qr));
    if (!symbol) return PALVIX_NO_MEMORY;
    *made = symbol.release();
    return PALVIX_OK;
}

PalvixStatus EncodeQrList(const uint8_t* data, size_t length, const PalvixOptions* given,
                          std::vector<std::unique_ptr<PalvixSymbol>>* made) {
    SymbolOptions options;
    PalvixStatus checked = TranslateOptions(given, &options);
    if (checked != PALVIX_OK) return checked;
    if (length == 0) return PALVIX_EMPTY;
    if (data == nullptr) return PALVIX_BAD_ARGUMENT;
    std::vector<QrSymbol> symbols;
    EncodeStatus status = EncodeQrSymbols(data, length, options, &symbols);
    if (status != EncodeStatus::kEncoded) return StatusOf(status);
    for (QrSymbol& qr : symbols) {
        std::unique_ptr<PalvixSymbol> symbol = SymbolOfQr(std::move(qr));
        if (!symbol) return PALVIX_NO_MEMORY;
        made->push_back(std::move(symbol));
    }
    return PALVIX_OK;
}

// ---- Micro QR and rMQR: their own encoders, which always take the fewest
// bits over the four modes (so the compatible and the smallest segmentation
// are the same for them) and have no structured append.

PalvixStatus StatusOf(KindStatus status) {
    switch (status) {
        case KindStatus::kEncoded: return PALVIX_OK;
        case KindStatus::kEmptyInput: return PALVIX_EMPTY;
        case KindStatus::kTooLong: return PALVIX_TOO_LONG;
        case KindStatus::kLevelNotAllowed: return PALVIX_LEVEL_NOT_ALLOWED;
        case KindStatus::kVersionOutOfRange:
        case KindStatus::kBadOption: return PALVIX_BAD_OPTION;
    }
    return PALVIX_BAD_OPTION;
}

// The highest version of the QR defaults (40) leaves the range open at the
// top, so that min_version alone (the tool's -v without --strict-version)
// means "this version or larger" for every kind.
int32_t KindUpperBound(int32_t maxVersion) { return maxVersion == kMaxVersion ? 0 : maxVersion; }

// The ECI designator the policy gives for these bytes, -1 for none.
int32_t EciDesignatorOf(const PalvixOptions& given, const uint8_t* data, size_t length) {
    switch (given.eci) {
        case PALVIX_ECI_UTF8_WHEN_NEEDED:
            return HasNonAscii(data, length) && IsUtf8(data, length) ? kUtf8Designator : -1;
        case PALVIX_ECI_UTF8: return kUtf8Designator;
        case PALVIX_ECI_DESIGNATOR:
            return given.eci_designator >= 0 && given.eci_designator <= kMaxEciDesignator ? given.eci_designator
                                                                                         : -2;
        default: return -1;
    }
}

// The request of the options for these bytes, or the status of options that
// neither kind has.
PalvixStatus TranslateKindOptions(const PalvixOptions& given, const uint8_t* data, size_t length,
                                  KindRequest* request) {
    int32_t index = 0;
    if (!LevelIndex(given.level, &index)) return PALVIX_BAD_OPTION;
    // Both encoders segment for the fewest bits; a single byte segment they
    // do not make, nor a sequence, nor a raised level beyond boost's.
    if (given.segmentation != PALVIX_SEGMENTATION_COMPATIBLE &&
        given.segmentation != PALVIX_SEGMENTATION_SMALLEST)
        return PALVIX_BAD_OPTION;
    if (given.structured_append != 0) return PALVIX_BAD_OPTION;
    if (given.eci < PALVIX_ECI_NONE || given.eci > PALVIX_ECI_DESIGNATOR ||
        given.kanji < PALVIX_KANJI_NONE || given.kanji > PALVIX_KANJI_ALL ||
        given.fnc1 < PALVIX_FNC1_NONE || given.fnc1 > PALVIX_FNC1_SECOND)
        return PALVIX_BAD_OPTION;
    if (length == 0) return PALVIX_EMPTY;
    if (data == nullptr) return PALVIX_BAD_ARGUMENT;
    if (given.kanji == PALVIX_KANJI_ALL && !IsAllKanji(data, length)) return PALVIX_NOT_SHIFT_JIS;
    // The encoders write the data as they are under FNC1: a '%' in an
    // alphanumeric segment would be read as a field separator.
    if (given.fnc1 != PALVIX_FNC1_NONE && std::memchr(data, '%', length) != nullptr) return PALVIX_BAD_OPTION;
    request->data = data;
    request->length = length;
    request->level = given.level;
    request->minVersion = given.min_version;
    request->maxVersion = KindUpperBound(given.max_version);
    request->mask = given.mask;
    request->rmqrHeight = given.rmqr_height;
    request->rmqrWidth = given.rmqr_width;
    request->kanji = given.kanji != PALVIX_KANJI_NONE;
    request->eci = EciDesignatorOf(given, data, length);
    if (request->eci < -1) return PALVIX_BAD_OPTION;
    request->fnc1 = given.fnc1;
    request->applicationIndicator = given.application_indicator;
    return PALVIX_OK;
}

KindStatus EncodeKind(int32_t kind, const KindRequest& request, KindSymbol* symbol) {
    return kind == PALVIX_KIND_MICRO_QR ? EncodeMicroQr(request, symbol) : EncodeRmqr(request, symbol);
}

// The symbol at the highest level, from the one asked for up, at which its
// version still holds the data (kLevelNames is in the order of strength).
void BoostKindSymbol(int32_t kind, KindRequest request, KindSymbol* symbol) {
    request.minVersion = request.maxVersion = symbol->versionNumber;
    const char asked = symbol->level;
    bool above = false;
    for (const LevelName& name : kLevelNames) {
        if (!above) {
            above = name.letter == asked;
            continue;
        }
        request.level = name.letter;
        KindSymbol stronger;
        if (EncodeKind(kind, request, &stronger) == KindStatus::kEncoded) *symbol = std::move(stronger);
    }
}

PalvixStatus EncodeKindSymbol(const uint8_t* data, size_t length, const PalvixOptions& given,
                              std::vector<std::unique_ptr<PalvixSymbol>>* made) {
    KindRequest request;
    PalvixStatus checked = TranslateKindOptions(given, data, length, &request);
    if (checked != PALVIX_OK) return checked;
    KindSymbol kindSymbol;
    KindStatus status = EncodeKind(given.kind, request, &kindSymbol);
    if (status == KindStatus::kTooLong && request.maxVersion != 0) {
        // As for QR Code: say when a version beyond the range would hold it.
        KindRequest open = request;
        open.minVersion = open.maxVersion = 0;
        KindSymbol larger;
        if (EncodeKind(given.kind, open, &larger) == KindStatus::kEncoded &&
            larger.versionNumber > request.maxVersion)
            return PALVIX_VERSION_TOO_SMALL;
    }
    if (status != KindStatus::kEncoded) return StatusOf(status);
    if (given.boost != 0) BoostKindSymbol(given.kind, request, &kindSymbol);

    std::unique_ptr<PalvixSymbol> symbol(new (std::nothrow) PalvixSymbol);
    if (!symbol) return PALVIX_NO_MEMORY;
    symbol->kind = given.kind;
    symbol->width = kindSymbol.width;
    symbol->height = kindSymbol.height;
    symbol->version = kindSymbol.versionNumber;
    symbol->versionName = kindSymbol.version;
    symbol->level = kindSymbol.level;
    symbol->mask = kindSymbol.mask;
    for (const auto& [mode, characters] : kindSymbol.segments)
        symbol->segments.push_back({static_cast<int32_t>(mode), characters});
    symbol->kindModules = std::move(kindSymbol.modules);
    made->push_back(std::move(symbol));
    return PALVIX_OK;
}

bool IsQrKind(const PalvixOptions* given) {
    return given == nullptr || given->size < PALVIX_OPTIONS_SIZE_1 ||
           (given->kind != PALVIX_KIND_MICRO_QR && given->kind != PALVIX_KIND_RMQR);
}

PalvixStatus EncodeList(const void* data, size_t length, const PalvixOptions* given,
                        std::vector<std::unique_ptr<PalvixSymbol>>* made) {
    if (IsQrKind(given)) return EncodeQrList(static_cast<const uint8_t*>(data), length, given, made);
    return EncodeKindSymbol(static_cast<const uint8_t*>(data), length, *given, made);
}

PalvixStatus EncodeOne(const void* data, size_t length, const PalvixOptions* options, PalvixSymbol** symbol) {
    if (symbol == nullptr) return PALVIX_BAD_ARGUMENT;
    *symbol = nullptr;
    if (options != nullptr && options->size >= PALVIX_OPTIONS_SIZE_1 && options->structured_append != 0)
        return PALVIX_BAD_OPTION;
    if (IsQrKind(options)) return EncodeQrOne(static_cast<const uint8_t*>(data), length, options, symbol);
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
    int64_t framedWidth = int64_t{symbol->width} + 2 * int64_t{margin};
    int64_t framedHeight = int64_t{symbol->height} + 2 * int64_t{margin};
    BitmapLayout layout;
    if (framedWidth > std::numeric_limits<int32_t>::max() || framedHeight > std::numeric_limits<int32_t>::max() ||
        !PlanBitmap(static_cast<int32_t>(framedWidth), static_cast<int32_t>(framedHeight), scale, &layout))
        return PALVIX_BAD_ARGUMENT;
    auto* out = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(layout.fileSize)));
    if (out == nullptr) return PALVIX_NO_MEMORY;
    RenderFramedBitmap(symbol->Modules(), symbol->width, symbol->height, scale, margin, layout, out);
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
    return symbol->Modules()[static_cast<size_t>(y) * static_cast<size_t>(symbol->width) +
                             static_cast<size_t>(x)];
}

int32_t PALVIX_CALL palvix_symbol_version(const PalvixSymbol* symbol) {
    return symbol == nullptr ? 0 : symbol->version;
}

const char* PALVIX_CALL palvix_symbol_version_name(const PalvixSymbol* symbol) {
    return symbol == nullptr ? "" : symbol->versionName.c_str();
}

int32_t PALVIX_CALL palvix_symbol_mask(const PalvixSymbol* symbol) {
    return symbol == nullptr ? -1 : symbol->mask;
}

char PALVIX_CALL palvix_symbol_level(const PalvixSymbol* symbol) {
    return symbol == nullptr ? '\0' : symbol->level;
}

int32_t PALVIX_CALL palvix_symbol_segment_count(const PalvixSymbol* symbol) {
    return symbol == nullptr ? 0 : static_cast<int32_t>(symbol->segments.size());
}

int32_t PALVIX_CALL palvix_symbol_segment(const PalvixSymbol* symbol, int32_t index, int32_t* mode,
                                          int32_t* characters) {
    if (index < 0 || index >= palvix_symbol_segment_count(symbol)) return 0;
    const SegmentSummary& segment = symbol->segments[static_cast<size_t>(index)];
    if (mode != nullptr) *mode = ModeIndicatorOf(segment.mode);
    if (characters != nullptr) *characters = segment.characters;
    return 1;
}

int32_t PALVIX_CALL palvix_symbol_sequence(const PalvixSymbol* symbol, int32_t* position,
                                           int32_t* total, int32_t* parity) {
    if (symbol == nullptr || symbol->sequence.total <= 1) return 0;
    const SequenceHeader& sequence = symbol->sequence;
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
