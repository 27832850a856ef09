#include "peer_encoders.h"

#include <qrencode.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <memory>
#include <qrcodegen.hpp>

#include "encoder/bitmap_writer.h"
#include "encoder/symbol_encoder.h"
#include "palvix.h"

namespace {

// ---- ours, through the in-memory interface ---------------------------------

char LevelLetter(Level level) {
    switch (level) {
        case Level::L: return 'L';
        case Level::Q: return 'Q';
        case Level::H: return 'H';
        default: return 'M';
    }
}

// The symbol of the last call, freed by the next one.
PalvixSymbol* g_symbol = nullptr;

int32_t ApiMatrix(const BenchInput& input) {
    palvix_symbol_free(g_symbol);
    g_symbol = nullptr;
    if (palvix_encode(input.bytes.data(), input.bytes.size(), LevelLetter(input.level), &g_symbol) !=
        PALVIX_OK)
        return 0;
    return palvix_symbol_version(g_symbol);
}

int32_t ApiBitmap(const BenchInput& input, std::vector<uint8_t>& bitmap) {
    int32_t version = ApiMatrix(input);
    if (version == 0) return 0;
    void* bytes = nullptr;
    size_t length = 0;
    if (palvix_symbol_bmp(g_symbol, 1, 0, &bytes, &length) != PALVIX_OK) return 0;
    bitmap.assign(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + length);
    palvix_free(bytes);
    return version;
}

// ---- ours, through the encoder's own entry point ---------------------------
// The path the in-memory interface must not be slower than.

SymbolEncoder& OurEncoder() {
    static auto* encoder = new SymbolEncoder();
    return *encoder;
}

// The symbol of the last call, kept until the next one.
EncodedSymbol g_internal;

int32_t InternalMatrix(const BenchInput& input) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(input.bytes.data());
    if (OurEncoder().EncodeSymbol(bytes, static_cast<int32_t>(input.bytes.size()),
                                  EccLevelFromSetting(EccSettingOf(input.level)),
                                  &g_internal) != EncodeStatus::kEncoded)
        return 0;
    return g_internal.version;
}

int32_t InternalBitmap(const BenchInput& input, std::vector<uint8_t>& bitmap) {
    int32_t version = InternalMatrix(input);
    if (version == 0) return 0;
    BitmapBytes rendered;
    if (RenderBitmap(g_internal.matrix, 1, &rendered) != EncodeStatus::kEncoded) return 0;
    bitmap.assign(rendered.bytes.get(), rendered.bytes.get() + rendered.size);
    return version;
}

// A peer's symbol as a bitmap, from its own way of telling a dark module
// (isDark(row, column)).
template <typename IsDark>
void RenderPeerModules(int32_t side, IsDark isDark, std::vector<uint8_t>& bitmap) {
    static uint8_t colours[kMaxModuleCount];
    for (int32_t r = 0; r < side; ++r)
        for (int32_t c = 0; c < side; ++c) colours[r * side + c] = isDark(r, c) ? 1 : 0;
    RenderPeerBitmap(colours, side, bitmap);
}

// ---- libqrencode --------------------------------------------------------------

QRecLevel QrencodeLevel(Level level) {
    switch (level) {
        case Level::L: return QR_ECLEVEL_L;
        case Level::Q: return QR_ECLEVEL_Q;
        case Level::H: return QR_ECLEVEL_H;
        default: return QR_ECLEVEL_M;
    }
}

// Text goes through its mode optimisation; bytes with a NUL only fit the
// byte mode of QRcode_encodeData.
QRcode* QrencodeEncode(const BenchInput& input) {
    if (input.bytes.find('\0') != std::string::npos)
        return QRcode_encodeData(static_cast<int>(input.bytes.size()),
                                 reinterpret_cast<const unsigned char*>(input.bytes.data()), 0,
                                 QrencodeLevel(input.level));
    return QRcode_encodeString(input.bytes.c_str(), 0, QrencodeLevel(input.level), QR_MODE_8, 1);
}

int32_t QrencodeMatrix(const BenchInput& input) {
    QRcode* code = QrencodeEncode(input);
    if (code == nullptr) return 0;
    int32_t version = code->version;
    QRcode_free(code);
    return version;
}

int32_t QrencodeBitmap(const BenchInput& input, std::vector<uint8_t>& bitmap) {
    QRcode* code = QrencodeEncode(input);
    if (code == nullptr) return 0;
    int32_t side = code->width;
    static uint8_t colours[kMaxModuleCount];
    for (int32_t i = 0; i < side * side; ++i) colours[i] = code->data[i] & 1;
    RenderPeerBitmap(colours, side, bitmap);
    int32_t version = code->version;
    QRcode_free(code);
    return version;
}

