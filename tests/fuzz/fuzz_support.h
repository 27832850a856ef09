// Shared by the fuzz targets: a check that stops the run with a message, and
// scratch files private to the fuzzing process.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fuzz {

// A broken property is a finding like a crash: libFuzzer saves the input.
#define FUZZ_REQUIRE(condition, what)                                                    \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "property broken: %s (%s:%d)\n", what, __FILE__, __LINE__); \
            std::abort();                                                                \
        }                                                                                \
    } while (0)

inline void RemoveScratchFolder();

// A folder for this process's scratch files, ending in '/', in memory where
// the system offers it so that each run costs no disk writes.
inline const std::string& ScratchFolder() {
    // Never destroyed: the exit handler that removes the folder still needs it.
    static const std::string& folder = *new std::string([] {
        std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        auto path = base / ("palvix-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        std::atexit(RemoveScratchFolder);
        return path.string() + "/";
    }());
    return folder;
}

inline void RemoveScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(ScratchFolder(), error);
}

inline std::string ScratchPath(const std::string& name) { return ScratchFolder() + name; }

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FUZZ_REQUIRE(out.good(), "scratch file written");
}

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace fuzz
