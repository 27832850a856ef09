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
 * Each part file is written under a temporary name beside it, flushed to
 * the disk and renamed over the old one: it is never seen half written, and
 * a crash leaves the old file or the new one, never an empty one. The files
 * of a scan stay as they are until its handler has returned, also when
 * CloseRead and InitRead are called meanwhile: the next start writes its
 * first scan only then, so two handlers never run at once.
 * Baudrate differs between the platforms: Windows passes any value on to the
 * driver, while Linux can set only the speeds termios has (50 ... 921600) and
 * fails to open the port for any other. */
int32_t PALVIX_CALL InitRead(PalvixWindow window, const char* folder);

/* Stops the reader and closes the port; always returns 1. It waits at most
 * 10 ms for the reader thread to end; a thread that has not ended by then
 * (one still in the handler, say) is let go and ends by itself, writing no
 * more part files; on Windows one whose message the window has not handled
 * yet ends once the window has handled it or is destroyed, and keeps the
 * library loaded until then. A read in progress ends at once and hands the port back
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
 * stopped, and an InitRead there starts one of its own, which writes and
 * tells its scans also when the child was made while a handler of the
 * parent ran. A fork() made while another thread is inside InitRead or
 * CloseRead (or an encoding function) waits until that call has returned,
 * so the child never finds the library's state half changed.
 * Unloading the library right after CloseRead is safe while a scan is still
 * being handled: the reader thread keeps the library loaded until it has
 * ended (it drops its reference as it ends; on Linux a dlclose meanwhile
 * unloads the library then, and a load after that reads the settings file
 * again). Unloading while the reader runs stops it as CloseRead does; on
 * Linux, where the library cannot be kept mapped once dlclose has begun,
 * that unload waits until a running handler has returned, so call CloseRead
 * first. Nothing is waited for at process exit. */
int32_t PALVIX_CALL CloseRead(void);

/* The [QR] settings that EnQrText, Palvix and MakeQrCode use now, as read
 * from Tessival.ini when the library loaded or by the last SetQrConFile: to
 * *level the letter ECCLevel names ('L' for 7, 'Q' for 25, 'H' for 30, 'M'
 * for 15 and for any other value or none), to *scale the Scale read (1 when
 * there is none, 0 for one that is no number; the encoding functions write no
 * bitmap below 1). For a program that makes its symbols with the functions
 * below and honours the same settings file. A NULL pointer is skipped. */
void PALVIX_CALL palvix_qr_settings(char* level, int32_t* scale);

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
    PALVIX_NO_MEMORY = 4,
    /* From the functions with options: */
    PALVIX_BAD_OPTION = 5,         /* an option out of its range, options that contradict each
                                      other, or a size field smaller than PALVIX_OPTIONS_SIZE_1 */
    PALVIX_VERSION_TOO_SMALL = 6,  /* only a version above the allowed range holds the data */
    PALVIX_NOT_SHIFT_JIS = 7,      /* Kanji "all" asked for, and the bytes are not Shift-JIS
                                      Kanji pairs */
    PALVIX_LEVEL_NOT_ALLOWED = 8,  /* the symbol kind (or every version of the range) has no
                                      such level: Micro QR M1 has only 'L' (error detection),
                                      M2 and M3 'L' and 'M', M4 'L', 'M' and 'Q'; rMQR 'M' and 'H' */
    PALVIX_UNSUPPORTED_KIND = 9    /* a symbol kind this build does not make */
} PalvixStatus;

/* A finished symbol: width x height modules (square but for rMQR), read-only
 * once made. */
typedef struct PalvixSymbol PalvixSymbol;

/* Encodes length bytes at data with the error-correction level 'L', 'M', 'Q'
 * or 'H' in the smallest version that holds them, with the segments and the
 * mask the encoding functions above choose. On PALVIX_OK *symbol is a new
 * symbol that belongs to the caller; on any other status it is NULL. data may
 * be NULL only when length is 0. Bytes are taken as they are, zero bytes
 * included; nothing is cut: more than any symbol holds is PALVIX_TOO_LONG. */
PalvixStatus PALVIX_CALL palvix_encode(const void* data, size_t length, char level,
                                       PalvixSymbol** symbol);

/* The symbol's side in modules: 21 for version 1 up to 177 for version 40,
 * 11 to 17 for Micro QR M1 to M4 (0 for NULL, and for an rMQR symbol, which
 * is not square: see palvix_symbol_width and palvix_symbol_height). */
