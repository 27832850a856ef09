/*
 * Symbols in memory from eight threads at once, checked against the bitmap
 * that EnQrText writes for the same text and level.
 *
 *   encode_threads FOLDER TEXT LEVEL
 *
 * FOLDER (ending in its separator) receives encode_threads.ini, which sets
 * the level for EnQrText, and encode_threads.bmp, the bitmap EnQrText
 * writes. LEVEL is L, M, Q or H. Eight threads each encode TEXT 100 times
 * with palvix_encode; every thread's last symbol must have exactly the
 * modules of the bitmap. Prints the version and mask and exits with 0 when
 * they all agree, 1 when they do not.
 *
 * Build it against the installed library:
 *   Linux:            cc encode_threads.c -o encode_threads
 *                         $(pkg-config --cflags --libs palvix) -lpthread
 *   Windows (mingw):  i686-w64-mingw32-gcc encode_threads.c -o encode_threads.exe
 *                         -I. -L. -lPalvix -loleaut32
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "palvix.h"

#ifndef _WIN32
#include <pthread.h>
#endif

#define THREADS 8
#define ENCODES_PER_THREAD 100

static const char* text;
static char level;

struct Worker {
    PalvixSymbol* symbol;
    PalvixStatus status;
};

static void Work(struct Worker* worker) {
    int k;
    worker->symbol = NULL;
    for (k = 0; k < ENCODES_PER_THREAD; ++k) {
        palvix_symbol_free(worker->symbol);
        worker->status = palvix_encode(text, strlen(text), level, &worker->symbol);
        if (worker->status != PALVIX_OK) return;
    }
}

#ifdef _WIN32
static DWORD WINAPI Run(LPVOID worker) {
    Work((struct Worker*)worker);
    return 0;
}
#else
static void* Run(void* worker) {
    Work((struct Worker*)worker);
    return NULL;
}
#endif

static int EccSetting(char letter) {
    switch (letter) {
        case 'L': return 7;
        case 'Q': return 25;
        case 'H': return 30;
        default: return 15;
    }
}

/* The bitmap EnQrText writes at the level, read whole into *bytes. */
static long WriteWithEnQrText(const char* folder, unsigned char** bytes) {
    char settings[1024], bitmap[1024];
    FILE* file;
    PalvixString result;
    long size;
    snprintf(settings, sizeof settings, "%sencode_threads.ini", folder);
    snprintf(bitmap, sizeof bitmap, "%sencode_threads.bmp", folder);
    file = fopen(settings, "wb");
    if (file == NULL) return -1;
    fprintf(file, "[QR]\r\nECCLevel=%d\r\nScale=1\r\n", EccSetting(level));
    fclose(file);
    if (SetQrConFile(settings) != 1) return -1;
    result = EnQrText(text, bitmap);
#ifdef _WIN32
    SysFreeString(result);
#else
    PalvixFreeString(result);
#endif
    file = fopen(bitmap, "rb");
    if (file == NULL) return -1;
    fseek(file, 0, SEEK_END);
    size = ftell(file);
    fseek(file, 0, SEEK_SET);
    *bytes = (unsigned char*)malloc((size_t)size);
    if (*bytes == NULL || fread(*bytes, 1, (size_t)size, file) != (size_t)size) size = -1;
    fclose(file);
    return size;
}

/* 1 when the symbol's modules are the pixels of the bitmap (one pixel per
 * module, rows stored from the bottom up, palette entry 1 black). */
static int SameModules(const PalvixSymbol* symbol, const unsigned char* bmp, long size) {
    int side = palvix_symbol_side(symbol);
    long stride = ((side + 7) / 8 + 3) / 4 * 4;
    int x, y;
    if (size != 62 + stride * side || bmp[18] != side) return 0;
    for (y = 0; y < side; ++y) {
        const unsigned char* row = bmp + 62 + stride * (side - 1 - y);
        for (x = 0; x < side; ++x) {
            int pixel = (row[x / 8] >> (7 - x % 8)) & 1;
            if (pixel != palvix_symbol_module(symbol, x, y)) return 0;
        }
    }
    return 1;
}

int main(int argc, char** argv) {
    struct Worker workers[THREADS];
    unsigned char* bmp = NULL;
    long size;
    int i, agree = 1;
#ifdef _WIN32
    HANDLE threads[THREADS];
#else
    pthread_t threads[THREADS];
#endif
    if (argc != 4 || strlen(argv[3]) != 1) {
        fprintf(stderr, "usage: encode_threads FOLDER TEXT L|M|Q|H\n");
        return 2;
    }
    text = argv[2];
    level = argv[3][0];

    for (i = 0; i < THREADS; ++i) {
#ifdef _WIN32
        threads[i] = CreateThread(NULL, 0, Run, &workers[i], 0, NULL);
        if (threads[i] == NULL) return 1;
#else
        if (pthread_create(&threads[i], NULL, Run, &workers[i]) != 0) return 1;
#endif
    }
    for (i = 0; i < THREADS; ++i) {
#ifdef _WIN32
        WaitForSingleObject(threads[i], INFINITE);
        CloseHandle(threads[i]);
#else
        pthread_join(threads[i], NULL);
#endif
    }

    size = WriteWithEnQrText(argv[1], &bmp);
    if (size < 0) {
        fprintf(stderr, "EnQrText wrote no bitmap\n");
        return 1;
    }
    for (i = 0; i < THREADS; ++i) {
        if (workers[i].status != PALVIX_OK) {
            fprintf(stderr, "thread %d: palvix_encode gave status %d\n", i, (int)workers[i].status);
            agree = 0;
        } else if (!SameModules(workers[i].symbol, bmp, size)) {
            fprintf(stderr, "thread %d: the modules differ from EnQrText's bitmap\n", i);
            agree = 0;
        }
    }
    if (agree)
        printf("%d threads: version %d, mask %d, equal to EnQrText\n", THREADS,
               palvix_symbol_version(workers[0].symbol), palvix_symbol_mask(workers[0].symbol));
    for (i = 0; i < THREADS; ++i) palvix_symbol_free(workers[i].symbol);
    free(bmp);
    return agree ? 0 : 1;
}
