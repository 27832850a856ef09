// A host program for the reader's lifecycle tests on Linux: loads the
// library named by its second argument (the settings file beside this
// program names the port), starts the reader into the folder of the third
// argument with a handler, and once a scan has reached the handler does what
// the first argument says:
//   close-unload MS   the handler takes MS; CloseRead, then dlclose at once
//   unload MS         the handler takes MS; dlclose without CloseRead
//   close-reload MS   the handler takes MS; CloseRead, and once the handler
//                     has returned, dlclose; then the settings file names
//                     another port, and the library is loaded and started
//                     again
//   exit MS           the handler takes MS; main returns without CloseRead
//   exit-ended        the handler ends its thread (pthread_exit); main returns
//   default-folder    InitRead with the host folder (no scan is waited for)
// Prints one line per step; a crash or a hang is the parent's to see.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <pthread.h>
#include <string>
#include <thread>

#include "palvix.h"

namespace {

using namespace std::chrono_literals;

std::atomic<bool> handlerEntered{false};
int handlerMs = 0;
bool endThread = false;

void Handler(uint32_t, uintptr_t, intptr_t) {
    handlerEntered = true;
    if (endThread) pthread_exit(nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(handlerMs));
}

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const std::string mode = argv[1];
    if (argc > 4) handlerMs = std::atoi(argv[4]);
    endThread = mode == "exit-ended";
    void* library = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return 3;
    auto initRead = reinterpret_cast<int32_t (*)(PalvixWindow, const char*)>(dlsym(library, "InitRead"));
    auto closeRead = reinterpret_cast<int32_t (*)()>(dlsym(library, "CloseRead"));
    if (initRead == nullptr || closeRead == nullptr) return 3;

    if (mode == "default-folder") {
        std::printf("InitRead %d\n", initRead(Handler, ""));
        closeRead();
        dlclose(library);
        return 0;
    }
    if (initRead(Handler, argv[3]) != 1) return 4;
    Say("reading");
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!handlerEntered) {
        if (std::chrono::steady_clock::now() > deadline) return 5;
        std::this_thread::sleep_for(1ms);
    }
    Say("in handler");
    if (mode == "close-unload" || mode == "unload") {
        if (mode == "close-unload") closeRead();
        dlclose(library);
        Say("unloaded");
        // Long enough for the handler to return into whatever is left.
        std::this_thread::sleep_for(std::chrono::milliseconds(handlerMs + 300));
        Say("survived");
        return 0;
    }
    if (mode == "close-reload") {
        closeRead();
        std::this_thread::sleep_for(std::chrono::milliseconds(handlerMs + 300));
        dlclose(library);
        const std::string program = argv[0];
        std::ofstream(program.substr(0, program.rfind('/') + 1) + "Tessival.ini")
            << "[SCAN]\nPort=/dev/palvix-moved-port\n";
        library = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return 3;
        initRead = reinterpret_cast<int32_t (*)(PalvixWindow, const char*)>(dlsym(library, "InitRead"));
        closeRead = reinterpret_cast<int32_t (*)()>(dlsym(library, "CloseRead"));
        std::printf("reloaded InitRead %d\n", initRead(Handler, argv[3]));
        closeRead();
        dlclose(library);
        return 0;
    }
    if (mode == "exit-ended") std::this_thread::sleep_for(100ms);
    Say("exiting");
    return 0;
}
