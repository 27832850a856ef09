/*
 * Palvix: QR Code symbols as 1-bit BMP files, and scans read back from a
 * serial-port barcode scanner.
 *
 * Two interfaces. The six functions first below are the one that existing
 * host programs call: settings from Tessival.ini, a bitmap file for every
 * symbol, one encode at a time. On Windows they are the undecorated stdcall
 * exports of Palvix.dll; on Linux they are C functions of libpalvix.so. Text
 * arguments are zero-terminated single-byte strings (the ANSI code page on
 * Windows, bytes as they are on Linux). After them, the in-memory symbol
 * functions (palvix_encode and its companions) for new programs: options per
 * call, the symbol in memory, any number of threads at once.
 *
 * Results of the encoding functions
 *   EnQrText, Palvix and MakeQrCode return the path of the bitmap they wrote,
 *   or an empty string when they wrote nothing. The result is never NULL and
 *   belongs to the caller:
 *     - Windows: a BSTR that holds the path's single-byte characters as they
 *       are (made with SysAllocStringByteLen); SysStringByteLen gives its
 *       length, SysFreeString frees it. VB6/VBA "As String" and C#
 *       [return: MarshalAs(UnmanagedType.AnsiBStr)] free it themselves.
 *     - Linux: a char pointer laid out as a BSTR is: a 32-bit byte length just
 *       before the first byte and a zero after the last. PalvixStringLength
 *       gives the length, PalvixFreeString frees it.
 *
 * Paths
 *   The library keeps paths in fields of 260 bytes: at most 259 characters
 *   and a terminator. A longer path is never cut short (a cut path names
 *   another file) and never overflows a field; it is refused instead:
 *     - an encoding function given an outPath, inPath or textPath/imagePath/
 *       otherPath of 260 characters or more treats that file as one it cannot
 *       open: a refused output or input path gives the empty result, a refused
 *       part path leaves that part out;
 *     - SetQrConFile given such a path reads no file: the settings return to
 *       their defaults (ECCLevel 15, Scale 1) and the result is 1, as for a
 *       missing file;
 *     - a default path (the host program's folder followed by "TempQr.bmp"
 *       or "Tessival.ini") that would not fit is not used either: encoding to
 *       the default bitmap fails, and the default settings apply. The same
 *       holds when the host program's folder alone is too long for its field.
 *
 * Threads
 *   Calls of the encoding functions and SetQrConFile are serialized inside the
 *   library; overlapping calls from several threads wait for one another.
 */
#ifndef PALVIX_H
#define PALVIX_H

#include <stdint.h>

#ifdef _WIN32
#include <windows.h>
#include <oleauto.h>
#define PALVIX_CALL __stdcall
typedef BSTR PalvixString;
/* The window that receives WM_KEYDOWN with virtual-key code 255 for a scan. */
typedef HWND PalvixWindow;
#else
#define PALVIX_CALL
typedef char* PalvixString;
/*
 * Linux has no windows: InitRead takes a handler in place of the window
 * handle. The reader thread calls it once per frame, after the part files are
 * written and closed, with the message a window would get: message 0x0100
 * (WM_KEYDOWN), wParam 255, lParam 0. The reader waits until it returns, so
 * the files stay as they are while it runs. It runs on the reader's thread,
 * not the thread that called InitRead, and may call CloseRead itself. A null
 * handler means no notification.
 */
typedef void (*PalvixScanHandler)(uint32_t message, uintptr_t wParam, intptr_t lParam);
typedef PalvixScanHandler PalvixWindow;
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Encodes the bytes of text (the first 7089 of them) as a QR symbol and
 * writes it to outPath, or to "TempQr.bmp" beside the host program when
 * outPath is empty or NULL. */
PalvixString PALVIX_CALL EnQrText(const char* text, const char* outPath);

/* Encodes the first up to 7089 bytes of the file at inPath. */
PalvixString PALVIX_CALL Palvix(const char* inPath, const char* outPath);

/* Packs a text part, an image part and an "other" part (each a file; an
 * empty or NULL path leaves the part out) into one payload with an 8-byte
 * trailer and encodes it. */
