/* The bitmap that the library's own export writes, for comparing the tool's
 * default BMP with it:
 *   library_bitmap SETTINGS_FILE TEXT OUT.bmp */
#include <stdio.h>

#include "palvix.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: library_bitmap SETTINGS_FILE TEXT OUT.bmp\n");
        return 2;
    }
    SetQrConFile(argv[1]);
    PalvixString path = EnQrText(argv[2], argv[3]);
    int written = PalvixStringLength(path) > 0;
    PalvixFreeString(path);
    return written ? 0 : 1;
}