// ---- Nayuki qrcodegen -----------------------------------------------------------

qrcodegen::QrCode::Ecc QrcodegenLevel(Level level) {
    using Ecc = qrcodegen::QrCode::Ecc;
    switch (level) {
        case Level::L: return Ecc::LOW;
        case Level::Q: return Ecc::QUARTILE;
        case Level::H: return Ecc::HIGH;
        default: return Ecc::MEDIUM;
    }
}

// Its own segment choice for text, one byte segment for other bytes; the
// level is never raised (boostEcl off), as no other library does.
qrcodegen::QrCode QrcodegenEncode(const BenchInput& input) {
    using qrcodegen::QrCode;
    using qrcodegen::QrSegment;
    std::vector<QrSegment> segments;
    if (input.bytes.find('\0') != std::string::npos)
        segments.push_back(QrSegment::makeBytes(std::vector<uint8_t>(input.bytes.begin(), input.bytes.end())));
    else
        segments = QrSegment::makeSegments(input.bytes.c_str());
    return QrCode::encodeSegments(segments, QrcodegenLevel(input.level), 1, 40, -1, false);
}

int32_t QrcodegenMatrix(const BenchInput& input) {
    try {
        return QrcodegenEncode(input).getVersion();
    } catch (...) {
        return 0;
    }
}

int32_t QrcodegenBitmap(const BenchInput& input, std::vector<uint8_t>& bitmap) {
    try {
        qrcodegen::QrCode code = QrcodegenEncode(input);
        RenderPeerModules(code.getSize(), [&](int32_t r, int32_t c) { return code.getModule(c, r); },
                          bitmap);
        return code.getVersion();
    } catch (...) {
        return 0;
    }
}

// ---- zxing-cpp ------------------------------------------------------------------

// Its writer's level scale runs 0 to 8: 0-2 L, 3-4 M, 5-6 Q, 7-8 H.
int ZxingLevel(Level level) {
    switch (level) {
        case Level::L: return 1;
        case Level::Q: return 5;
        case Level::H: return 8;
        default: return 3;
    }
}

// Each byte as the character of the same code; with no character set named,
// zxing encodes such text in ISO-8859-1, byte for byte, without an ECI header.
ZXing::BitMatrix ZxingEncode(const BenchInput& input) {
    std::wstring text(input.bytes.begin(), input.bytes.end());
    for (wchar_t& character : text) character = static_cast<wchar_t>(static_cast<uint8_t>(character));
    return ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
        .setEccLevel(ZxingLevel(input.level))
        .setMargin(0)
        .encode(text, 0, 0);
}

int32_t ZxingMatrix(const BenchInput& input) {
    try {
        return (ZxingEncode(input).width() - 17) / 4;
    } catch (...) {
        return 0;
    }
}

int32_t ZxingBitmap(const BenchInput& input, std::vector<uint8_t>& bitmap) {
    try {
        ZXing::BitMatrix matrix = ZxingEncode(input);
        int32_t side = matrix.width();
        RenderPeerModules(side, [&](int32_t r, int32_t c) { return matrix.get(c, r); }, bitmap);
        return (side - 17) / 4;
    } catch (...) {
        return 0;
    }
}

}  // namespace

void RenderPeerBitmap(const uint8_t* modules, int32_t side, std::vector<uint8_t>& bitmap) {
    BitmapLayout layout;
    PlanBitmap(side, 1, &layout);
    bitmap.assign(static_cast<std::size_t>(layout.fileSize), 0);
    // The header is the same for every encoder: take ours from a blank symbol.
    RenderFramedBitmap(modules, side, 0, 0, layout, bitmap.data());
    for (int32_t r = 0; r < side; ++r) {
        uint8_t* row = bitmap.data() + kBitmapHeaderSize + static_cast<std::size_t>(side - 1 - r) * layout.stride;
        const uint8_t* cells = modules + r * side;
        for (int32_t c = 0; c < side; ++c) row[c / 8] |= static_cast<uint8_t>(cells[c] << (7 - c % 8));
    }
}

const std::vector<Encoder>& Encoders() {
    static const std::vector<Encoder> encoders = {
        {"palvix", ApiMatrix, ApiBitmap},
        {"libqrencode", QrencodeMatrix, QrencodeBitmap},
        {"qrcodegen", QrcodegenMatrix, QrcodegenBitmap},
        {"zxing-cpp", ZxingMatrix, ZxingBitmap},
        {"palvix internal", InternalMatrix, InternalBitmap},
    };
    return encoders;
}
