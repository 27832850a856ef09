// The payload builder and the frame layout together: for any three parts,
// the payload that the packing rules build splits back into exactly the
// parts that were packed, with and without the scanner's carriage return.
//
// Input: three 3-byte part descriptions (kind, 16-bit length), then bytes
// that fill the part files in turn, repeated as needed.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "boundary/encoding_entry.h"
#include "encoder/symbol_encoder.h"
#include "fuzz_support.h"
#include "reader/frame_layout.h"
#include "shared/payload.h"

namespace {

constexpr uint32_t kTextLimit = 7081;  // the text part keeps at most this many bytes
constexpr uint32_t kPartsLimit = 7081;  // a later part must keep the total below this

enum class PartKind { kNoPath, kMissingFile, kFile, kFileNearLimit };

struct PartInput {
    std::string path;   // empty when no path is given
    std::string bytes;  // the file's contents
    bool exists = false;
};

// Fill bytes cycle through `pool` from `offset`; an empty pool gives 'x'.
std::string FillBytes(const uint8_t* pool, size_t poolSize, size_t offset, size_t count) {
    std::string bytes(count, 'x');
    if (poolSize == 0) return bytes;
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(pool[(offset + i) % poolSize]);
    return bytes;
}

PartInput MakePart(const uint8_t* description, const std::string& name, const uint8_t* pool,
                   size_t poolSize, size_t fillOffset) {
    PartInput part;
    auto kind = static_cast<PartKind>(description[0] % 4);
    uint32_t length = description[1] | description[2] << 8;
    if (kind == PartKind::kNoPath) return part;
    part.path = fuzz::ScratchPath(name);
    std::remove(part.path.c_str());
    if (kind == PartKind::kMissingFile) return part;
    // Lengths around the limits are where the rules turn.
    length = kind == PartKind::kFileNearLimit ? 7078 + length % 6 : length % 7300;
    part.bytes = FillBytes(pool, poolSize, fillOffset, length);
    part.exists = true;
    fuzz::WriteWholeFile(part.path, part.bytes);
    return part;
}

// What the packing rules take of each part, worked out from the files alone.
PartLengths ExpectedLengths(const PartInput& text, const PartInput& image, const PartInput& other) {
    PartLengths parts;
    if (text.exists) parts.text = std::min<uint32_t>(text.bytes.size(), kTextLimit);
    uint32_t total = parts.text;
    auto later = [&](const PartInput& part) -> uint32_t {
        uint32_t size = part.exists ? static_cast<uint32_t>(part.bytes.size()) : 0;
        if (size < 1 || total + size >= kPartsLimit) return 0;
        total += size;
        return size;
    };
    parts.image = later(image);
    parts.other = later(other);
    return parts;
}

// Lays out the frame from a buffer of exactly its size, so that any read
// beyond it is caught.
FrameLayout LayOutCopy(const std::string& frame) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[frame.size()]);
    std::memcpy(copy.get(), frame.data(), frame.size());
    return LayOutFrame(copy.get(), static_cast<uint32_t>(frame.size()));
}

std::string Cut(const std::string& frame, const FrameSpan& span) {
    FUZZ_REQUIRE(span.offset <= frame.size() && span.length <= frame.size() - span.offset,
                 "a span lies inside its frame");
    return frame.substr(span.offset, span.length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kDescriptions = 9;
    if (size < kDescriptions) return 0;
    const uint8_t* pool = data + kDescriptions;
    size_t poolSize = size - kDescriptions;
    PartInput text = MakePart(data, "text.part", pool, poolSize, 0);
    PartInput image = MakePart(data + 3, "image.part", pool, poolSize, 1);
    PartInput other = MakePart(data + 6, "other.part", pool, poolSize, 2);

    static uint8_t built[kMaxInputBytes];
    PartLengths packed;
    uint32_t length = BuildPayload(built, text.path.c_str(), image.path.c_str(), other.path.c_str(), &packed);

    PartLengths expected = ExpectedLengths(text, image, other);
    FUZZ_REQUIRE(packed.text == expected.text && packed.image == expected.image && packed.other == expected.other,
                 "each part is taken or left out by the packing rules");
    if (expected.Total() == 0) {
        FUZZ_REQUIRE(length == 0, "no payload without a part");
        return 0;
    }
    FUZZ_REQUIRE(length == expected.Total() + kPayloadTrailerSize, "the payload is the parts and the trailer");
    FUZZ_REQUIRE(length <= static_cast<uint32_t>(kMaxInputBytes), "the payload fits the input buffer");

    const std::string wantText = text.bytes.substr(0, expected.text);
    const std::string wantImage = expected.image ? image.bytes : "";
    const std::string wantOther = expected.other ? other.bytes : "";
    std::string payload(reinterpret_cast<const char*>(built), length);
    FUZZ_REQUIRE(payload.compare(0, expected.Total(), wantText + wantImage + wantOther) == 0,
                 "the parts stand in the order text, image, other");

    for (const std::string& frame : {payload, payload + "\r"}) {
        FrameLayout layout = LayOutCopy(frame);
        FUZZ_REQUIRE(Cut(frame, layout.text) == wantText, "the text part comes back");
        FUZZ_REQUIRE(Cut(frame, layout.image) == wantImage, "the image part comes back");
        FUZZ_REQUIRE(Cut(frame, layout.other) == wantOther, "the other part comes back");
    }
    return 0;
}