PalvixString PALVIX_CALL MakeQrCode(const char* textPath, const char* imagePath,
                                    const char* otherPath, const char* outPath);

/* Makes path the encoder's settings file and reads ECCLevel and Scale from
 * its section [QR]; returns the Scale value read (1 when there is none). */
int32_t PALVIX_CALL SetQrConFile(const char* path);

/* Starts the scanner reader on the port named in Tessival.ini ([SCAN] Port,
 * Baudrate); scans are written as temp.txt, temp.img and temp.oth in folder
 * (a plain prefix: end it with the separator; an empty or NULL folder keeps
 * the one before, at first the host program's folder).
 * Tessival.ini, for the reader's [SCAN] as for the encoder's [QR], is read
 * when the library loads from beside the host program; when there is none
 * there, from beside the library itself; on Linux then from the user's
 * configuration folder, $XDG_CONFIG_HOME/palvix/ (by default
 * ~/.config/palvix/). A file beside the host program always wins.
 * Port: on Windows a device name, cut to its first 11 characters. On Linux a
 * device path of up to 259 characters (/dev/ttyUSB0, /dev/ttyACM0,
 * /dev/serial/by-id/...), refused rather than cut when longer; COMn names
 * /dev/ttyS(n-1), as under Wine, so the default COM1 is the first serial
 * port and a settings file from Windows works unchanged. Linux opens the
 * port exclusively (TIOCEXCL) and clears the flag again as it closes it.
 * The port is set to 8 data bits, no parity, one stop bit at Baudrate; a scan
 * ends after 200 ms of silence. Returns 1 when the reader runs, 0 when it
 * could not start: the port does not open ("can't open PORT " in a message
 * box captioned "Error" on Windows, on standard error on Linux), or folder
 * has more than 251 characters and leaves no room for the file names (then
 * nothing changes). The host program's folder, used when folder is empty, is
 * held to the same rule: one of more than 251 characters gives 0. Called
 * while the reader runs, it takes the new folder and window for the next scan
 * and keeps the port open. It returns once the reader thread runs (Windows:
 * at most 5 s later), so that unloading the library right after it stops the
 * thread cleanly.
 * Baudrate differs between the platforms: Windows passes any value on to the
 * driver, while Linux can set only the speeds termios has (50 ... 921600) and
 * fails to open the port for any other. */
int32_t PALVIX_CALL InitRead(PalvixWindow window, const char* folder);

/* Stops the reader and closes the port; always returns 1. It waits at most
 * 10 ms for the reader thread to end; a thread that has not ended by then
 * (one still in the handler, say) is let go and ends by itself, writing no
 * more part files. A read in progress ends at once and hands the port back
 * first, so the port is closed when CloseRead returns and an InitRead right
 * after it opens the port again: a host's "reconnect" is CloseRead, then
 * InitRead. That hand-back is waited for at most 2 s; a system that does not
 * end the read by then leaves the port to the thread, which closes it as the
 * read ends.
 * InitRead and CloseRead may be called from any thread and from the handler,
 * also at the same time: they take turns (one waits while another runs, as
 * long as the bounds above, never while a message box is shown), one stop
 * wins, and a CloseRead that finds the reader stopped returns 1 at once.
 * While the library unloads, InitRead returns 0. A child made by fork()
 * leaves the parent's reader alone whether it exits or runs another program
 * (the reader's descriptors are closed on exec); in the child the reader is
 * stopped, and an InitRead there starts one of its own.
 * Unloading the library right after CloseRead is safe while a scan is still
 * being handled: the reader thread keeps the library loaded until it has
 * ended (Windows: it drops its reference as it ends; Linux: a library whose
 * thread CloseRead had to let go stays mapped until the process ends, and a
 * later dlclose of it changes nothing). Unloading while the reader runs
 * stops it as CloseRead does; on Linux, where the library cannot be kept
 * mapped once dlclose has begun, that unload waits until a running handler
 * has returned, so call CloseRead first. Nothing is waited for at process
 * exit. */
