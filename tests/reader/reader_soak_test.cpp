// The reader over a long run: frames of random payloads back to back, each
// one received exactly once and byte for byte, and nothing left behind.
//
// CI sends 300 frames. A longer soak is one variable away, e.g. natively:
//   PALVIX_SOAK_FRAMES=20000 ctest --test-dir build -L soak --timeout 0
// and the same with --test-dir build-win32 (under xvfb-run -a) for Wine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "reader/reader_harness.h"
#include "test_files.h"

namespace readertest {
namespace {

constexpr int kDefaultFrames = 300;

int FrameCount() {
    const char* count = std::getenv("PALVIX_SOAK_FRAMES");
    int frames = count != nullptr ? std::atoi(count) : 0;
    return frames > 0 ? frames : kDefaultFrames;
}

struct SoakFrame {
    std::string bytes;
    Capture expected;
};

// Payloads of three random parts (some ending in the scanner's carriage
// return), and plain frames that can never read as one.
SoakFrame MakeFrame(std::mt19937& random, uint32_t seed) {
    auto length = [&](uint32_t most) { return random() % (most + 1); };
    if (random() % 4 == 0) {
        std::string plain = RandomBytes(8 + length(600), seed);
        if (static_cast<uint8_t>(plain.back()) == 0xFF || plain.back() == '\r') plain.back() = 'x';
        return {plain, {plain, "", ""}};
    }
    std::string text = RandomBytes(length(300), seed);
    std::string image = RandomBytes(length(1500), seed + 1);
    std::string other = RandomBytes(length(200), seed + 2);
    std::string bytes = Payload(text, image, other);
    if (random() % 2 == 0) bytes += "\r";
    return {bytes, {text, image, other}};
}

using ReaderSoak = ReaderOnLine;

TEST_F(ReaderSoak, RandomFramesBackToBackEachArriveOnceByteForByte) {
    // One scan first: the system keeps helpers it starts for the first one.
    ASSERT_EQ(Start(dir.Folder()), 1);
    line.SendFrame("warm-up");
    ASSERT_TRUE(host.WaitForCaptures(1));
    EXPECT_EQ(Stop(), 1);
    std::this_thread::sleep_for(300ms);
    const int threads = ThreadCount();
    const int handles = HandleCount();

    ASSERT_EQ(Start(dir.Folder()), 1);
    const int frames = FrameCount();
    std::mt19937 random(20261230);
    std::vector<Capture> expected;
    // Each frame goes out as soon as the one before has been delivered: the
    // reader has then seen its silence, so the frames are as close as they can
    // be. A fixed pause after each write is not enough: the write only fills
    // the line's buffer, and a busy machine can hand the bytes on to the
    // reader late enough to eat into the silence that follows.
    for (int i = 0; i < frames; ++i) {
        SoakFrame frame = MakeFrame(random, static_cast<uint32_t>(i) * 3);
        line.Send(frame.bytes);
        expected.push_back(frame.expected);
        if (!host.WaitForCaptures(expected.size() + 1)) {
            ADD_FAILURE() << "frame " << i << " was not delivered";
            break;
        }
    }
    std::this_thread::sleep_for(500ms);  // nothing more may come
    EXPECT_EQ(Stop(), 1);

    std::vector<Capture> captures = host.Captures();
    EXPECT_EQ(captures.size(), expected.size() + 1) << "each frame exactly once";
    // Each frame in order: the first one that went wrong says how.
    int wrong = 0;
    for (std::size_t i = 0; i < expected.size() && i + 1 < captures.size(); ++i) {
        if (captures[i + 1] == expected[i]) continue;
        if (++wrong == 1)
            ADD_FAILURE() << "frame " << i << " arrived changed: " << captures[i + 1].text.size() << "+"
                          << captures[i + 1].image.size() << "+" << captures[i + 1].other.size()
                          << " bytes for " << expected[i].text.size() << "+" << expected[i].image.size()
                          << "+" << expected[i].other.size();
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount() == threads; }))
        << ThreadCount() << " threads, " << threads << " before";
    EXPECT_TRUE(WaitUntil([&] { return HandleCount() == handles; }))
        << HandleCount() << " handles, " << handles << " before";
}

}  // namespace
}  // namespace readertest
