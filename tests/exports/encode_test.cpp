// The encoding exports end to end, as a host calls them: the reference
// vectors byte for byte, the payload rules, the default paths and every way
// an encode can fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "exports/encoding_fixture.h"
#include "exports/library.h"
#include "test_files.h"

namespace {

using testfiles::Exists;
using testfiles::ReadFile;
using testfiles::TempDir;

std::string VectorPath(const std::string& name) {
    return std::string(PALVIX_VECTORS_DIR) + "/encode/" + name;
}

struct VectorCase {
    std::string name, ecc, scale, bitmap;
};

std::vector<VectorCase> ReadManifest() {
    std::vector<VectorCase> cases;
    for (const auto& fields : testfiles::ReadTsvRows(VectorPath("MANIFEST.tsv"), 4))
        cases.push_back({fields[0], fields[1], fields[2], fields[3]});
    return cases;
}

class Encode : public EncodingExports {};

TEST_F(Encode, ReferenceVectorsByteForByte) {
    auto cases = ReadManifest();
    ASSERT_GE(cases.size(), 50u) << "the manifest lists a case per version and more";
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        UseSettings(row.ecc, row.scale);
        std::string out = dir.Path(row.name + ".bmp");
        std::string result = library.Palvix(VectorPath(row.name + ".in").c_str(), out.c_str());
        if (row.bitmap == "fail") {
            EXPECT_EQ(result, "");
            EXPECT_FALSE(Exists(out));
            continue;
        }
        EXPECT_EQ(result, out);
        EXPECT_TRUE(ReadFile(out) == ReadFile(VectorPath(row.bitmap))) << "bitmap differs";
    }
}

TEST_F(Encode, TextAndFileOfTheSameBytesGiveTheSameBitmap) {
    std::string text = "https://example.com/?q=Palvix 1234567890";
    std::string byText = dir.Path("text.bmp"), byFile = dir.Path("file.bmp");
    EXPECT_EQ(library.EnQrText(text.c_str(), byText.c_str()), byText);
    EXPECT_EQ(library.Palvix(dir.Write("in.txt", text).c_str(), byFile.c_str()), byFile);
    EXPECT_EQ(ReadFile(byText), ReadFile(byFile));
    EXPECT_GT(ReadFile(byText).size(), 62u);
}

TEST_F(Encode, TextIsCutAtItsFirst7089Bytes) {
    std::string digits(8000, '7');
    std::string cut = dir.Path("cut.bmp"), whole = dir.Path("whole.bmp");
    UseSettings("7", "1");
    EXPECT_EQ(library.EnQrText(digits.c_str(), cut.c_str()), cut);
    EXPECT_EQ(library.EnQrText(digits.substr(0, 7089).c_str(), whole.c_str()), whole);
    EXPECT_EQ(ReadFile(cut), ReadFile(whole));
}

// MakeQrCode must encode exactly the payload that its rules build; Palvix on
// a file holding that payload gives the bitmap to compare with.
struct PackCase {
    const char* label;
    int text, image, other;  // part sizes; -1 leaves the path empty
    std::string payloadTrailer;  // the expected eight trailer bytes
    int packedText, packedImage, packedOther;
};

