// An encode loop and a read loop for valgrind's memcheck: every export that
// encodes, many times over with their results freed, then the reader started,
// fed a frame and stopped again and again on a pseudo-terminal of its own.
// Exits 0 when every round did what it should; the leak verdict is
// valgrind's.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "palvix.h"
#include "reader/scan_reader.h"
#include "scan_reader_test_api.h"

namespace {

using namespace std::chrono_literals;

std::atomic<int> notifications{0};

void CountNotification(uint32_t, uintptr_t, intptr_t) { ++notifications; }

bool Expect(bool condition, const char* what) {
    if (!condition) std::fprintf(stderr, "leak_loop: %s\n", what);
    return condition;
}

template <typename Condition>
bool WaitFor(Condition condition) {
    auto deadline = std::chrono::steady_clock::now() + 30s;  // slow under valgrind
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

int ThreadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

bool Encoded(PalvixString result, const std::string& expected) {
    bool ok = result != nullptr && std::string(result, PalvixStringLength(result)) == expected;
    PalvixFreeString(result);
    return ok;
}

bool EncodeLoop(const std::string& folder) {
    std::string bitmap = folder + "loop.bmp", input = folder + "input.txt";
    std::FILE* file = std::fopen(input.c_str(), "wb");
    std::fputs("FILE CONTENTS 0123456789", file);
    std::fclose(file);
    const std::string large(2000, 'x');
    for (int round = 0; round < 20; ++round) {
        if (!Expect(Encoded(EnQrText("HELLO 12345", bitmap.c_str()), bitmap), "EnQrText") ||
            !Expect(Encoded(EnQrText(large.c_str(), bitmap.c_str()), bitmap), "EnQrText, large") ||
            !Expect(Encoded(Palvix(input.c_str(), bitmap.c_str()), bitmap), "Palvix") ||
            !Expect(Encoded(MakeQrCode(input.c_str(), input.c_str(), "", bitmap.c_str()), bitmap), "MakeQrCode") ||
            !Expect(Encoded(EnQrText("", bitmap.c_str()), ""), "EnQrText, empty"))
            return false;
    }
    return true;
}

bool ReadLoop(const std::string& folder) {
    int scanner = posix_openpt(O_RDWR | O_NOCTTY);
    if (!Expect(scanner >= 0 && grantpt(scanner) == 0 && unlockpt(scanner) == 0, "pseudo-terminal")) return false;
    ScanReader reader(TestReaderSettings(ptsname(scanner)));
    int threads = ThreadCount();
    bool ok = true;
    for (int round = 0; round < 5 && ok; ++round) {
        int before = notifications;
        ok = Expect(reader.InitRead(CountNotification, folder.c_str()) == 1, "InitRead") &&
             Expect(write(scanner, "SCAN\r", 5) == 5, "scanner write") &&
             Expect(WaitFor([&] { return notifications > before; }), "notification");
        reader.CloseRead();
        // The thread ends by itself soon after: none may be left at exit.
        ok = ok && Expect(WaitFor([&] { return ThreadCount() == threads; }), "thread ended");
    }
    close(scanner);
    return ok;
}

}  // namespace

int main() {
    char pattern[] = "/tmp/palvix-leak-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 2;
    std::string folder = std::string(pattern) + "/";
    bool ok = EncodeLoop(folder) && ReadLoop(folder);
    std::filesystem::remove_all(pattern);
    return ok ? 0 : 1;
}
