// The private-profile (INI) rules that the settings reads rely on. The table
// runs in both builds: on Linux against our own implementation, on Windows
// (under Wine) against the system's functions, with the same expected results.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/platform.h"
#include "test_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "platform/posix/profile_text.h"
#endif

namespace {

using namespace std::string_literals;  // "..."s keeps the NUL bytes of a file

// Where a row's settings file lies.
enum class Place {
    kFile,             // a file holding the row's content
    kMissingFile,      // nothing, in a folder that exists
    kInMissingFolder,  // nothing, in a folder that does not exist
    kFolder,           // a folder, not a file
};

struct StringRead {
    const char* defaultText;
    uint32_t size;
};

struct IntegerRead {
    int32_t defaultValue;
};

StringRead Str(const char* defaultText, uint32_t size = 16) { return {defaultText, size}; }
IntegerRead Int(int32_t defaultValue) { return {defaultValue}; }

// An integer read's result as the 32-bit pattern the function returns.
uint32_t Bits(int64_t value) { return static_cast<uint32_t>(value); }

std::string Utf16(std::u16string_view text, bool bigEndian) {
    std::string bytes;
    for (char16_t unit : text) {
        char high = static_cast<char>(unit >> 8);
        char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

struct ProfileCase {
    const char* rule;
    std::string content;
    const char* section;
    const char* key;
    std::variant<StringRead, IntegerRead> read;
    uint32_t expected;
    std::string expectedText = {};  // what a string read leaves in the buffer
    Place place = Place::kFile;
};

const std::string kLongLine(100000, 'x');

const std::vector<ProfileCase> kCases = {
    // Lines
    {"CR LF ends a line", "[QR]\r\nScale=4\r\n", "QR", "Scale", Str("d"), 1, "4"},
    {"CR alone ends a line", "[QR]\rA=1\rB=2", "QR", "B", Str("d"), 1, "2"},
    {"blank lines are skipped", "\n\n[QR]\n\n\nA=1\n\n", "QR", "A", Str("d"), 1, "1"},
    {"the last line needs no line end", "[QR]\nA=7", "QR", "A", Str("d"), 1, "7"},
    {"blanks, 0x09-0x0D and 0x1A around a line are trimmed",
     "\x1A [QR] \t\n\x0B\x0C" "A=4 \x1A\x1A\n", "QR", "A", Str("d"), 1, "4"},
    {"other control characters stay", "[QR]\nA=\x01" "5\x1F\x7F\n", "QR", "A", Str("d"), 4,
     "\x01" "5\x1F\x7F"},
    {"bytes of the upper half come back as they are",
     "[QR]\nA=\x80\x81\x8D\x8F\x90\x9D\xA0\xE9\xFF\n", "QR", "A", Str("d"), 9,
     "\x80\x81\x8D\x8F\x90\x9D\xA0\xE9\xFF"},
    {"a line of 100000 characters is read whole", "A=" + kLongLine + "y\nB=2\n", "", "A",
     Str("d", 100002), 100001, kLongLine + "y"},
    {"a line of 100000 characters ends where it ends", "A=" + kLongLine + "\nB=2\n", "", "B",
     Str("d"), 1, "2"},

    // Sections
    {"section names compare without case", "[qr]\nA=5\n", "QR", "A", Str("d"), 1, "5"},
    {"case is folded for ASCII letters only", "[\xC9]\nA=5\n", "\xE9", "A", Str("d"), 1, "d"},
    {"section name and query are trimmed", "  [ QR ]  \nA=5\n", " QR\t", "A", Str("d"), 1,
     "5"},
    {"the name runs to the last ]", "[QR]x]y\nA=5\n", "QR]x", "A", Str("d"), 1, "5"},
    {"text after the ] is ignored", "[QR]=5\nA=1\n", "QR", "A", Str("d"), 1, "1"},
    {"a [ line without ] is a key, not a section", "[QR\nA=5\n", "", "A", Str("d"), 1, "5"},
    {"lines before the first section have the empty name", "A=4\n[QR]\n", "", "A", Str("d"),
     1, "4"},
    {"lines before the first section belong to no named one", "A=4\n[QR]\n", "QR", "A",
     Str("d"), 1, "d"},
    {"only the first section of a name is searched", "[QR]\nA=1\n[qr]\nB=2\n", "QR", "B",
     Str("d"), 1, "d"},
    {"an empty [] comes after the first empty-named section", "X=1\n[]\nA=5\n", "", "A",
     Str("d"), 1, "d"},
    {"a missing section gives the default", "[SCAN]\nA=5\n", "QR", "A", Str("d"), 1, "d"},

    // Keys
    {"key names compare without case", "[QR]\nscale=4\n", "QR", "SCALE", Str("d"), 1, "4"},
    {"key, value and query are trimmed", "[QR]\n  Scale \t=  4  \n", "QR", " Scale ",
     Str("d"), 1, "4"},
    {"the key ends at the first =", "[QR]\nA = 5 = 6 \n", "QR", "A", Str("d"), 5, "5 = 6"},
    {"a query with = never matches", "[QR]\nA=1=2\n", "QR", "A=1", Str("d"), 1, "d"},
    {"a line without = is a key with no value", "[QR]\nA\n", "QR", "A", Str("d"), 1, "d"},
    {"the first line of a key decides, even without =", "[QR]\nA\nA=5\n", "QR", "A",
     Str("d"), 1, "d"},
    {"the first of two equal keys wins", "[QR]\nA=1\na=2\n", "QR", "A", Str("d"), 1, "1"},
    {"a key may have the empty name", "[QR]\n=5\n", "QR", "", Str("d"), 1, "5"},
    {"; and # mark no comments", "[QR]\n;A=4\n#B=5\n", "QR", ";A", Str("d"), 1, "4"},
    {"a trailing ; note is part of the value", "[QR]\nA=4 ; note\n", "QR", "A", Str("d"), 8,
     "4 ; note"},
    {"key= gives the empty text, not the default", "[QR]\nA=\n", "QR", "A", Str("d"), 0, ""},

    // Quotes around a value
    {"double quotes are taken off", "[QR]\nA=\"4\"\n", "QR", "A", Str("d"), 1, "4"},
    {"single quotes are taken off", "[QR]\nA='x y'\n", "QR", "A", Str("d"), 3, "x y"},
    {"blanks inside quotes stay", "[QR]\nA= \" 4 \" \n", "QR", "A", Str("d"), 3, " 4 "},
    {"quotes that differ stay", "[QR]\nA=\"4'\n", "QR", "A", Str("d"), 3, "\"4'"},
    {"an opening quote alone stays", "[QR]\nA=\"4\n", "QR", "A", Str("d"), 2, "\"4"},
    {"a lone quote stays", "[QR]\nA=\"\n", "QR", "A", Str("d"), 1, "\""},
    {"two quotes give the empty text", "[QR]\nA=\"\"\n", "QR", "A", Str("d"), 0, ""},

    // The copy into the buffer
    {"a value is cut to the size less one", "[QR]\nA=123456789\n", "QR", "A", Str("d", 5), 4,
     "1234"},
    {"a buffer of 1 gets the empty text", "[QR]\nA=123456789\n", "QR", "A", Str("d", 1), 0,
     ""},
    {"a buffer of 0 gets nothing", "[QR]\nA=123456789\n", "QR", "A", Str("d", 0), 0, ""},
    {"a quoted value is cut as any other", "[QR]\nA=\"abcdef\"\n", "QR", "A", Str("d", 6), 5,
     "abcde"},
    {"a quoted value that would fill the buffer loses its last character",
     "[QR]\nA=\"abcdef\"\n", "QR", "A", Str("d", 7), 5, "abcde"},
    {"a quoted value with room to spare is whole", "[QR]\nA=\"abcdef\"\n", "QR", "A",
     Str("d", 8), 6, "abcdef"},

    // The default of a string read
    {"a missing key gives the default", "[QR]\nA=5\n", "QR", "B", Str("dflt"), 4, "dflt"},
    {"a missing file gives the default", "", "QR", "A", Str("dflt"), 4, "dflt",
     Place::kMissingFile},
    {"an empty file gives the default", "", "QR", "A", Str("dflt"), 4, "dflt"},
    {"the default loses trailing spaces, not leading ones", "", "QR", "A", Str("  dflt  "), 6,
     "  dflt"},
    {"a default of spaces keeps one", "", "QR", "A", Str("   "), 1, " "},
    {"only spaces go from the default's end", "", "QR", "A", Str("x\t"), 2, "x\t"},
    {"the default loses its quotes", "", "QR", "A", Str("'dflt'"), 4, "dflt"},
    {"the default loses trailing spaces before its quotes", "", "QR", "A", Str("\"ab\"  "), 2,
     "ab"},
    {"a null default gives the empty text", "", "QR", "A", Str(nullptr), 0, ""},
    {"the default is cut to the buffer", "", "QR", "A", Str("dflt-long", 5), 4, "dflt"},
    {"a quoted default that would fill the buffer loses its last character", "", "QR", "A",
     Str("\"abcdef\"", 7), 5, "abcde"},
    {"a file in a missing folder gives the default with its quotes", "", "QR", "A",
     Str("\"dflt\"  "), 6, "\"dflt\"", Place::kInMissingFolder},
    {"a folder gives the default with its quotes", "", "QR", "A", Str("\"dflt\"  "), 6,
     "\"dflt\"", Place::kFolder},
    {"a folder with a null default gives the empty text", "", "QR", "A", Str(nullptr), 0, "",
     Place::kFolder},

    // NUL bytes in the file
    {"a value ends at a NUL byte", "[QR]\nA=  4  \0  x\n"s, "QR", "A", Str("d"), 3, "4  "},
    {"a key name ends at a NUL byte", "[QR]\nA\0junk=5\n"s, "QR", "A", Str("d"), 1, "5"},
    {"a section name ends at a NUL byte", "[Q\0R]\nA=5\n"s, "Q", "A", Str("d"), 1, "5"},
    {"a NUL byte ends no line", "[QR]\nA=4\0\nB=6\n"s, "QR", "B", Str("d"), 1, "6"},
    {"binary junk before a section does no harm",
     "\0\xFF\x01\x80\x9D=\x1B[\x7F\n\xFE\xFF\n[QR]\nA=5\n"s, "QR", "A", Str("d"), 1, "5"},

    // Byte-order marks: the text becomes code page 1252
    {"a UTF-8 mark is skipped", "\xEF\xBB\xBF[QR]\nA=4\n", "QR", "A", Str("d"), 1, "4"},
    {"UTF-8 text becomes single-byte text",
     "\xEF\xBB\xBF" "A=caf\xC3\xA9 \xE2\x82\xAC\xC2\x8D\xC2\x85\n", "", "A", Str("d"), 8,
     "caf\xE9 \x80\x8D?"},
    {"a character beyond U+FFFF becomes one ? per UTF-16 unit",
     "\xEF\xBB\xBF" "A=\xF0\x9F\x98\x80x\n", "", "A", Str("d"), 3, "??x"},
    {"names of UTF-8 text compare as single-byte text", "\xEF\xBB\xBF[\xC3\xA9]\nA=1\n",
     "\xE9", "A", Str("d"), 1, "1"},
    {"each ill-formed UTF-8 sequence becomes ?",
     "\xEF\xBB\xBF" "A=<\xC3(\xE0\x80\xAF\xED\xA0\x80\xF0\x9F\x98x\xF5>\n", "", "A", Str("d"),
     11, "<?(?????x?>"},
    {"a UTF-8 sequence cut off by the end takes the rest", "\xEF\xBB\xBF" "A=x\xE4" "A", "",
     "A", Str("d"), 2, "x?"},
    {"a second mark is text", "\xEF\xBB\xBF\xEF\xBB\xBF" "A=1\n", "", "A", Str("d"), 1, "d"},
    {"UTF-8 without a mark is read byte for byte", "A=caf\xC3\xA9\n", "", "A", Str("d"), 5,
     "caf\xC3\xA9"},
    {"a UTF-16 LE file is read", Utf16(u"\uFEFF[QR]\r\nA=1\r\nB=caf\u00E9\u20AC\r\n", false),
     "QR", "B", Str("d"), 5, "caf\xE9\x80"},
    {"a UTF-16 BE file is read", Utf16(u"\uFEFF[QR]\r\nB=caf\u00E9\u20AC\r\n", true), "qr",
     "b", Str("d"), 5, "caf\xE9\x80"},
    {"each half of a surrogate pair becomes ?", Utf16(u"\uFEFFA=\U0001F600x\n", false), "",
     "A", Str("d"), 3, "??x"},
    {"UTF-16 without a mark is single-byte text", Utf16(u"A=1\r\nB=2\r\n", false), "", "B",
     Str("d"), 1, "d"},

    // Integer reads
    {"a decimal number", "[QR]\nA=4\n", "QR", "A", Int(-7), 4},
    {"a negative number comes back as its 32-bit pattern", "[QR]\nA=-5\n", "QR", "A", Int(-7),
     Bits(-5)},
    {"a plus sign", "[QR]\nA=+5\n", "QR", "A", Int(-7), 5},
    {"characters up to the space before the number are skipped",
     "[QR]\nA=\" \x01\x1F" "12\"\n", "QR", "A", Int(-7), 12},
    {"a blank after the sign ends the number", "[QR]\nA=- 5\n", "QR", "A", Int(-7), 0},
    {"two signs end the number", "[QR]\nA=+-5\n", "QR", "A", Int(-7), 0},
    {"0x selects base 16, digits in either case", "[QR]\nA=0xAbC\n", "QR", "A", Int(-7), 2748},
    {"0o selects base 8", "[QR]\nA=0o17\n", "QR", "A", Int(-7), 15},
    {"0b selects base 2", "[QR]\nA=0b101\n", "QR", "A", Int(-7), 5},
    {"an uppercase prefix is a letter", "[QR]\nA=0X1F\n", "QR", "A", Int(-7), 0},
    {"the sign comes before the prefix", "[QR]\nA=-0x10\n", "QR", "A", Int(-7), Bits(-16)},
    {"a prefix alone is 0", "[QR]\nA=0x\n", "QR", "A", Int(-7), 0},
    {"a digit outside the base ends the number", "[QR]\nA=0b1012\n", "QR", "A", Int(-7), 5},
    {"trailing letters are ignored", "[QR]\nA=12abc\n", "QR", "A", Int(-7), 12},
    {"letters alone are 0", "[QR]\nA=abc\n", "QR", "A", Int(-7), 0},
    {"a decimal point ends the number", "[QR]\nA=1.5\n", "QR", "A", Int(-7), 1},
    {"a quoted number", "[QR]\nA='12'\n", "QR", "A", Int(-7), 12},
    {"2^32 + 1 wraps to 1", "[QR]\nA=4294967297\n", "QR", "A", Int(-7), 1},
    {"a long number wraps modulo 2^32", "[QR]\nA=99999999999999999999\n", "QR", "A", Int(-7),
     1661992959},
    {"below -2^31 wraps to the top", "[QR]\nA=-2147483649\n", "QR", "A", Int(-7), 2147483647},
    {"nine hex digits wrap", "[QR]\nA=0x123456789\n", "QR", "A", Int(-7), 0x23456789},
    {"29 characters count", "[QR]\nA=" + std::string(28, '0') + "4\n", "QR", "A", Int(-7), 4},
    {"the 30th character does not", "[QR]\nA=" + std::string(29, '0') + "4\n", "QR", "A",
     Int(-7), 0},
    {"a quoted number that fills the 29 characters loses its last digit",
     "[QR]\nA=\"" + std::string(28, '0') + "4\"\n", "QR", "A", Int(-7), 0},
    {"a quoted number one shorter is whole", "[QR]\nA=\"" + std::string(27, '0') + "4\"\n",
     "QR", "A", Int(-7), 4},
    {"a blank in quotes is a value, not an empty one", "[QR]\nA=\" \"\n", "QR", "A", Int(-7),
     0},
    {"an empty value gives the default", "[QR]\nA=\n", "QR", "A", Int(-7), Bits(-7)},
    {"two quotes give the default", "[QR]\nA=\"\"\n", "QR", "A", Int(-7), Bits(-7)},
    {"a value starting with NUL gives the default", "[QR]\nA=\0" "5\n"s, "QR", "A", Int(-7),
     Bits(-7)},
    {"a key without = gives the default", "[QR]\nA\n", "QR", "A", Int(-7), Bits(-7)},
    {"a missing key gives the default", "[QR]\nB=1\n", "QR", "A", Int(INT32_MIN),
     Bits(INT32_MIN)},
    {"a missing file gives the default", "", "QR", "A", Int(15), 15, "", Place::kMissingFile},
    {"a folder gives the default", "", "QR", "A", Int(15), 15, "", Place::kFolder},
};

std::string PathFor(const ProfileCase& row, const testfiles::TempDir& dir) {
    switch (row.place) {
        case Place::kFile:
            return dir.Write("case.ini", row.content);
        case Place::kMissingFile:
            return dir.Path("missing.ini");
        case Place::kInMissingFolder:
            return dir.Path("missing") + testfiles::kSeparator + "case.ini";
        case Place::kFolder:
            std::filesystem::create_directory(dir.Path("folder"));
            return dir.Path("folder");
    }
    return {};
}

// The buffer's bytes around a string read: those the read may not touch keep
// this value, so that a write past the terminator shows.
constexpr char kUntouched = '\xCC';
constexpr uint32_t kGuardBytes = 8;

TEST(ProfileRules, EveryCaseReadsAsTheSystemReadsIt) {
    for (const ProfileCase& row : kCases) {
        SCOPED_TRACE(row.rule);
        testfiles::TempDir dir;
        std::string path = PathFor(row, dir);
        if (const auto* read = std::get_if<IntegerRead>(&row.read)) {
            EXPECT_EQ(platform::ProfileInt(row.section, row.key, read->defaultValue, path.c_str()),
                      row.expected);
            continue;
        }
        const auto& read = std::get<StringRead>(row.read);
        std::string buffer(read.size + kGuardBytes, kUntouched);
        uint32_t result = platform::ProfileString(row.section, row.key, read.defaultText,
                                                  buffer.data(), read.size, path.c_str());
        EXPECT_EQ(result, row.expected);
        std::string expectedBuffer(read.size + kGuardBytes, kUntouched);
        if (read.size > 0) expectedBuffer.replace(0, row.expectedText.size() + 1,
                                                  row.expectedText + '\0');
        EXPECT_EQ(buffer, expectedBuffer);
    }
}

#ifndef _WIN32

// Where the Linux layer had to choose, since the system either cannot be
// asked (a FIFO, a device) or does what we do not (substitute letters).

// Runs read on a thread of its own and waits for it at most a generous
// limit, so that a read that blocks fails the test instead of hanging it.
std::optional<std::string> WithinTimeLimit(std::function<std::string()> read) {
    auto result = std::make_shared<std::promise<std::string>>();
    std::future<std::string> done = result->get_future();
    std::thread([result, read] { result->set_value(read()); }).detach();
    if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return std::nullopt;
    return done.get();
}

std::string ReadPort(const std::string& path, const char* section = "SCAN",
                     const char* key = "Port") {
    char port[16];
    uint32_t length = platform::ProfileString(section, key, "'COM1'", port, sizeof port,
                                              path.c_str());
    return std::string(port, length);
}

std::string MakeFifo(const testfiles::TempDir& dir) {
    std::string path = dir.Path("fifo");
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
}

std::string FileOfSize(const testfiles::TempDir& dir, size_t size) {
    std::string content = "[SCAN]\nPort=COM7\n";
    content.resize(size, '\n');
    return dir.Write("large.ini", content);
}

struct LinuxCase {
    const char* rule;
    std::function<std::string(const testfiles::TempDir&)> makePath;
    std::string expectedPort;
    const char* section = "SCAN";
    const char* key = "Port";
};

const std::vector<LinuxCase> kLinuxCases = {
    {"a FIFO without a writer is never opened and reads as an empty file", MakeFifo, "COM1"},
    {"a device that never ends reads as an empty file",
     [](const testfiles::TempDir&) { return std::string("/dev/zero"); }, "COM1"},
    {"a file of the size limit is read",
     [](const testfiles::TempDir& dir) { return FileOfSize(dir, platform::kMaxProfileFileSize); },
     "COM7"},
    {"a larger file is not read at all: the default comes as given",
     [](const testfiles::TempDir& dir) {
         return FileOfSize(dir, platform::kMaxProfileFileSize + 1);
     },
     "'COM1'"},
    {"a character outside code page 1252 reads as ?",
     [](const testfiles::TempDir& dir) {
         return dir.Write("utf8.ini", "\xEF\xBB\xBF[SCAN]\nPort=COM\xC4\x80\n");
     },
     "COM?"},
    {"a null section reads as a missing key",
     [](const testfiles::TempDir& dir) { return dir.Write("port.ini", "[SCAN]\nPort=COM7\n"); },
     "COM1", nullptr},
    {"a null key reads as a missing key",
     [](const testfiles::TempDir& dir) { return dir.Write("port.ini", "[SCAN]\nPort=COM7\n"); },
     "COM1", "SCAN", nullptr},
};

TEST(ProfileFilesOnLinux, EveryCaseReadsAsChosen) {
    for (const LinuxCase& row : kLinuxCases) {
        SCOPED_TRACE(row.rule);
        testfiles::TempDir dir;
        std::string path = row.makePath(dir);
        const char* section = row.section;
        const char* key = row.key;
        std::optional<std::string> port =
            WithinTimeLimit([path, section, key] { return ReadPort(path, section, key); });
        ASSERT_TRUE(port.has_value()) << "the read did not return";
        EXPECT_EQ(*port, row.expectedPort);
    }
}

TEST(ProfileFilesOnLinux, AFifoKeepsWhatItsWriterSent) {
    testfiles::TempDir dir;
    std::string path = MakeFifo(dir);
    int fifo = open(path.c_str(), O_RDWR | O_NONBLOCK);  // both ends: writing never waits
    ASSERT_GE(fifo, 0);
    const std::string sent = "[SCAN]\nPort=COM7\n";
    ASSERT_EQ(write(fifo, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));

    std::optional<std::string> port = WithinTimeLimit([path] { return ReadPort(path); });
    ASSERT_TRUE(port.has_value()) << "the read did not return";
    EXPECT_EQ(*port, "COM1");
    char left[64];
    EXPECT_EQ(read(fifo, left, sizeof left), static_cast<ssize_t>(sent.size()));
    close(fifo);
}

TEST(ProfileFilesOnLinux, ANullBufferReceivesNothing) {
    testfiles::TempDir dir;
    std::string path = dir.Write("port.ini", "[SCAN]\nPort=COM7\n");
    EXPECT_EQ(platform::ProfileString("SCAN", "Port", "COM1", nullptr, 16, path.c_str()), 0u);
}

#endif  // _WIN32

}  // namespace