int32_t PALVIX_CALL palvix_symbol_side(const PalvixSymbol* symbol);

/* 1 when the module at column x, row y (from 0 at the top left; x below the
 * width, y below the height) is dark, 0 when it is light or lies outside the
 * symbol (as its quiet zone does). */
int32_t PALVIX_CALL palvix_symbol_module(const PalvixSymbol* symbol, int32_t x, int32_t y);

/* The symbol's version (0 for NULL): QR Code 1 to 40; Micro QR 1 to 4 for
 * M1 to M4; rMQR 1 to 32 for its sizes in the order of their version
 * indicator, by height and then width: R7x43 1, R7x59 2, ... R7x139 5,
 * R9x43 6, ... R17x139 32. */
int32_t PALVIX_CALL palvix_symbol_version(const PalvixSymbol* symbol);

/* The version as people write it: "1" to "40", "M1" to "M4", "R7x43" to
 * "R17x139" ("" for NULL). The text belongs to the symbol. */
const char* PALVIX_CALL palvix_symbol_version_name(const PalvixSymbol* symbol);

/* The symbol's data mask (-1 for NULL): QR Code 0 to 7, Micro QR 0 to 3,
 * rMQR always 4 (its one mask, QR Code's mask 100). */
int32_t PALVIX_CALL palvix_symbol_mask(const PalvixSymbol* symbol);

/* Frees a symbol; NULL is ignored. */
void PALVIX_CALL palvix_symbol_free(PalvixSymbol* symbol);

/* The symbol as a 1-bit BMP file in memory: each module scale x scale pixels
 * (scale 1 or more), with margin light modules (0 or more) on every side, so
 * (width + 2 margin) x (height + 2 margin) modules for rMQR. The standards'
 * quiet zones are 4 modules for QR Code and 2 for Micro QR and rMQR.
 * Scale s and margin 0 give exactly the file the encoding functions above
 * write at Scale=s. On PALVIX_OK *bytes holds *length bytes that belong to
 * the caller and are freed with palvix_free; otherwise *bytes is NULL and
 * *length 0. PALVIX_BAD_ARGUMENT also when the file would exceed the BMP
 * header's 2 GB limit. */
PalvixStatus PALVIX_CALL palvix_symbol_bmp(const PalvixSymbol* symbol, int32_t scale,
                                           int32_t margin, void** bytes, size_t* length);

/* Frees bytes given by palvix_symbol_bmp; NULL is ignored. */
void PALVIX_CALL palvix_free(void* bytes);

/*
 * Options per symbol
 *
 * PalvixOptions starts with its own size, so that later versions of the
 * library can add fields at its end and still take the structures of older
 * programs: fill it with palvix_options_init (or PALVIX_OPTIONS_INIT), then
 * change the fields you need. The defaults give exactly the symbol of
 * palvix_encode at level 'M'.
 */
typedef enum PalvixKind {
    PALVIX_KIND_QR = 0,       /* QR Code model 2 */
    PALVIX_KIND_MICRO_QR = 1, /* Micro QR Code, M1 to M4 */
    PALVIX_KIND_RMQR = 2      /* rectangular Micro QR Code (ISO/IEC 23941) */
} PalvixKind;

typedef enum PalvixSegmentation {
    PALVIX_SEGMENTATION_COMPATIBLE = 0, /* the segments palvix_encode and the six functions choose */
    PALVIX_SEGMENTATION_SMALLEST = 1,   /* the fewest bits over numeric, alphanumeric, byte (and
                                           Kanji) segments, for every range of versions */
    PALVIX_SEGMENTATION_BYTES = 2       /* the whole input as one byte segment */
} PalvixSegmentation;

typedef enum PalvixEci {
    PALVIX_ECI_NONE = 0,
    PALVIX_ECI_UTF8_WHEN_NEEDED = 1, /* ECI 26 (UTF-8) when the bytes are UTF-8 with a non-ASCII
                                        character, none otherwise */
    PALVIX_ECI_UTF8 = 2,             /* ECI 26 always */
    PALVIX_ECI_DESIGNATOR = 3        /* the designator in eci_designator, 0 to 999999 */
} PalvixEci;

typedef enum PalvixKanji {
    PALVIX_KANJI_NONE = 0,
    PALVIX_KANJI_WHERE_SHORTER = 1, /* Shift-JIS pairs in Kanji mode wherever that saves bits;
                                       needs PALVIX_SEGMENTATION_SMALLEST */
    PALVIX_KANJI_ALL = 2            /* the whole input is Shift-JIS pairs (0x8140-0x9FFC,
                                       0xE040-0xEBBF), one Kanji segment; PALVIX_NOT_SHIFT_JIS
                                       otherwise */
} PalvixKanji;

