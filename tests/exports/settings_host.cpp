// A host program for the folder tests: loads the library named by its first
// argument, encodes a text to the default bitmap and prints the path it got.
#include <cstdio>
#include <string>

#include "exports/library.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    LoadedLibrary library(argv[1]);
    if (!library.Loaded()) return 3;
    std::string path = library.EnQrText("HOST FOLDER", "");
    std::printf("%s\n", path.c_str());
    return path.empty() ? 1 : 0;
}
