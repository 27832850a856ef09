#include "boundary/encoding_entry.h"

#include <cstring>

#include "platform/platform.h"
#include "shared/path_field.h"

namespace {

// An input path that the library would not hold in a path field is refused
// like a file that cannot be opened.
bool ReadInput(const char* path, uint8_t* dest, uint32_t capacity, uint32_t* count, bool* more) {
    if (IsEmptyText(path) || std::strlen(path) >= static_cast<std::size_t>(kPathFieldSize)) return false;
    return platform::ReadFilePrefix(path, dest, capacity, count, more);
}

// Appends a part that must keep the running total below kMaxPartsTotal, or is
// left out whole. Returns its length (0 when left out).
uint32_t AppendWholePart(uint8_t* payload, uint32_t total, const char* path) {
    if (total >= static_cast<uint32_t>(kMaxPartsTotal)) return 0;
    uint32_t room = kMaxPartsTotal - 1 - total;
    uint32_t count = 0;
    bool more = false;
    if (!ReadInput(path, payload + total, room, &count, &more)) return 0;
    if (more) {
        std::memset(payload + total, 0, count);
        return 0;
    }
    return count;
}

EncodeStatus Encode(QrEncoder& encoder, const uint8_t* inputBytes, uint32_t count) {
    if (count == 0) return EncodeStatus::kEmptyInput;
    return encoder.EncodeSymbol(inputBytes, static_cast<int32_t>(count));
}

}  // namespace

// Each entry point gathers its input into a buffer of its own: the encoder
// reads the bytes it is handed and keeps none of them.
EncodeStatus EncodeText(QrEncoder& encoder, const char* text, const char* outPath) {
    if (!encoder.ChooseOutputPath(outPath)) return EncodeStatus::kBadOutputPath;
    uint8_t inputBytes[kMaxInputBytes] = {};
    uint32_t count = 0;
    if (text != nullptr)
        while (count < sizeof inputBytes && text[count] != '\0') {
            inputBytes[count] = static_cast<uint8_t>(text[count]);
            ++count;
        }
    return Encode(encoder, inputBytes, count);
}

EncodeStatus EncodeFile(QrEncoder& encoder, const char* inPath, const char* outPath) {
    if (!encoder.ChooseOutputPath(outPath)) return EncodeStatus::kBadOutputPath;
    uint8_t inputBytes[kMaxInputBytes] = {};
    uint32_t count = 0;
    bool more = false;
    if (!ReadInput(inPath, inputBytes, sizeof inputBytes, &count, &more))
        return EncodeStatus::kUnreadableInput;
    return Encode(encoder, inputBytes, count);
}

uint32_t BuildPayload(uint8_t* dest, const char* textPath, const char* imagePath,
                      const char* otherPath, PartLengths* partsOut) {
    std::memset(dest, 0, kMaxInputBytes);
    PartLengths parts;
    bool more = false;
    if (!ReadInput(textPath, dest, kMaxTextPart, &parts.text, &more)) parts.text = 0;
    parts.image = AppendWholePart(dest, parts.Total(), imagePath);
    parts.other = AppendWholePart(dest, parts.Total(), otherPath);
    if (partsOut != nullptr) *partsOut = parts;
    uint32_t total = parts.Total();
    if (total == 0) return 0;
    WritePayloadTrailer(dest + total, parts);
    return total + kPayloadTrailerSize;
}

EncodeStatus EncodeParts(QrEncoder& encoder, const char* textPath, const char* imagePath,
                         const char* otherPath, const char* outPath) {
    if (!encoder.ChooseOutputPath(outPath)) return EncodeStatus::kBadOutputPath;
    uint8_t inputBytes[kMaxInputBytes];
    return Encode(encoder, inputBytes, BuildPayload(inputBytes, textPath, imagePath, otherPath));
}
