// Splitting a received frame into the three part files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "reader/frame_layout.h"
#include "reader/scan_reader.h"
#include "scan_reader_test_api.h"
#include "test_bytes.h"
#include "test_files.h"

namespace {

using testbytes::Bytes;
using testbytes::Payload;

std::string Prefixed(char first, const std::string& rest) {
    std::string bytes(1, first);
    bytes.append(rest);
    return bytes;
}

std::string Cut(const std::string& frame, const FrameSpan& span) {
    return frame.substr(span.offset, span.length);
}

TEST(FrameLayout, PartsOfEachKindOfFrame) {
    const std::string longText(300, 't');
    const struct {
        const char* name;
        std::string frame;
        std::string text, image, other;
    } cases[] = {
        {"payload and carriage return", Payload("hello", "", "abc") + "\r", "hello", "", "abc"},
        {"payload without carriage return", Payload("hi", "IMG", "o"), "hi", "IMG", "o"},
        {"empty image part", Payload("text", "", "other"), "text", "", "other"},
        {"image part only", Payload("", "\x01\x02\r", ""), "", "\x01\x02\r", ""},
        {"long text part", Payload(longText, "i", ""), longText, "i", ""},
        {"trailer alone", Payload("", "", ""), "", "", ""},
        {"five bytes ending in 0xFF", Bytes({'a', 'b', 0xFF, 0x01, 0xFF}),
         Bytes({'a', 'b', 0xFF, 0x01, 0xFF}), "", ""},
        {"lengths one short", Prefixed('x', Payload("hello", "", "abc")),
         Prefixed('x', Payload("hello", "", "abc")), "", ""},
        {"lengths one too many", Payload("hello", "", "abc").substr(1),
         Payload("hello", "", "abc").substr(1), "", ""},
        {"last byte not 0xFF", Payload("ab", "", "").substr(0, 9) + "\x7F",
         Payload("ab", "", "").substr(0, 9) + "\x7F", "", ""},
        {"marker byte not checked", [] {
             std::string p = Payload("ab", "c", "");
             p[p.size() - 2] = 'Q';
             return p;
         }(), "ab", "c", ""},
        {"plain text", "SCAN 123", "SCAN 123", "", ""},
        {"only one carriage return dropped", "IN TEXT\r\r", "IN TEXT\r", "", ""},
        {"carriage return alone", "\r", "", "", ""},
        {"carriage return inside kept", "a\rb", "a\rb", "", ""},
        {"payload before two carriage returns", Payload("a", "", "") + "\r\r",
         Payload("a", "", "") + "\r", "", ""},
        {"seven bytes ending in 0xFF", Bytes({0, 0, 0, 0, 0, 0, 0xFF}),
         Bytes({0, 0, 0, 0, 0, 0, 0xFF}), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.frame.data());
        FrameLayout layout = LayOutFrame(bytes, static_cast<uint32_t>(c.frame.size()));
        EXPECT_EQ(Cut(c.frame, layout.text), c.text);
        EXPECT_EQ(Cut(c.frame, layout.image), c.image);
        EXPECT_EQ(Cut(c.frame, layout.other), c.other);
    }
}

// The scans a run of queued bytes is handed on as, cut where the reader
// cuts it: one payload after another, then the rest as one scan.
std::vector<std::string> QueuedScans(const std::string& run) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(run.data());
    std::vector<std::string> scans;
    std::size_t at = 0;
    for (;;) {
        uint32_t first = QueuedPayloadLength(bytes + at, static_cast<uint32_t>(run.size() - at));
        if (first == 0 || first == run.size() - at) break;
        scans.push_back(run.substr(at, first));
        at += first;
    }
    scans.push_back(run.substr(at));
    return scans;
}

