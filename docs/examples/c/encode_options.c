/* Options per symbol: a label's text as UTF-8 with the smallest segments, at
 * least level Q and the level boosted as far as the version allows, then a
 * long text split over a structured append sequence of version-3 symbols.
 *   encode_options [FOLDER]   writes FOLDER/label.bmp and FOLDER/part-NN.bmp */
#include <stdio.h>
#include <string.h>

#include "palvix.h"

static const char* ModeName(int32_t mode) {
    switch (mode) {
        case PALVIX_MODE_NUMERIC: return "numeric";
        case PALVIX_MODE_ALPHANUMERIC: return "alphanumeric";
        case PALVIX_MODE_KANJI: return "kanji";
        default: return "byte";
    }
}

static int WriteBitmap(const PalvixSymbol* symbol, const char* path) {
    void* bmp = NULL;
    size_t length = 0;
    if (palvix_symbol_bmp(symbol, 4, 4, &bmp, &length) != PALVIX_OK) return 0;
    FILE* file = fopen(path, "wb");
    int written = file != NULL && fwrite(bmp, 1, length, file) == length;
    if (file != NULL && fclose(file) != 0) written = 0;
    palvix_free(bmp);
    return written;
}

int main(int argc, char** argv) {
    const char* folder = argc > 1 ? argv[1] : ".";
    char path[1024];

    PalvixOptions options;
    PALVIX_OPTIONS_INIT(options); /* the defaults: palvix_encode's symbol at 'M' */
    options.level = 'Q';
    options.segmentation = PALVIX_SEGMENTATION_SMALLEST;
    options.eci = PALVIX_ECI_UTF8_WHEN_NEEDED;
    options.boost = 1;

    const char* label = "LOT 20261230 Gr\xc3\xbc\xc3\x9f" "e";
    PalvixSymbol* symbol = NULL;
    PalvixStatus status = palvix_encode_with_options(label, strlen(label), &options, &symbol);
    if (status != PALVIX_OK) {
        fprintf(stderr, "no symbol: status %d\n", (int)status);
        return 1;
    }
    printf("label: version %d, level %c, mask %d, segments", (int)palvix_symbol_version(symbol),
           palvix_symbol_level(symbol), (int)palvix_symbol_mask(symbol));
    for (int32_t k = 0; k < palvix_symbol_segment_count(symbol); ++k) {
        int32_t mode = 0, characters = 0;
        palvix_symbol_segment(symbol, k, &mode, &characters);
        printf(" %s %d", ModeName(mode), (int)characters);
    }
    printf("\n");
    snprintf(path, sizeof path, "%s/label.bmp", folder);
    int written = WriteBitmap(symbol, path);
    palvix_symbol_free(symbol);
    if (!written) return 1;

    /* The same options, the data over as many version-3 symbols as it needs. */
    char text[600];
    for (size_t i = 0; i < sizeof text - 1; ++i) text[i] = (char)('a' + i % 26);
    text[sizeof text - 1] = '\0';
    PalvixOptions sequence;
    PALVIX_OPTIONS_INIT(sequence);
    sequence.max_version = 3;
    sequence.structured_append = 1;
    PalvixSymbols* parts = NULL;
    status = palvix_encode_symbols(text, strlen(text), &sequence, &parts);
    if (status != PALVIX_OK) {
        fprintf(stderr, "no sequence: status %d\n", (int)status);
        return 1;
    }
    for (int32_t k = 0; k < palvix_symbols_count(parts); ++k) {
        const PalvixSymbol* part = palvix_symbols_at(parts, k);
        int32_t position = 0, total = 0, parity = 0;
        palvix_symbol_sequence(part, &position, &total, &parity);
        snprintf(path, sizeof path, "%s/part-%02d.bmp", folder, (int)position + 1);
        if (!WriteBitmap(part, path)) return 1;
        if (k == 0) printf("sequence: %d symbols, parity 0x%02X\n", (int)total, (unsigned)parity);
    }
    palvix_symbols_free(parts);
    return 0;
}
