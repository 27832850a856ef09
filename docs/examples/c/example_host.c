/*
 * A host program in C: encodes a text, shows the symbol and reacts to scans.
 *
 *   example_host [TEXT [SCANS]]
 *
 * Encodes TEXT (default "Hello from Palvix") to TempQr.bmp beside this
 * program and prints the bitmap's path. Then it starts the scanner reader
 * (port and speed from Tessival.ini beside this program) and prints the text
 * of every scan, stopping after SCANS scans (default: run until closed;
 * 0: do not listen at all).
 *
 * On Windows it shows the bitmap in a window, with a white quiet zone of
 * four modules around it, and the last scan in the window's title.
 *
 * Build it against the installed library:
 *   Windows (mingw):  i686-w64-mingw32-gcc example_host.c -o example_host.exe
 *                         -I. -L. -lPalvix -lgdi32 -loleaut32
 *   Linux:            cc example_host.c -o example_host $(pkg-config --cflags --libs palvix)
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "palvix.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#define QUIET_ZONE_MODULES 4

static int scansWanted = -1; /* -1: until closed */
static int scansSeen = 0;
static char folder[1024];    /* this program's folder, ending in its separator */

/* The text of the last scan: temp.txt in the folder given to InitRead. The
 * reader has closed the file before it notifies, and does not touch it again
 * until the notification has been handled: read it right there. */
static void PrintScan(char* shown, size_t size) {
    char path[1100];
    snprintf(path, sizeof path, "%stemp.txt", folder);
    shown[0] = '\0';
    FILE* file = fopen(path, "rb");
    if (file == NULL) return;
    size_t length = fread(shown, 1, size - 1, file);
    fclose(file);
    shown[length] = '\0';
    printf("scan: %s\n", shown);
    fflush(stdout);
}

/* Copies a result string and frees it: the caller owns every result. */
static void TakeResult(PalvixString result, char* copy, size_t size) {
#ifdef _WIN32
    size_t length = SysStringByteLen(result);
#else
    size_t length = PalvixStringLength(result);
#endif
    if (length >= size) length = size - 1;
    memcpy(copy, result, length);
    copy[length] = '\0';
#ifdef _WIN32
    SysFreeString(result);
#else
    PalvixFreeString(result);
#endif
}

/* The library forms its default paths from the same folder. */
static void FindOwnFolder(void) {
#ifdef _WIN32
    DWORD length = GetModuleFileNameA(NULL, folder, sizeof folder - 1);
    while (length > 0 && folder[length - 1] != '\\') --length;
#else
    ssize_t length = readlink("/proc/self/exe", folder, sizeof folder - 1);
    while (length > 0 && folder[length - 1] != '/') --length;
    if (length < 0) length = 0;
#endif
    folder[length] = '\0';
}

#ifdef _WIN32

static HBITMAP symbol;

static void PaintSymbol(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT area;
    GetClientRect(window, &area);
    FillRect(dc, &area, (HBRUSH)GetStockObject(WHITE_BRUSH));
    BITMAP info;
    if (symbol != NULL && GetObject(symbol, sizeof info, &info)) {
        /* The bitmap has no quiet zone: draw it inside a white margin of
         * 4/21 of the symbol's width, four modules or more at any version
         * (a symbol is 21 to 177 modules wide). */
        int side = area.bottom < area.right ? area.bottom : area.right;
        int margin = side * QUIET_ZONE_MODULES / (21 + 2 * QUIET_ZONE_MODULES);
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ previous = SelectObject(source, symbol);
        StretchBlt(dc, margin, margin, side - 2 * margin, side - 2 * margin, source, 0, 0,
                   info.bmWidth, info.bmHeight, SRCCOPY);
        SelectObject(source, previous);
        DeleteDC(source);
    }
    EndPaint(window, &paint);
}

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == 255) { /* a scan: the part files are complete */
            char shown[256];
            PrintScan(shown, sizeof shown);
            SetWindowTextA(window, shown);
            if (scansWanted > 0 && ++scansSeen >= scansWanted) DestroyWindow(window);
            return 0;
        }
        break;
    case WM_PAINT:
        PaintSymbol(window);
        return 0;
    case WM_DESTROY:
        /* Stop the reader on the window's own thread, before the window goes. */
        CloseRead();
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

static int Listen(const char* bitmapPath) {
    symbol = (HBITMAP)LoadImageA(NULL, bitmapPath, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    WNDCLASSA windowClass = {0};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = "PalvixExample";
    windowClass.hCursor = LoadCursor(NULL, IDC_ARROW);
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("PalvixExample", "Scan a code", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 320, 340, NULL, NULL, windowClass.hInstance, NULL);
    ShowWindow(window, SW_SHOWNORMAL);
    if (!InitRead(window, folder)) return 1; /* the library has said why */
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (symbol != NULL) DeleteObject(symbol);
    return 0;
}

#else /* Linux: a handler in place of the window */

#include <pthread.h>

static pthread_mutex_t scansLock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t scansDone = PTHREAD_COND_INITIALIZER;

/* Runs on the reader's thread, once per scan; the reader waits for it. */
static void OnScan(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    (void)lParam;
    if (message != 0x0100 || wParam != 255) return;
    char shown[256];
    PrintScan(shown, sizeof shown);
    pthread_mutex_lock(&scansLock);
    ++scansSeen;
    pthread_cond_signal(&scansDone);
    pthread_mutex_unlock(&scansLock);
}

static int Listen(const char* bitmapPath) {
    (void)bitmapPath;
    if (!InitRead(OnScan, folder)) {
        fprintf(stderr, "the scanner's port does not open: see [SCAN] in Tessival.ini\n");
        return 1;
    }
    pthread_mutex_lock(&scansLock);
    while (scansWanted < 0 || scansSeen < scansWanted)
        pthread_cond_wait(&scansDone, &scansLock);
    pthread_mutex_unlock(&scansLock);
    CloseRead();
    return 0;
}

#endif

int main(int argc, char** argv) {
    const char* text = argc > 1 ? argv[1] : "Hello from Palvix";
    if (argc > 2) scansWanted = atoi(argv[2]);
    FindOwnFolder();

    /* NULL (or "") as the output path: TempQr.bmp beside this program. */
    char bitmapPath[300];
    TakeResult(EnQrText(text, NULL), bitmapPath, sizeof bitmapPath);
    if (bitmapPath[0] == '\0') {
        fprintf(stderr, "nothing encoded: the text is empty or too long for the level\n");
        return 1;
    }
    printf("%s\n", bitmapPath);
    fflush(stdout);
    if (scansWanted == 0) return 0;
    return Listen(bitmapPath);
}