typedef enum PalvixFnc1 {
    PALVIX_FNC1_NONE = 0,
    PALVIX_FNC1_FIRST = 1, /* GS1: the data is a GS1 element string, 0x1D separates fields */
    PALVIX_FNC1_SECOND = 2 /* an industry application, named by application_indicator */
} PalvixFnc1;

/* The segment modes a symbol reports (their mode indicators). */
typedef enum PalvixMode {
    PALVIX_MODE_NUMERIC = 1,
    PALVIX_MODE_ALPHANUMERIC = 2,
    PALVIX_MODE_BYTE = 4,
    PALVIX_MODE_KANJI = 8
} PalvixMode;

typedef struct PalvixOptions {
    uint32_t size;                 /* sizeof(PalvixOptions) as the caller knows it */
    int32_t kind;                  /* a PalvixKind; default PALVIX_KIND_QR. Micro QR and rMQR:
                                      the fewest-bits segments (compatible and smallest are
                                      the same), no structured append, ECI and FNC1 for rMQR
                                      only, FNC1 data without '%' */
    char level;                    /* 'L', 'M' (default), 'Q' or 'H' */
    int32_t segmentation;          /* a PalvixSegmentation; default compatible */
    int32_t eci;                   /* a PalvixEci; default none */
    int32_t eci_designator;        /* for PALVIX_ECI_DESIGNATOR */
    int32_t kanji;                 /* a PalvixKanji; default none */
    int32_t min_version;           /* the lowest version allowed, default 1 */
    int32_t max_version;           /* the highest version allowed, default 40; equal for a
                                      fixed version. Micro QR 1-4, rMQR 1-32 as
                                      palvix_symbol_version numbers them; 40 leaves the
                                      range open at the top for either */
    int32_t mask;                  /* 0 to 7 (Micro QR 0 to 3, rMQR 4), or -1 (default) for the
                                      mask the library chooses */
    int32_t boost;                 /* nonzero: the highest level the chosen version still holds
                                      the data at (the level above is then the least) */
    int32_t fnc1;                  /* a PalvixFnc1; default none */
    int32_t application_indicator; /* FNC1 second position: 0 to 99 for two digits, or a
                                      letter's ASCII code plus 100 ('a' is 197) */
    int32_t structured_append;     /* nonzero: the data over as many symbols (at most 16) as the
                                      highest allowed version needs; palvix_encode_symbols */
    int32_t rmqr_height;           /* rMQR: the height in modules, or 0 for the smallest area */
    int32_t rmqr_width;            /* rMQR: the width in modules, or 0 for the smallest area */
} PalvixOptions;

/* The size of the first PalvixOptions (the fields above), the least a
 * caller may pass; the same on every platform. */
#define PALVIX_OPTIONS_SIZE_1 64u

/* Fills the first size bytes of options with the defaults and sets
 * options->size to size. PALVIX_BAD_ARGUMENT for NULL, PALVIX_BAD_OPTION for
 * a size below PALVIX_OPTIONS_SIZE_1. */
PalvixStatus PALVIX_CALL palvix_options_init(PalvixOptions* options, uint32_t size);

/* PALVIX_OPTIONS_INIT(options) for a PalvixOptions variable. */
#define PALVIX_OPTIONS_INIT(options) palvix_options_init(&(options), (uint32_t)sizeof(options))

/* Encodes length bytes at data as one symbol with the options (NULL: the
 * defaults). As palvix_encode: on PALVIX_OK *symbol is a new symbol of the
 * caller's, otherwise NULL. PALVIX_BAD_OPTION when structured_append is set:
 * that gives a list, from palvix_encode_symbols. */
PalvixStatus PALVIX_CALL palvix_encode_with_options(const void* data, size_t length,
                                                    const PalvixOptions* options,
                                                    PalvixSymbol** symbol);

/* A list of symbols: the parts of a structured append sequence, in order. */
typedef struct PalvixSymbols PalvixSymbols;

/* Encodes length bytes at data as a list of symbols: with structured_append
 * the parts of the sequence (one plain symbol when one holds everything),
 * otherwise the one symbol. On PALVIX_OK *symbols is a new list of the
 * caller's, freed with palvix_symbols_free; otherwise NULL. */
