// A host program for the settings faults: loads the library named by its
// first argument (so that the settings file beside this program is the one
// read at load), starts and stops the reader on the folder of the second
// argument, reloads the encoder's settings from that same file and encodes
// a text. Prints one line per step; on Windows also the text of each "Error"
// box, which it closes, as Linux prints that text on standard error.
#include <cstdio>
#include <string>

#include "error_boxes.h"
#include "exports/library.h"
#include "test_files.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    LoadedLibrary library(argv[1]);
    if (!library.Loaded()) return 3;
#ifdef _WIN32
    ErrorBoxCloser boxes([](const std::string& text) {
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    });
#endif
    int32_t started = library.InitRead(nullptr, argv[2]);
    library.CloseRead();
#ifdef _WIN32
    boxes.Stop();
#endif
    std::fflush(stderr);
    std::printf("InitRead %d\n", started);
    std::string settings = testfiles::HostFolder() + "Tessival.ini";
    std::printf("Scale %d\n", library.SetQrConFile(settings.c_str()));
    std::printf("Encoded %d\n", library.EnQrText("SETTINGS", "").empty() ? 0 : 1);
    return 0;
}
