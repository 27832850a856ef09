// The frame splitter under arbitrary frames: it never reads outside the
// frame, its three outputs add up to the frame (less one carriage return) or
// to the payload's parts, and the part files hold exactly those bytes; cut
// as queued scans, its first one is a whole payload.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "shared/payload.h"
#include "fuzz_support.h"
#include "reader/frame_layout.h"
#include "reader/scan_reader.h"
#include "scan_reader_test_api.h"

namespace {

uint32_t U16At(const uint8_t* at) { return at[0] | at[1] << 8; }

struct ExpectedSplit {
    bool payload = false;
    uint32_t length = 0;  // the frame without its carriage return
    uint32_t text = 0, image = 0, other = 0;
};

ExpectedSplit Expect(const uint8_t* frame, uint32_t n) {
    ExpectedSplit split;
    if (n > 0 && frame[n - 1] == 0x0D) --n;
    split.length = n;
    if (n >= 8 && frame[n - 1] == 0xFF) {
        uint32_t other = U16At(frame + n - 8), image = U16At(frame + n - 6), text = U16At(frame + n - 4);
        if (text + image + other + 8 == n) {
            split.payload = true;
            split.text = text, split.image = image, split.other = other;
            return split;
        }
    }
    split.text = n;
    return split;
}

ScanReader& Reader() {
    static ScanReader* reader = [] {
        auto* made = new ScanReader();
        ScanReaderTestApi::ReplaceOutputFolder(*made, fuzz::ScratchFolder().c_str());
        return made;
    }();
    return *reader;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kFrameCapacity) return 0;
    // A buffer of exactly the frame's size: any read beyond it is caught.
    std::unique_ptr<uint8_t[]> frame(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(frame.get(), data, size);
    auto n = static_cast<uint32_t>(size);

    ExpectedSplit expected = Expect(frame.get(), n);
    FrameLayout layout = LayOutFrame(frame.get(), n);
    const FrameSpan spans[] = {layout.text, layout.image, layout.other};
    const uint32_t wantLengths[] = {expected.text, expected.image, expected.other};
    uint32_t offset = 0, sum = 0;
    for (int part = 0; part < 3; ++part) {
        FUZZ_REQUIRE(spans[part].length == wantLengths[part], "each part has the length the trailer gives");
        if (spans[part].length == 0) continue;
        FUZZ_REQUIRE(spans[part].offset == offset, "the parts follow each other from the frame's start");
        offset += spans[part].length;
        sum += spans[part].length;
    }
    uint32_t trailer = expected.payload ? 8 : 0;
    FUZZ_REQUIRE(sum + trailer == expected.length, "the parts add up to the frame");

    // As queued scans: the first one handed on is a whole payload (with the
    // carriage return after it), within the bytes.
    uint32_t first = QueuedPayloadLength(frame.get(), n);
    FUZZ_REQUIRE(first <= n, "the first queued scan lies within the bytes");
    if (first > 0) {
        uint32_t payload = frame[first - 1] == 0x0D ? first - 1 : first;
        PartLengths parts;
        FUZZ_REQUIRE(ReadPayloadTrailer(frame.get(), payload, &parts) && frame[payload - 2] == 0x4E,
                     "the first queued scan is a whole payload");
    }

    if (n == 0) return 0;  // the reader never splits an empty frame
    ScanReader& reader = Reader();
    ScanReaderTestApi::SplitFrame(reader, std::string(reinterpret_cast<const char*>(frame.get()), n));
    const char* files[] = {kTextPartFile, kImagePartFile, kOtherPartFile};
    const char* bytes = reinterpret_cast<const char*>(data);
    for (int part = 0; part < 3; ++part) {
        std::string written = fuzz::ReadWholeFile(fuzz::ScratchPath(files[part]));
        FUZZ_REQUIRE(written == std::string(bytes + spans[part].offset, spans[part].length),
                     "each part file holds its part");
    }
    return 0;
}