PalvixStatus PALVIX_CALL palvix_encode_symbols(const void* data, size_t length,
                                               const PalvixOptions* options,
                                               PalvixSymbols** symbols);

/* The number of symbols in the list (0 for NULL). */
int32_t PALVIX_CALL palvix_symbols_count(const PalvixSymbols* symbols);

/* Symbol index (from 0) of the list, owned by the list; NULL outside it. */
const PalvixSymbol* PALVIX_CALL palvix_symbols_at(const PalvixSymbols* symbols, int32_t index);

/* Frees a list and its symbols; NULL is ignored. */
void PALVIX_CALL palvix_symbols_free(PalvixSymbols* symbols);

/* The symbol's kind (a PalvixKind; -1 for NULL), width and height in
 * modules (0 for NULL; equal but for rMQR). palvix_symbol_side is the width
 * of a square symbol and 0 for one that is not square. */
int32_t PALVIX_CALL palvix_symbol_kind(const PalvixSymbol* symbol);
int32_t PALVIX_CALL palvix_symbol_width(const PalvixSymbol* symbol);
int32_t PALVIX_CALL palvix_symbol_height(const PalvixSymbol* symbol);

/* The level written in the symbol, after any boost: 'L', 'M', 'Q' or 'H'
 * (0 for NULL). */
char PALVIX_CALL palvix_symbol_level(const PalvixSymbol* symbol);

/* The number of data segments of the symbol (0 for NULL), and segment index
 * (from 0): its PalvixMode to *mode and the characters its count field holds
 * to *characters (digits, characters, bytes or Kanji). 1, or 0 with nothing
 * written when index is outside the segments. */
int32_t PALVIX_CALL palvix_symbol_segment_count(const PalvixSymbol* symbol);
int32_t PALVIX_CALL palvix_symbol_segment(const PalvixSymbol* symbol, int32_t index,
                                          int32_t* mode, int32_t* characters);

/* The symbol's place in a structured append sequence: 1 with its position
 * (from 0), the number of symbols and the parity byte (the XOR of every data
 * byte of the whole message); 0 with nothing written for a symbol that is
 * not part of one. A NULL out-pointer is skipped. */
int32_t PALVIX_CALL palvix_symbol_sequence(const PalvixSymbol* symbol, int32_t* position,
                                           int32_t* total, int32_t* parity);
/* Printing at a printer's resolution: the largest whole number of dots per
 * module with which a symbol of side modules (21 to 177, palvix_symbol_side;
 * for rMQR its width, the longer side) and margin light modules on every
 * side fits length_mm millimetres at dpi
 * dots per inch, so that every module is exactly as wide as every other.
 * 0 when not even one dot per module fits (the shortest length that does is
 * (side + 2 * margin) * 25.4 / dpi mm), or when side is below 1, margin below
 * 0 or above 1000, dpi below 1 or above 100000, or length_mm not a positive
 * number. */
int32_t PALVIX_CALL palvix_dots_per_module(int32_t side, int32_t margin, int32_t dpi,
                                           double length_mm);

#ifdef __cplusplus
}
#endif

/*
 * Scanner readers, for new programs
 *
 * palvix_reader_open opens a serial port and starts a thread of its own that
 * reads it; the program hears of everything through its callback, on that
 * thread, in this order: OPENED, then SCAN for each scan, LOST when the
 * device goes away and BACK when it has been opened again, and CLOSED last.
 * Any number of readers may run at once, on different ports; nothing here
 * touches InitRead, CloseRead, Tessival.ini or the window message of the
 * functions above.
 *
 * A frame (one scan) ends after a silence (200 ms by default), or at the
 * scanner's suffix (CR, LF, CR LF, ETX or any one or two bytes). The suffix
 * is taken off either way; a frame that then carries the three-part payload
 * trailer is split into its parts, and with a folder given the parts are
 * written as temp.txt, temp.img and temp.oth there, each with its own
 * outcome in the event. A frame ends early when 8192 bytes have come
 * without its end; no byte is dropped.
 *
 * Framing by suffix suits text scans; a payload's binary parts may hold the
 * suffix's bytes, and so need framing by silence with the suffix given
 * (which then tolerates the suffix instead of cutting at it).
 *
 * Bytes that arrive while the callback runs wait in the system's queue and
 * are framed once it has returned; keep it short when scans follow closely.
 */