TEST(FrameLayout, QueuedScansAreCutAtTheirOwnTrailers) {
    // An image part that is itself a whole payload: its start is a payload
    // of its own, shorter than the real one.
    const std::string nested = Payload("", Payload("a", "b", "c"), "o");
    const std::string second = Payload("t2", "i2", "o2");
    const struct {
        const char* name;
        std::string run;
        std::vector<std::string> scans;
    } cases[] = {
        {"payloads with carriage returns", Payload("t1", "i1", "") + "\r" + second + "\r",
         {Payload("t1", "i1", "") + "\r", second + "\r"}},
        {"a trailer inside the image part", nested + "\r" + second + "\r", {nested + "\r", second + "\r"}},
        {"a trailer inside the image part, without carriage returns", nested + second, {nested, second}},
        {"a trailer inside the image part, then plain text", nested + "\r" + "plain\r",
         {nested + "\r", "plain\r"}},
        {"the next payload's text begins with a carriage return", Payload("t1", "", "") + Payload("\rt2", "", ""),
         {Payload("t1", "", ""), Payload("\rt2", "", "")}},
        {"plain text first", "plain\r" + second, {"plain\r" + second}},
        {"plain text between payloads", second + "\rplain\r" + second, {second + "\r", "plain\r" + second}},
        {"one payload", nested + "\r", {nested + "\r"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QueuedScans(c.run), c.scans);
    }
}

// A reader given its output folder as InitRead gives it: SplitFrame alone,
// no port.
class SplitFrameTest : public ::testing::Test {
protected:
    void UseFolder(const std::string& folder) {
        ASSERT_TRUE(ScanReaderTestApi::ReplaceOutputFolder(reader, folder.c_str()));
    }
    void Split(const std::string& frame) { ScanReaderTestApi::SplitFrame(reader, frame); }

    testfiles::TempDir dir;
    ScanReader reader;
};

struct ManifestRow {
    std::string frame, text, image, other;
};

std::vector<ManifestRow> ReadManifest(const std::string& path) {
    std::vector<ManifestRow> rows;
    for (const auto& fields : testfiles::ReadTsvRows(path, 4))
        rows.push_back({fields[0], fields[1], fields[2], fields[3]});
    return rows;
}

TEST_F(SplitFrameTest, ReferenceFramesGiveTheirFilesByteForByte) {
    const std::string vectors = std::string(PALVIX_VECTORS_DIR) + "/frames/";
    std::vector<ManifestRow> rows = ReadManifest(vectors + "MANIFEST.tsv");
    ASSERT_FALSE(rows.empty()) << vectors;
    UseFolder(dir.Folder());
    for (const ManifestRow& row : rows) {
        SCOPED_TRACE(row.frame);
        // Left over from an earlier frame: every file must be rewritten.
        for (const char* name : {"temp.txt", "temp.img", "temp.oth"})
            dir.Write(name, "stale contents of an earlier frame");
        std::string frame = testfiles::ReadFile(vectors + row.frame);
        ASSERT_FALSE(frame.empty());
        Split(frame);
        EXPECT_EQ(testfiles::ReadFile(dir.Path("temp.txt")), testfiles::ReadFile(vectors + row.text));
        EXPECT_EQ(testfiles::ReadFile(dir.Path("temp.img")), testfiles::ReadFile(vectors + row.image));
        EXPECT_EQ(testfiles::ReadFile(dir.Path("temp.oth")), testfiles::ReadFile(vectors + row.other));
    }
}

TEST_F(SplitFrameTest, TextAfterPayloadEmptiesTheOtherTwoFiles) {
    UseFolder(dir.Folder());
    Split(Payload("text", "image", "other"));
    ASSERT_EQ(testfiles::ReadFile(dir.Path("temp.img")), "image");
    Split("plain scan\r");
    EXPECT_EQ(testfiles::ReadFile(dir.Path("temp.txt")), "plain scan");
    EXPECT_TRUE(testfiles::Exists(dir.Path("temp.img")));
    EXPECT_EQ(testfiles::ReadFile(dir.Path("temp.img")), "");
    EXPECT_TRUE(testfiles::Exists(dir.Path("temp.oth")));
    EXPECT_EQ(testfiles::ReadFile(dir.Path("temp.oth")), "");
}

TEST_F(SplitFrameTest, FolderWithoutSeparatorIsAPlainPrefix) {
    UseFolder(dir.Path("scans"));
    Split(Payload("t", "i", "o"));
    EXPECT_EQ(testfiles::ReadFile(dir.Path("scanstemp.txt")), "t");
    EXPECT_EQ(testfiles::ReadFile(dir.Path("scanstemp.img")), "i");
    EXPECT_EQ(testfiles::ReadFile(dir.Path("scanstemp.oth")), "o");
    EXPECT_FALSE(testfiles::Exists(dir.Path("temp.txt")));
}

TEST_F(SplitFrameTest, FileThatCannotBeCreatedIsSkipped) {
    UseFolder(dir.Folder());
    // A folder in the way of temp.img: that file alone cannot be written.
    std::filesystem::create_directory(dir.Path("temp.img"));
    Split(Payload("text", "image", "other"));
    EXPECT_EQ(testfiles::ReadFile(dir.Path("temp.txt")), "text");
    EXPECT_EQ(testfiles::ReadFile(dir.Path("temp.oth")), "other");
}

}  // namespace