int32_t PALVIX_CALL CloseRead(void);

#ifndef _WIN32
/* The byte length of a result string (0 for NULL). */
uint32_t PalvixStringLength(PalvixString result);
/* Frees a result string; NULL is ignored. */
void PalvixFreeString(PalvixString result);
#endif

#ifdef __cplusplus
}
#endif

/*
 * Symbols in memory, for new programs
 *
 * palvix_encode makes the symbol that the encoding functions above would
 * write for the same bytes at the same level, bit for bit, and keeps it in
 * memory; palvix_symbol_bmp gives the bitmap file's bytes. Everything is
 * passed per call: no settings file, no default path, no state shared with
 * the functions above or between calls. Any number of threads may call these
 * functions at once, and nothing they do changes what the functions above
 * do. A symbol may be read from several threads at once; it is freed once,
 * with palvix_symbol_free, when no thread reads it any more. On 32-bit
 * Windows these are stdcall exports of Palvix.dll, like the six above.
 */
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum PalvixStatus {
    PALVIX_OK = 0,
    PALVIX_EMPTY = 1,        /* no bytes to encode (length 0) */
    PALVIX_TOO_LONG = 2,     /* no symbol version holds the bytes at the level */
    PALVIX_BAD_ARGUMENT = 3, /* a NULL that is not allowed, a level other than 'L', 'M', 'Q',
                                'H', or a scale or margin out of range */
    PALVIX_NO_MEMORY = 4
} PalvixStatus;

/* A finished symbol: side x side modules, read-only once made. */
typedef struct PalvixSymbol PalvixSymbol;

/* Encodes length bytes at data with the error-correction level 'L', 'M', 'Q'
 * or 'H' in the smallest version that holds them, with the segments and the
 * mask the encoding functions above choose. On PALVIX_OK *symbol is a new
 * symbol that belongs to the caller; on any other status it is NULL. data may
 * be NULL only when length is 0. Bytes are taken as they are, zero bytes
 * included; nothing is cut: more than any symbol holds is PALVIX_TOO_LONG. */
PalvixStatus PALVIX_CALL palvix_encode(const void* data, size_t length, char level,
                                       PalvixSymbol** symbol);

/* The symbol's side in modules: 21 for version 1 up to 177 for version 40
 * (0 for NULL). */
int32_t PALVIX_CALL palvix_symbol_side(const PalvixSymbol* symbol);

/* 1 when the module at column x, row y (from 0 at the top left) is dark, 0
 * when it is light or lies outside the symbol (as its quiet zone does). */
int32_t PALVIX_CALL palvix_symbol_module(const PalvixSymbol* symbol, int32_t x, int32_t y);

/* The symbol's version, 1 to 40 (0 for NULL). */
int32_t PALVIX_CALL palvix_symbol_version(const PalvixSymbol* symbol);

/* The symbol's data mask, 0 to 7 (-1 for NULL). */
int32_t PALVIX_CALL palvix_symbol_mask(const PalvixSymbol* symbol);

/* Frees a symbol; NULL is ignored. */
void PALVIX_CALL palvix_symbol_free(PalvixSymbol* symbol);

/* The symbol as a 1-bit BMP file in memory: each module scale x scale pixels
 * (scale 1 or more), with margin light modules (0 or more) on every side.
 * Scale s and margin 0 give exactly the file the encoding functions above
 * write at Scale=s. On PALVIX_OK *bytes holds *length bytes that belong to
 * the caller and are freed with palvix_free; otherwise *bytes is NULL and
 * *length 0. PALVIX_BAD_ARGUMENT also when the file would exceed the BMP
 * header's 2 GB limit. */
PalvixStatus PALVIX_CALL palvix_symbol_bmp(const PalvixSymbol* symbol, int32_t scale,
                                           int32_t margin, void** bytes, size_t* length);

/* Frees bytes given by palvix_symbol_bmp; NULL is ignored. */
void PALVIX_CALL palvix_free(void* bytes);

#ifdef __cplusplus
}
#endif

#endif /* PALVIX_H */
