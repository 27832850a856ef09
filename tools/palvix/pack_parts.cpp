#include "pack_parts.h"

#include <cstdio>

#include "file_access.h"

namespace {

constexpr uint8_t kTrailerMarker = 0x4E;
constexpr uint8_t kTrailerEnd = 0xFF;

void PutLittleEndian16(std::string* bytes, std::size_t value) {
    bytes->push_back(static_cast<char>(value & 0xFF));
    bytes->push_back(static_cast<char>((value >> 8) & 0xFF));
}

std::size_t LittleEndian16(std::string_view bytes, std::size_t at) {
    return static_cast<uint8_t>(bytes[at]) | static_cast<std::size_t>(static_cast<uint8_t>(bytes[at + 1])) << 8;
}

// A part after the text part: whole while the running total stays within
// kMaxLaterParts, or left out with a line that says why.
void AppendLaterPart(const char* option, const std::string& path, const std::string& bytes, uint64_t size,
                     std::string* payload, std::size_t* length, std::string* leftOut) {
    *length = 0;
    if (size == 0) return;
    if (payload->size() + size > kMaxLaterParts) {
        if (!leftOut->empty()) *leftOut += "\n";
        *leftOut += "the part " + std::string(option) + " " + path + " (" + std::to_string(size) +
                    " bytes) does not fit: the parts may total " + std::to_string(kMaxLaterParts) +
                    " bytes, and " + std::to_string(payload->size()) + " come before it";
        return;
    }
    *payload += bytes;
    *length = bytes.size();
}

}  // namespace

bool PackPayload(const PartPaths& paths, PackedPayload* payload, std::string* error) {
    std::string text, image, other;
    uint64_t imageSize = 0, otherSize = 0, ignored = 0;
    // As much of each as the payload can take; a stream that holds more is
    // refused, since only its first bytes could go in.
    if (!paths.text.empty() && !ReadInputFile(paths.text, kMaxTextPart, &text, &ignored, error, "the text part"))
        return false;
    if (!paths.image.empty() &&
        !ReadInputFile(paths.image, kMaxLaterParts, &image, &imageSize, error, "a later part"))
        return false;
    if (!paths.other.empty() &&
        !ReadInputFile(paths.other, kMaxLaterParts, &other, &otherSize, error, "a later part"))
        return false;
    std::string& bytes = payload->bytes;
    bytes = text;
    std::size_t imageLength = 0, otherLength = 0;
    AppendLaterPart("--image", paths.image, image, imageSize, &bytes, &imageLength, &payload->leftOut);
    AppendLaterPart("--other", paths.other, other, otherSize, &bytes, &otherLength, &payload->leftOut);
    if (bytes.empty()) return true;
    PutLittleEndian16(&bytes, otherLength);
    PutLittleEndian16(&bytes, imageLength);
    PutLittleEndian16(&bytes, text.size());
    bytes.push_back(static_cast<char>(kTrailerMarker));
    bytes.push_back(static_cast<char>(kTrailerEnd));
    return true;
}

bool PackPayloadForCommand(const PartPaths& paths, bool allowPartial, const std::string& refusal,
                           const std::string& nothing, std::string* bytes, std::string* error) {
    PackedPayload payload;
    if (!PackPayload(paths, &payload, error)) return false;
    if (!payload.leftOut.empty() && !allowPartial) {
        *error = payload.leftOut + "\npalvix: " + refusal;
        return false;
    }
    if (!payload.leftOut.empty()) std::fprintf(stderr, "palvix: left out: %s\n", payload.leftOut.c_str());
    if (payload.bytes.empty()) {
        *error = nothing + ": no part could be read (each must exist, hold a byte and fit behind the "
                           "parts before it)";
        return false;
    }
    *bytes = std::move(payload.bytes);
    return true;
}

ScanParts SplitScan(std::string_view scan) {
    // Scanners end a scan with a carriage return; only one is theirs.
    if (!scan.empty() && scan.back() == '\r') scan.remove_suffix(1);
    std::size_t n = scan.size();
    if (n < kPayloadTrailerSize || static_cast<uint8_t>(scan[n - 1]) != kTrailerEnd) return {scan, {}, {}};
    std::size_t trailer = n - kPayloadTrailerSize;
    std::size_t other = LittleEndian16(scan, trailer), image = LittleEndian16(scan, trailer + 2),
                text = LittleEndian16(scan, trailer + 4);
    // The marker byte is written but not checked, as the readers do.
    if (text + image + other != trailer) return {scan, {}, {}};
    return {scan.substr(0, text), scan.substr(text, image), scan.substr(text + image, other)};
}