TEST_F(Encode, MakeQrCodeEncodesThePayloadItsRulesBuild) {
    UseSettings("7", "1");
    const PackCase cases[] = {
        {"image only", -1, 100, -1, std::string("\x00\x00\x64\x00\x00\x00\x4e\xff", 8), 0, 100, 0},
        {"hello and other", 5, -1, 3, std::string("\x03\x00\x00\x00\x05\x00\x4e\xff", 8), 5, 0, 3},
        {"image left out at 7081", 7000, 81, 80, std::string("\x50\x00\x00\x00\x58\x1b\x4e\xff", 8), 7000, 0, 80},
        {"long text keeps 7081", 9000, 5, 5, std::string("\x00\x00\x00\x00\xa9\x1b\x4e\xff", 8), 7081, 0, 0},
        {"empty parts left out", 0, 0, 4, std::string("\x04\x00\x00\x00\x00\x00\x4e\xff", 8), 0, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto part = [&](const char* name, int size, char fill) {
            if (size < 0) return std::string();
            std::string bytes(static_cast<std::size_t>(size), fill);
            for (std::size_t i = 0; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i % 251);
            return dir.Write(name, bytes);
        };
        std::string textPath = part("t.bin", c.text, 'a');
        std::string imagePath = part("i.bin", c.image, 'B');
        std::string otherPath = part("o.bin", c.other, '9');
        std::string payload = ReadFile(textPath).substr(0, static_cast<std::size_t>(c.packedText));
        if (c.packedImage) payload += ReadFile(imagePath);
        if (c.packedOther) payload += ReadFile(otherPath);
        payload += c.payloadTrailer;
        std::string packed = dir.Path("packed.bmp"), expected = dir.Path("expected.bmp");
        std::string result = library.MakeQrCode(textPath.c_str(), imagePath.c_str(),
                                                otherPath.c_str(), packed.c_str());
        if (c.packedText + c.packedImage + c.packedOther > 2945) {
            // Too large for any symbol at level L: the rules still apply, the encode fails.
            EXPECT_EQ(result, "");
            continue;
        }
        EXPECT_EQ(result, packed);
        EXPECT_EQ(library.Palvix(dir.Write("payload.bin", payload).c_str(), expected.c_str()), expected);
        EXPECT_EQ(ReadFile(packed), ReadFile(expected));
    }
}

TEST_F(Encode, FailuresGiveTheEmptyResultAndWriteNothing) {
    std::string out = dir.Path("never.bmp");
    std::string empty = dir.Write("empty.bin", "");
    std::string missing = dir.Path("missing.bin");
    EXPECT_EQ(library.EnQrText("", out.c_str()), "");
    EXPECT_EQ(library.EnQrText(nullptr, out.c_str()), "");
    EXPECT_EQ(library.Palvix(missing.c_str(), out.c_str()), "");
    EXPECT_EQ(library.Palvix(empty.c_str(), out.c_str()), "");
    EXPECT_EQ(library.Palvix(nullptr, out.c_str()), "");
    EXPECT_EQ(library.MakeQrCode("", "", "", out.c_str()), "");
    EXPECT_EQ(library.MakeQrCode(nullptr, nullptr, nullptr, out.c_str()), "");
    EXPECT_EQ(library.MakeQrCode(missing.c_str(), empty.c_str(), missing.c_str(), out.c_str()), "");
    UseSettings("15", "1");
    EXPECT_EQ(library.EnQrText(std::string(7089, '1').c_str(), out.c_str()), "") << "7089 digits at M";
    EXPECT_FALSE(Exists(out));
}

TEST_F(Encode, DataThatFitNoVersionLeaveAnExistingFileAlone) {
    std::string out = dir.Write("old.bmp", "old contents");
    UseSettings("30", "1");
    EXPECT_EQ(library.EnQrText(std::string(1274, 'a').c_str(), out.c_str()), "");
    EXPECT_EQ(ReadFile(out), "old contents");
}

TEST_F(Encode, UnwritableBitmapIsReportedAndLeavesNoFile) {
    std::string folderAsFile = dir.Write("plain-file", "x");
    const std::string targets[] = {
        dir.Path("no-such-folder") + testfiles::kSeparator + "out.bmp",  // missing folder
        dir.Folder(),                                                     // a folder as the file
        folderAsFile + testfiles::kSeparator + "out.bmp",                 // a file as the folder
    };
    for (const auto& target : targets) {
        SCOPED_TRACE(target);
        EXPECT_EQ(library.EnQrText("HELLO", target.c_str()), "");
    }
    EXPECT_FALSE(Exists(dir.Path("no-such-folder")));
}

TEST_F(Encode, OverlongOutputPathIsRefusedNotCut) {
    std::string longPath = dir.Path(std::string(300 - dir.Path("").size(), 'p'));
    EXPECT_EQ(library.EnQrText("HELLO", longPath.c_str()), "");
    EXPECT_FALSE(Exists(longPath.substr(0, 259)));
    std::string fits = longPath.substr(0, 259);
    EXPECT_EQ(library.EnQrText("HELLO", fits.c_str()), fits);
}

TEST_F(Encode, OverlongInputPathIsRefusedNotCut) {
    std::string longPath = dir.Path(std::string(300 - dir.Path("").size(), 'i'));
    std::string cut = dir.Write(longPath.substr(dir.Path("").size(), 259 - dir.Path("").size()), "CUT");
    std::string out = dir.Path("o.bmp");
    EXPECT_EQ(library.Palvix(longPath.c_str(), out.c_str()), "");
    EXPECT_EQ(library.MakeQrCode(longPath.c_str(), "", "", out.c_str()), "");
    EXPECT_EQ(library.Palvix(cut.c_str(), out.c_str()), out) << "259 characters still fit";
}

TEST_F(Encode, NonAsciiPathIsAnOrdinaryPath) {
    std::string out = dir.Path("\xe9t\xe9.bmp");
#ifndef _WIN32
    out = dir.Path("\xc3\xa9t\xc3\xa9.bmp");  // UTF-8 on Linux
#endif
    EXPECT_EQ(library.EnQrText("HELLO", out.c_str()), out);
    EXPECT_TRUE(Exists(out));
}

TEST_F(Encode, ConcurrentEncodesFromSeveralThreadsStayIntact) {
    UseSettings("15", "2");
    const int kThreads = 4, kRounds = 25;
    std::vector<std::string> expected(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        std::string text = "THREAD " + std::to_string(t) + std::string(static_cast<std::size_t>(40 * t), 'x');
        std::string path = dir.Path("expected" + std::to_string(t) + ".bmp");
        ASSERT_EQ(library.EnQrText(text.c_str(), path.c_str()), path);
        expected[t] = ReadFile(path);
    }
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::string text = "THREAD " + std::to_string(t) + std::string(static_cast<std::size_t>(40 * t), 'x');
            std::string path = dir.Path("thread" + std::to_string(t) + ".bmp");
            for (int round = 0; round < kRounds; ++round)
                if (library.EnQrText(text.c_str(), path.c_str()) != path || ReadFile(path) != expected[t])
                    ++mismatches[t];
        });
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

