// The Linux settings reader under arbitrary INI text: it never crashes, and
// every value it returns fits the field it is read into (the reader's 12-byte
// port buffer, any other buffer size the fuzzer picks, the 32-bit integers).
//
// Input: one byte choosing an extra buffer size, then the file's text.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/platform.h"
#include "platform/posix/profile_lookup.h"

namespace {

constexpr uint32_t kPortBuffer = 12;  // the reader reads Port into this many bytes

// Reads a string key into a heap buffer of exactly `size` bytes (so that a
// write past it is caught) and checks what came back.
std::string ReadFitting(const char* section, const char* key, const char* fallback, uint32_t size,
                        const char* file) {
    std::unique_ptr<char[]> buffer(new char[size]);
    std::memset(buffer.get(), 0x7F, size);
    uint32_t count = platform::ProfileString(section, key, fallback, buffer.get(), size, file);
    FUZZ_REQUIRE(count < size, "the text and its terminator fit the buffer");
    FUZZ_REQUIRE(buffer[count] == '\0', "the text is terminated where its count says");
    return std::string(buffer.get(), count);
}

// The value found in the text, if any, must be a piece of that text.
void CheckLookup(std::string_view text, std::string_view section, std::string_view key) {
    auto value = platform::FindProfileValue(text, section, key);
    if (!value) return;
    FUZZ_REQUIRE(value->empty() || (value->data() >= text.data() &&
                                    value->data() + value->size() <= text.data() + text.size()),
                 "a value lies inside the file's text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    uint32_t extraSize = data[0] + 1u;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    static const std::string path = fuzz::ScratchPath("Tessival.ini");
    fuzz::WriteWholeFile(path, text);

    std::string port = ReadFitting("SCAN", "Port", "COM1", kPortBuffer, path.c_str());
    FUZZ_REQUIRE(port.size() <= 11, "a port name of at most 11 characters");
    ReadFitting("SCAN", "Port", "COM1", extraSize, path.c_str());
    ReadFitting("QR", "ECCLevel", "", extraSize, path.c_str());
    // Integers: any 32-bit value is a value; the call must only return.
    platform::ProfileInt("SCAN", "Baudrate", 9600, path.c_str());
    platform::ProfileInt("QR", "ECCLevel", 15, path.c_str());
    platform::ProfileInt("QR", "Scale", 1, path.c_str());

    // Section and key names taken from the text itself reach every branch of
    // the lookup, not only the four names the library asks for.
    std::string_view view(text);
    size_t cut = view.size() / 3;
    CheckLookup(view, view.substr(0, cut % 17), view.substr(cut, cut % 13));
    CheckLookup(view, "SCAN", "Port");
    return 0;
}
