// A host program for the settings faults: loads the library named by its
// first argument (so that the settings file beside this program is the one
// read at load), starts and stops the reader on the folder of the second
// argument, reloads the encoder's settings from that same file and encodes
// a text. Prints one line per step; on Windows also the text of each "Error"
// box, which it closes, as Linux prints that text on standard error.
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "exports/library.h"
#include "test_files.h"

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    LoadedLibrary library(argv[1]);
    if (!library.Loaded()) return 3;
#ifdef _WIN32
    std::atomic<bool> done{false};
    std::thread boxCloser([&] {
        while (!done) {
            HWND box = FindWindowA(nullptr, "Error");
            if (box != nullptr && IsWindowVisible(box)) {
                char text[64] = {};
                GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
                std::printf("%s\n", text);
                std::fflush(stdout);
                PostMessageA(box, WM_CLOSE, 0, 0);
                while (IsWindow(box)) Sleep(5);
            }
            Sleep(10);
        }
    });
#endif
    int32_t started = library.InitRead(nullptr, argv[2]);
    library.CloseRead();
#ifdef _WIN32
    done = true;
    boxCloser.join();
#endif
    std::fflush(stderr);
    std::printf("InitRead %d\n", started);
    std::string settings = testfiles::HostFolder() + "Tessival.ini";
    std::printf("Scale %d\n", library.SetQrConFile(settings.c_str()));
    std::printf("Encoded %d\n", library.EnQrText("SETTINGS", "").empty() ? 0 : 1);
    return 0;
}
