// Everything Palvix.dll writes for a fixed set of inputs, gathered in one
// folder: the bitmaps of the reference inputs and of further texts, files
// and packed payloads at every level and several scales, and the part files
// of the reference frames and of further frames sent over a serial line.
// Each Windows tree runs this program into a folder of its own
// (PALVIX_WRITTEN_FILES); the two folders must then match byte for byte.
// Run alone, it writes into a temporary folder and checks that every case
// wrote what it should.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "exports/library.h"
#include "reader/reader_harness.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using testfiles::ReadFile;

// The folder the files are gathered in, ending in the separator.
class Gathered {
public:
    explicit Gathered(const std::string& kind) {
        const char* root = std::getenv("PALVIX_WRITTEN_FILES");
        std::string base = root != nullptr ? testfiles::NativePath(root) + testfiles::kSeparator : scratch_.Folder();
        folder_ = base + kind + testfiles::kSeparator;
        fs::create_directories(folder_);
    }
    std::string Path(const std::string& name) const { return folder_ + name; }

private:
    testfiles::TempDir scratch_;
    std::string folder_;
};

std::string VectorPath(const std::string& name) { return std::string(PALVIX_VECTORS_DIR) + "/" + name; }

// The rows of a manifest of the reference vectors, split at tabs.
std::vector<std::vector<std::string>> ManifestRows(const std::string& manifest) {
    return testfiles::ReadTsvRows(VectorPath(manifest), 0);
}

// Bytes 1..255 in a fixed pseudo-random order: no zero, so that they pass as text.
std::string Scrambled(std::size_t length, unsigned seed) {
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>(1 + (seed >> 16) % 255));
    }
    return bytes;
}

class WrittenFiles : public ::testing::Test {
protected:
    void UseSettings(const std::string& ecc, const std::string& scale) {
        std::string ini = inputs.Write("settings.ini", "[QR]\r\nECCLevel=" + ecc + "\r\nScale=" + scale + "\r\n");
        ASSERT_EQ(library.SetQrConFile(ini.c_str()), std::stoi(scale));
    }
    // Encodes through call, which returns the result string for an output path.
    template <typename Call>
    void Expect(const std::string& out, bool fits, Call call) {
        SCOPED_TRACE(out);
        EXPECT_EQ(call(out.c_str()), fits ? out : "");
        EXPECT_EQ(testfiles::Exists(out), fits);
    }

    LoadedLibrary library;
    testfiles::TempDir inputs;
};

TEST_F(WrittenFiles, Bitmaps) {
    ASSERT_TRUE(library.Loaded()) << ShippedLibraryPath();
    Gathered bitmaps("bitmaps");

    auto vectors = ManifestRows("encode/MANIFEST.tsv");
    ASSERT_FALSE(vectors.empty());
    for (const auto& row : vectors) {
        UseSettings(row[1], row[2]);
        std::string in = VectorPath("encode/" + row[0] + ".in");
        Expect(bitmaps.Path(row[0] + ".bmp"), row[3] != "fail",
               [&](const char* out) { return library.Palvix(in.c_str(), out); });
    }

    const struct {
        const char* name;
        std::string text;
    } texts[] = {
        {"digits", std::string(700, '4') + "0123456789"},
        {"alnum", "HTTPS://EXAMPLE.COM/PALVIX $%*+-./: 0123"},
        {"mixed", "Order 4711: 12 x \"A4 paper\", 3 x TONER-K; total 98.40 EUR"},
        {"scrambled", Scrambled(1200, 7)},  // fits level H too
        {"kanji-like", "\x93\xfa\x96\x7b\x8c\xea 0123 \x83\x65\x83\x58\x83\x67"},
    };
    for (const char* ecc : {"7", "15", "25", "30"}) {
        for (const char* scale : {"1", "3"}) {
            UseSettings(ecc, scale);
            for (const auto& t : texts) {
                std::string name = std::string(t.name) + "-" + ecc + "-" + scale;
                Expect(bitmaps.Path(name + "-text.bmp"), true,
                       [&](const char* out) { return library.EnQrText(t.text.c_str(), out); });
                std::string file = inputs.Write("in.bin", t.text);
                Expect(bitmaps.Path(name + "-file.bmp"), true,
                       [&](const char* out) { return library.Palvix(file.c_str(), out); });
            }
        }
    }

    UseSettings("7", "2");
    std::string text = inputs.Write("t.txt", "Packing list 12");
    std::string image = inputs.Write("i.img", Scrambled(300, 3) + std::string(4, '\0'));
    std::string other = inputs.Write("o.oth", "other part");
    const struct {
        const char* name;
        std::string text, image, other;
    } packs[] = {
        {"all-three", text, image, other},
        {"image-only", "", image, ""},
        {"text-and-other", text, "", other},
    };
    for (const auto& p : packs)
        Expect(bitmaps.Path(std::string("pack-") + p.name + ".bmp"), true, [&](const char* out) {
            return library.MakeQrCode(p.text.c_str(), p.image.c_str(), p.other.c_str(), out);
        });
}

using WrittenPartFiles = readertest::ReaderOnLine;

TEST_F(WrittenPartFiles, Frames) {
    using readertest::Payload;
    Gathered parts("parts");

    std::vector<std::pair<std::string, std::string>> frames;
    for (const auto& row : ManifestRows("frames/MANIFEST.tsv"))
        frames.emplace_back(row[0], ReadFile(VectorPath("frames/" + row[0])));
    ASSERT_FALSE(frames.empty());
    frames.emplace_back("payload", Payload("text part", Scrambled(200, 5), "other") + "\r");
    frames.emplace_back("long", Scrambled(3000, 11));
    frames.emplace_back("plain", "PLAIN 42\r");

    ASSERT_EQ(Start(dir.Folder()), 1);
    std::size_t seen = 0;
    for (const auto& [name, bytes] : frames) {
        SCOPED_TRACE(name);
        line.SendFrame(bytes);
        ASSERT_TRUE(host.WaitForCaptures(++seen));
        for (const char* part : {"temp.txt", "temp.img", "temp.oth"}) {
            std::error_code error;
            fs::copy_file(dir.Path(part), parts.Path(name + "." + part),
                          fs::copy_options::overwrite_existing, error);
            EXPECT_FALSE(error) << part << ": " << error.message();
        }
    }
    EXPECT_EQ(Stop(), 1);
}

}  // namespace