// The host program in one folder, the library in another: the settings are
// read, and the default bitmap written, in the host's folder.
TEST_F(Encode, DefaultFilesLieBesideTheHostNotTheLibrary) {
    namespace fs = std::filesystem;
    TempDir hostDir, libraryDir;
    std::string host = testfiles::NativePath(SETTINGS_HOST_PATH), shipped = ShippedLibraryPath();
    std::string hostName = fs::path(host).filename().string();
    std::string libraryName = fs::path(shipped).filename().string();
    fs::copy_file(host, hostDir.Path(hostName));
    fs::copy_file(shipped, libraryDir.Path(libraryName));
    hostDir.Write("Tessival.ini", "[QR]\nScale=3\n");
    libraryDir.Write("Tessival.ini", "[QR]\nScale=5\n");
    std::string quote = "\"";
    std::string command = quote + hostDir.Path(hostName) + quote + " " + quote +
                          libraryDir.Path(libraryName) + quote;
#ifdef _WIN32
    command = quote + command + quote;  // cmd.exe strips one pair of outer quotes
#endif
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[1024] = {};
    bool gotLine = std::fgets(line, sizeof line, pipe) != nullptr;
    int status = pclose(pipe);
    ASSERT_TRUE(gotLine) << command;
    std::string printed(line);
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == '\r')) printed.pop_back();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(printed, hostDir.Path("TempQr.bmp"));
    std::string bitmap = ReadFile(hostDir.Path("TempQr.bmp"));
    ASSERT_GE(bitmap.size(), 26u);
    EXPECT_EQ(static_cast<unsigned char>(bitmap[18]), 21 * 3) << "Scale from the host's folder";
    EXPECT_FALSE(Exists(libraryDir.Path("TempQr.bmp")));
}

}  // namespace
