// The six exported functions. Each one catches everything: no C++ exception
// may reach a host written in VB6, Delphi or C.
#include <cstring>

#include "boundary/encoding_entry.h"
#include "boundary/process_objects.h"
#include "platform/platform.h"

namespace {

// The encoder is one object with fixed buffers: encodes and settings reloads
// from several host threads take turns.
platform::Lock encoderLock;

// Whatever the reason, a host sees a failure as the empty path.
PalvixString PathResult(EncodeStatus status) {
    const QrEncoder& encoder = TheEncoder();
    if (status != EncodeStatus::kEncoded) return platform::NewResultString("", 0);
    return platform::NewResultString(encoder.OutputPath(),
                                     static_cast<uint32_t>(std::strlen(encoder.OutputPath())));
}

template <typename Encode>
PalvixString RunEncode(Encode encode) {
    try {
        platform::LockGuard guard(encoderLock);
        return PathResult(encode(TheEncoder()));
    } catch (...) {
        return platform::NewResultString("", 0);
    }
}

}  // namespace

extern "C" {

PalvixString PALVIX_CALL EnQrText(const char* text, const char* outPath) {
    return RunEncode([&](QrEncoder& encoder) { return EncodeText(encoder, text, outPath); });
}

PalvixString PALVIX_CALL Palvix(const char* inPath, const char* outPath) {
    return RunEncode([&](QrEncoder& encoder) { return EncodeFile(encoder, inPath, outPath); });
}

PalvixString PALVIX_CALL MakeQrCode(const char* textPath, const char* imagePath,
                                    const char* otherPath, const char* outPath) {
    return RunEncode([&](QrEncoder& encoder) {
        return EncodeParts(encoder, textPath, imagePath, otherPath, outPath);
    });
}

int32_t PALVIX_CALL SetQrConFile(const char* path) {
    try {
        platform::LockGuard guard(encoderLock);
        return TheEncoder().SetConfigPath(path);
    } catch (...) {
        return 1;
    }
}

void PALVIX_CALL palvix_qr_settings(char* level, int32_t* scale) {
    try {
        platform::LockGuard guard(encoderLock);
        const QrEncoder& encoder = TheEncoder();
        if (level != nullptr) *level = LetterOfLevel(EccLevelFromSetting(encoder.EccSetting()));
        if (scale != nullptr) *scale = encoder.Scale();
    } catch (...) {
        // The lock could not be had: the defaults, as for a missing file.
        if (level != nullptr) *level = 'M';
        if (scale != nullptr) *scale = 1;
    }
}

int32_t PALVIX_CALL InitRead(PalvixWindow window, const char* folder) {
    try {
        return TheReader().InitRead(window, folder);
    } catch (...) {
        return 0;
    }
}

int32_t PALVIX_CALL CloseRead(void) {
    try {
        return TheReader().CloseRead();
    } catch (...) {
        return 1;
    }
}

}  // extern "C"