#ifdef __cplusplus
extern "C" {
#endif

typedef enum PalvixReaderStatus {
    PALVIX_READER_OK = 0,
    PALVIX_READER_NO_SUCH_PORT = 1,     /* nothing of that name, or the device is gone */
    PALVIX_READER_NO_PERMISSION = 2,    /* the system refuses this user the port */
    PALVIX_READER_BUSY = 3,             /* another program holds the port */
    PALVIX_READER_NOT_SERIAL = 4,       /* the name is no serial port */
    PALVIX_READER_BAD_SETTINGS = 5,     /* the port refuses the speed or the line's shape */
    PALVIX_READER_BAD_ARGUMENT = 6,     /* a NULL that is not allowed, an option out of range */
    PALVIX_READER_PORT_FAILED = 7,      /* any other failure of the port: see system_error */
    PALVIX_READER_NO_RESOURCES = 8,     /* no memory, thread or signal to be had */
    PALVIX_READER_NOT_CONNECTED = 9     /* palvix_reader_write while the device is lost */
} PalvixReaderStatus;

typedef enum PalvixParity {
    PALVIX_PARITY_NONE = 0,
    PALVIX_PARITY_ODD = 1,
    PALVIX_PARITY_EVEN = 2,
    PALVIX_PARITY_MARK = 3,
    PALVIX_PARITY_SPACE = 4
} PalvixParity;

typedef enum PalvixFlowControl {
    PALVIX_FLOW_NONE = 0,
    PALVIX_FLOW_RTS_CTS = 1,
    PALVIX_FLOW_XON_XOFF = 2
} PalvixFlowControl;

typedef enum PalvixFraming {
    PALVIX_FRAME_BY_SILENCE = 0, /* a frame ends after silence_ms without a byte */
    PALVIX_FRAME_BY_SUFFIX = 1   /* a frame ends with the suffix, however long it pauses */
} PalvixFraming;

/* The options of a reader. Set size to sizeof(PalvixReaderOptions) (or call
 * palvix_reader_options_init, which also sets the defaults): fields added in
 * later versions go at the end, and a program built against this version
 * gets their defaults. */
typedef struct PalvixReaderOptions {
    uint32_t size;
    int32_t baud_rate;         /* bits per second; 9600 */
    int32_t data_bits;         /* 5 to 8; 8 */
    int32_t parity;            /* a PalvixParity; none */
    int32_t stop_bits;         /* 1 or 2; 1 */
    int32_t flow_control;      /* a PalvixFlowControl; none */
    int32_t dtr;               /* 1 asserted, 0 not; 1 (some scanners stay silent without it) */
    int32_t rts;               /* 1 asserted, 0 not; 1 (left to the handshake under RTS/CTS) */
    int32_t framing;           /* a PalvixFraming; by silence */
    uint32_t silence_ms;       /* 1 to 60000; 200 */
    uint8_t suffix[2];         /* the scanner's suffix: suffix_length bytes of these; CR */
    uint32_t suffix_length;    /* 0 (none), 1 or 2; 1 (framing by suffix needs 1 or 2) */
    int32_t symbology_ids;     /* 1: a scan that starts with "]", a letter and a digit carries
                                  the AIM symbology identifier; 0 (default): no identifiers */
    const char* part_folder;   /* NULL (default): no files; else the folder for temp.txt,
                                  temp.img and temp.oth (copied at open) */
    int32_t reconnect;         /* 1: when the device goes away, open it again by its name
                                  every reconnect_ms; 0 (default): report LOST and wait */
    uint32_t reconnect_ms;     /* 10 to 600000; 1000 */
} PalvixReaderOptions;

typedef enum PalvixReaderEventKind {
    PALVIX_EVENT_OPENED = 1,
    PALVIX_EVENT_SCAN = 2,
    PALVIX_EVENT_LOST = 3,
    PALVIX_EVENT_BACK = 4,
    PALVIX_EVENT_CLOSED = 5
} PalvixReaderEventKind;

typedef enum PalvixPartFile {
    PALVIX_PART_FILE_NONE = 0,    /* no folder was asked for */
    PALVIX_PART_FILE_WRITTEN = 1, /* the file holds the part (empty for an empty part) */
    PALVIX_PART_FILE_FAILED = 2   /* not written: see file_error */
} PalvixPartFile;

/* One part of a scan: text, image or other. */
typedef struct PalvixScanPart {
    const uint8_t* bytes; /* valid during the callback only */
    size_t length;
    int32_t file;         /* a PalvixPartFile */
    int32_t file_error;   /* when FAILED: errno on Linux, the Windows error code */
} PalvixScanPart;

typedef struct PalvixReader PalvixReader;

/* What the callback is told. Everything it points at is valid during the
 * callback only. */
typedef struct PalvixReaderEvent {
    uint32_t size;              /* sizeof(PalvixReaderEvent) of the library */
    int32_t kind;               /* a PalvixReaderEventKind */
    PalvixReader* reader;
    const char* port;           /* the name the reader was opened with */
    uint64_t scan_number;       /* SCAN: 1 for the first scan of this reader */
    const uint8_t* data;        /* SCAN: the scan without identifier and suffix */
    size_t data_length;
    char symbology[4];          /* SCAN: "]Q1" ..., or "" */
    int32_t payload;            /* SCAN: 1 when data is a three-part payload */
    PalvixScanPart parts[3];    /* SCAN: text, image, other; text is all of data
                                   when it is no payload */
    int32_t system_error;       /* LOST: the system's reason (errno, Windows error
                                   code), 0 when the line only hung up */
} PalvixReaderEvent;

typedef void (PALVIX_CALL* PalvixReaderCallback)(const PalvixReaderEvent* event, void* user);

/* Fills options with the defaults above and its size. */
void PALVIX_CALL palvix_reader_options_init(PalvixReaderOptions* options);

/* Opens port (Linux: a device path, /dev/serial/by-id/... included, or COMn
 * for /dev/ttyS(n-1); Windows: COMn of any number, or a device path) with
 * options (NULL: the defaults) and starts its reader. On PALVIX_READER_OK
 * *reader is the new reader; the OPENED event follows on its thread.
 * Otherwise *reader is NULL and nothing runs; the status says why. The port
 * is opened exclusively. A reader with reconnect opens its port again by
 * name, so a /dev/serial/by-id name follows its device to a new ttyUSBn. */
PalvixReaderStatus PALVIX_CALL palvix_reader_open(const char* port,
                                                  const PalvixReaderOptions* options,
                                                  PalvixReaderCallback callback, void* user,
                                                  PalvixReader** reader);

/* Stops the reader: the frame in hand is delivered as a last SCAN, then
 * CLOSED, and the port is closed. From any other thread it returns once
 * the reader's thread has ended: within a few milliseconds, plus whatever
 * a callback in progress still takes; the callback is never called again
 * and user may be freed. From inside the callback it returns at once, and
 * the reader ends after the callback returns (CLOSED still follows). Call it
 * once per reader; NULL is ignored. */
void PALVIX_CALL palvix_reader_close(PalvixReader* reader);

/* Writes length bytes to the reader's port (a command for the scanner, or
 * a test playing the scanner) and waits until they have gone out, at most
 * about 10 s. Any thread, the callback's too. */
PalvixReaderStatus PALVIX_CALL palvix_reader_write(PalvixReader* reader, const void* bytes,
                                                   size_t length);

/* A short English text for a status, e.g. "no such device". */
const char* PALVIX_CALL palvix_reader_describe(PalvixReaderStatus status);

/* The serial ports of this machine, as the system knows them: from sysfs on
 * Linux (the ttyS ports without a UART behind them are left out), from the
 * device registry (SetupAPI) on Windows. */
typedef struct PalvixPortInfo {
    uint32_t size;             /* sizeof(PalvixPortInfo) of the library */
    const char* name;          /* what palvix_reader_open takes: /dev/ttyUSB0, COM3 */
    const char* description;   /* the product or the driver's name; may be "" */
    const char* manufacturer;  /* may be "" */
    const char* serial_number; /* the USB serial number; may be "" */
    const char* by_id;         /* Linux: the stable /dev/serial/by-id/ path; else "" */
    int32_t usb;               /* 1 when vendor_id and product_id are known */
    uint16_t vendor_id;
    uint16_t product_id;
} PalvixPortInfo;

typedef struct PalvixPortList PalvixPortList;

/* Lists the ports into a new list that belongs to the caller (possibly
 * empty). PALVIX_READER_NO_RESOURCES or PALVIX_READER_PORT_FAILED when the
 * system gives no list; *list is then NULL. */
PalvixReaderStatus PALVIX_CALL palvix_ports_list(PalvixPortList** list);
size_t PALVIX_CALL palvix_ports_count(const PalvixPortList* list);
/* The index-th port (from 0), NULL past the end; valid until the list is freed. */
const PalvixPortInfo* PALVIX_CALL palvix_ports_at(const PalvixPortList* list, size_t index);
void PALVIX_CALL palvix_ports_free(PalvixPortList* list);

#ifdef __cplusplus
}
#endif

#endif /* PALVIX_H */
