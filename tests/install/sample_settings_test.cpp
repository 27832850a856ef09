// The sample Tessival.ini that ships with the library explains every key in
// comment lines. Read as the library reads it, it must give exactly the
// defaults: a comment that slipped onto a value's line, or a missing key,
// would change what a user gets by copying the sample.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "test_files.h"

namespace {

std::string SamplePath() { return testfiles::NativePath(SAMPLE_SETTINGS_PATH); }

// A default that no key of the file has, to tell "missing" from "read".
constexpr int32_t kAbsent = -424242;

struct IntegerKey {
    const char* section;
    const char* key;
    int32_t libraryDefault;
};

TEST(SampleSettings, EveryIntegerKeyIsPresentAndHoldsItsDefault) {
    const IntegerKey keys[] = {
        {"QR", "ECCLevel", 15},
        {"QR", "Scale", 1},
        {"SCAN", "Baudrate", 9600},
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(std::string(key.section) + "/" + key.key);
        int32_t read = static_cast<int32_t>(
            platform::ProfileInt(key.section, key.key, kAbsent, SamplePath().c_str()));
        EXPECT_EQ(read, key.libraryDefault);
    }
}

TEST(SampleSettings, PortIsPresentAndHoldsItsDefaultWithNothingAfterIt) {
    char port[64] = {};
    platform::ProfileString("SCAN", "Port", "<absent>", port, sizeof port, SamplePath().c_str());
    EXPECT_STREQ(port, "COM1");
}

}  // namespace
