// The three-part payload of docs/payload.md, as pack and send pack make it
// and unpack splits it: the text, image and other parts one after another,
// then an 8-byte trailer of their lengths in reverse order
//   O (u16 LE), I (u16 LE), T (u16 LE), 0x4E, 0xFF
// The payload holds the text part's first 7081 bytes, and each later part
// only whole and only while the parts total at most 7080 bytes: MakeQrCode
// drops a part that would pass that without a word. pack and send pack
// refuse it instead, unless --allow-partial asks for the payload without it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::size_t kPayloadTrailerSize = 8;
inline constexpr std::size_t kMaxTextPart = 7081;
inline constexpr std::size_t kMaxLaterParts = 7080;  // the running total a later part must keep to
// The most one scan holds: the reader ends a frame at 8192 bytes (palvix.h).
inline constexpr std::size_t kMaxScanBytes = 8192;
// Where InitRead and the readers write the parts of a scan.
inline constexpr char kTextPartFile[] = "temp.txt";
inline constexpr char kImagePartFile[] = "temp.img";
inline constexpr char kOtherPartFile[] = "temp.oth";

// The three parts as given on the command line: their files ("" for none).
struct PartPaths {
    std::string text, image, other;
};

// A payload made of the files, and what it left out.
struct PackedPayload {
    std::string bytes;    // empty when no part holds a byte
    std::string leftOut;  // one line per part that did not fit; empty when none
};

// Reads the parts and packs them. False with error set when a part cannot be
// read, or is a stream holding more than the payload takes.
bool PackPayload(const PartPaths& paths, PackedPayload* payload, std::string* error);

// The payload as pack and send pack take it: a part left out refuses it, with
// the lines that say why and then "palvix: " refusal, unless allowPartial
// (then the lines go to standard error as a warning); no part of a byte at
// all refuses it too, "NOTHING: no part could be read ...".
bool PackPayloadForCommand(const PartPaths& paths, bool allowPartial, const std::string& refusal,
                           const std::string& nothing, std::string* bytes, std::string* error);

// The parts of a scan, as the readers split it: without one trailing
// carriage return, along the trailer's lengths when the last 8 bytes are a
// trailer that adds up, and all to the text part otherwise.
struct ScanParts {
    std::string_view text, image, other;
};
ScanParts SplitScan(std::string_view scan);
