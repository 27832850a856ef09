// Palvix for C++: the in-memory symbol functions of palvix.h with their
// memory owned by objects and their failures as values, and the scanner
// readers with their events going to a std::function.
//
//   auto symbol = palvix::Symbol::Encode("HELLO WORLD", 'Q');
//   if (!symbol) return std::string(palvix::Describe(symbol.status()));
//   for (int y = 0; y < symbol->Height(); ++y) ... symbol->Dark(x, y) ...
//   auto bmp = symbol->Bitmap(4, 4);  // palvix::Result<palvix::BitmapBytes>
//
// Failures come back as a Result, not as exceptions: data that no symbol
// holds at the level is an everyday outcome for a program that encodes what
// its users type, and it is cheaper and plainer to test a value than to catch.
// Result follows std::expected (C++23), which this header does not require:
// test it, read status() on failure, and value() throws
// std::bad_optional_access when there is none.
//
// Header only, C++17 or later; the std::span overload needs C++20.
#ifndef PALVIX_HPP
#define PALVIX_HPP

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#if __cplusplus >= 202002L
#include <span>
#endif

#include "palvix.h"

namespace palvix {

enum class Status {
    kOk = PALVIX_OK,
    kEmpty = PALVIX_EMPTY,
    kTooLong = PALVIX_TOO_LONG,
    kBadArgument = PALVIX_BAD_ARGUMENT,
    kNoMemory = PALVIX_NO_MEMORY,
    kBadOption = PALVIX_BAD_OPTION,
    kVersionTooSmall = PALVIX_VERSION_TOO_SMALL,
    kNotShiftJis = PALVIX_NOT_SHIFT_JIS,
    kLevelNotAllowed = PALVIX_LEVEL_NOT_ALLOWED,
    kUnsupportedKind = PALVIX_UNSUPPORTED_KIND,
};

inline const char* Describe(Status status) {
    switch (status) {
        case Status::kOk: return "encoded";
        case Status::kEmpty: return "nothing to encode";
        case Status::kTooLong: return "too long for any symbol at this level";
        case Status::kBadArgument: return "bad argument";
        case Status::kNoMemory: return "out of memory";
        case Status::kBadOption: return "bad option";
        case Status::kVersionTooSmall: return "too long for the versions allowed";
        case Status::kNotShiftJis: return "not Shift-JIS Kanji";
        case Status::kLevelNotAllowed: return "level not allowed for this kind of symbol";
        case Status::kUnsupportedKind: return "kind of symbol not supported";
    }
    return "unknown status";
}

// A T, or the status that says why there is none.
template <typename T>
class Result {
public:
    Result(T value) : value_(std::move(value)), status_(Status::kOk) {}
    Result(Status failure) : status_(failure) {}

    explicit operator bool() const { return value_.has_value(); }
    bool has_value() const { return value_.has_value(); }
    Status status() const { return status_; }

    T& value() & { return value_.value(); }
    const T& value() const& { return value_.value(); }
    T&& value() && { return std::move(value_).value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

private:
    std::optional<T> value_;
    Status status_;
};

// The bytes of a BMP file, freed with palvix_free.
class BitmapBytes {
public:
    BitmapBytes(void* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    const std::uint8_t* data() const { return static_cast<const std::uint8_t*>(bytes_.get()); }
    std::size_t size() const { return size_; }
#if __cplusplus >= 202002L
    std::span<const std::uint8_t> bytes() const { return {data(), size_}; }
#endif

private:
    struct Free {
        void operator()(void* bytes) const { palvix_free(bytes); }
    };
    std::unique_ptr<void, Free> bytes_;
    std::size_t size_;
};

// The options of one encode, defaults filled in: set what you need.
//   palvix::Options options;
//   options.Level('Q').Versions(5, 10).Segmentation(PALVIX_SEGMENTATION_SMALLEST);
class Options {
public:
    Options() { PALVIX_OPTIONS_INIT(options_); }

    Options& Kind(PalvixKind kind) { options_.kind = kind; return *this; }
    Options& Level(char level) { options_.level = level; return *this; }
    Options& Segmentation(PalvixSegmentation segmentation) { options_.segmentation = segmentation; return *this; }
    Options& Eci(PalvixEci policy, int32_t designator = 0) {
        options_.eci = policy;
        options_.eci_designator = designator;
        return *this;
    }
    Options& Kanji(PalvixKanji kanji) { options_.kanji = kanji; return *this; }
    Options& Versions(int32_t lowest, int32_t highest) {
        options_.min_version = lowest;
        options_.max_version = highest;
        return *this;
    }
    Options& Version(int32_t version) { return Versions(version, version); }
    Options& Mask(int32_t mask) { options_.mask = mask; return *this; }
    Options& Boost(bool boost = true) { options_.boost = boost ? 1 : 0; return *this; }
    Options& Fnc1(PalvixFnc1 fnc1, int32_t applicationIndicator = 0) {
        options_.fnc1 = fnc1;
        options_.application_indicator = applicationIndicator;
        return *this;
    }
    Options& StructuredAppend(bool on = true) { options_.structured_append = on ? 1 : 0; return *this; }
    // rMQR: a fixed height and width in modules, 0 for either left free.
    Options& RmqrSize(int32_t height, int32_t width) {
        options_.rmqr_height = height;
        options_.rmqr_width = width;
        return *this;
    }

    const PalvixOptions& Raw() const { return options_; }
    PalvixOptions& Raw() { return options_; }

private:
    PalvixOptions options_;
};

// One data segment of a symbol: its PalvixMode and its character count.
struct Segment {
    int mode;
    int characters;
};

// A symbol's place in a structured append sequence.
struct SequencePlace {
    int position;  // from 0
    int total;
    int parity;
};

// A finished symbol in memory; movable, not copyable. A symbol of a
// sequence keeps its list alive.
class Symbol {
public:
    // The symbol of these bytes at level 'L', 'M', 'Q' or 'H': the same one,
    // bit for bit, that the encoding functions of palvix.h would write.
    static Result<Symbol> Encode(const void* data, std::size_t size, char level) {
        PalvixSymbol* made = nullptr;
        auto status = static_cast<Status>(palvix_encode(data, size, level, &made));
        if (status != Status::kOk) return status;
        return Symbol(made);
    }
    static Result<Symbol> Encode(std::string_view text, char level) {
        return Encode(text.data(), text.size(), level);
    }
#if __cplusplus >= 202002L
    static Result<Symbol> Encode(std::span<const std::byte> bytes, char level) {
        return Encode(bytes.data(), bytes.size(), level);
    }
    static Result<Symbol> Encode(std::span<const std::uint8_t> bytes, char level) {
        return Encode(bytes.data(), bytes.size(), level);
    }
#endif

    // The symbol with the options (structured append: EncodeSequence).
    static Result<Symbol> Encode(const void* data, std::size_t size, const Options& options) {
        PalvixSymbol* made = nullptr;
        auto status = static_cast<Status>(palvix_encode_with_options(data, size, &options.Raw(), &made));
        if (status != Status::kOk) return status;
        return Symbol(made);
    }
    static Result<Symbol> Encode(std::string_view text, const Options& options) {
        return Encode(text.data(), text.size(), options);
    }

    // The symbols of a structured append sequence (or the one symbol), in
    // order.
    static Result<std::vector<Symbol>> EncodeSequence(const void* data, std::size_t size,
                                                      const Options& options) {
        PalvixSymbols* made = nullptr;
        auto status = static_cast<Status>(palvix_encode_symbols(data, size, &options.Raw(), &made));
        if (status != Status::kOk) return status;
        std::shared_ptr<PalvixSymbols> list(made, palvix_symbols_free);
        std::vector<Symbol> symbols;
        for (int32_t k = 0; k < palvix_symbols_count(made); ++k)
            symbols.push_back(Symbol(palvix_symbols_at(made, k), list));
        return symbols;
    }
    static Result<std::vector<Symbol>> EncodeSequence(std::string_view text, const Options& options) {
        return EncodeSequence(text.data(), text.size(), options);
    }

    int Side() const { return palvix_symbol_side(symbol_.get()); }
    int Width() const { return palvix_symbol_width(symbol_.get()); }
    int Height() const { return palvix_symbol_height(symbol_.get()); }
    PalvixKind Kind() const { return static_cast<PalvixKind>(palvix_symbol_kind(symbol_.get())); }
    char Level() const { return palvix_symbol_level(symbol_.get()); }
    std::vector<Segment> Segments() const {
        std::vector<Segment> segments;
        for (int32_t k = 0; k < palvix_symbol_segment_count(symbol_.get()); ++k) {
            int32_t mode = 0, characters = 0;
            palvix_symbol_segment(symbol_.get(), k, &mode, &characters);
            segments.push_back({mode, characters});
        }
        return segments;
    }
    // Its place in a sequence, or nothing for a symbol on its own.
    std::optional<SequencePlace> Sequence() const {
        int32_t position = 0, total = 0, parity = 0;
        if (palvix_symbol_sequence(symbol_.get(), &position, &total, &parity) == 0) return std::nullopt;
        return SequencePlace{position, total, parity};
    }
    // 1-40, Micro QR 1-4, rMQR 1-32; the name as people write it: "10",
    // "M2", "R13x43".
    int Version() const { return palvix_symbol_version(symbol_.get()); }
    std::string VersionName() const { return palvix_symbol_version_name(symbol_.get()); }
    int Mask() const { return palvix_symbol_mask(symbol_.get()); }
    // Column x (below Width()), row y (below Height()) from the top left;
    // outside the symbol is light.
    bool Dark(int x, int y) const { return palvix_symbol_module(symbol_.get(), x, y) != 0; }

    // The BMP file: scale x scale pixels a module, margin light modules
    // around (Width() + 2 margin by Height() + 2 margin modules); Bitmap(1, 0)
    // of a QR Code symbol is the file the encoding functions write.
    Result<BitmapBytes> Bitmap(int scale = 1, int margin = 0) const {
        void* bytes = nullptr;
        std::size_t size = 0;
        auto status = static_cast<Status>(palvix_symbol_bmp(symbol_.get(), scale, margin, &bytes, &size));
        if (status != Status::kOk) return status;
        return BitmapBytes(bytes, size);
    }

private:
    // A symbol of its own, freed with it.
    explicit Symbol(PalvixSymbol* symbol) : symbol_(symbol, Free{true}) {}
    // A symbol of a list, which it keeps alive.
    Symbol(const PalvixSymbol* symbol, std::shared_ptr<PalvixSymbols> list)
        : symbol_(const_cast<PalvixSymbol*>(symbol), Free{false}), list_(std::move(list)) {}

    struct Free {
        bool owned;
        void operator()(PalvixSymbol* symbol) const {
            if (owned) palvix_symbol_free(symbol);
        }
    };
    std::unique_ptr<PalvixSymbol, Free> symbol_;
    std::shared_ptr<PalvixSymbols> list_;
};

// Printing at a printer's resolution: the whole dots per module with which
// a symbol of side modules (for rMQR its width, the longer side) and margin
// light modules on every side fit lengthMm at dpi dots per inch; nothing when
// not even one dot fits, or an argument is out of palvix_dots_per_module's
// range.
inline std::optional<int> DotsPerModule(int side, int margin, int dpi, double lengthMm) {
    int32_t dots = palvix_dots_per_module(side, margin, dpi, lengthMm);
    if (dots < 1) return std::nullopt;
    return dots;
}

// Scanner readers: palvix_reader_open with the events going to a
// std::function on the reader's own thread.
//
//   PalvixReaderOptions options;
//   palvix_reader_options_init(&options);
//   options.framing = PALVIX_FRAME_BY_SUFFIX;   // CR by default; CR LF:
//   options.suffix[1] = 0x0A; options.suffix_length = 2;
//   palvix::Reader reader("/dev/serial/by-id/usb-...", options,
//                         [](const PalvixReaderEvent& event) { ... });
//   if (!reader) std::puts(palvix::Describe(reader.status()));
//
// The reader closes as it is destroyed (or with Close(), also from inside
// the handler); the handler is kept until the last event, CLOSED, has run.
enum class ReaderStatus {
    kOk = PALVIX_READER_OK,
    kNoSuchPort = PALVIX_READER_NO_SUCH_PORT,
    kNoPermission = PALVIX_READER_NO_PERMISSION,
    kBusy = PALVIX_READER_BUSY,
    kNotSerial = PALVIX_READER_NOT_SERIAL,
    kBadSettings = PALVIX_READER_BAD_SETTINGS,
    kBadArgument = PALVIX_READER_BAD_ARGUMENT,
    kPortFailed = PALVIX_READER_PORT_FAILED,
    kNoResources = PALVIX_READER_NO_RESOURCES,
    kNotConnected = PALVIX_READER_NOT_CONNECTED,
};

inline const char* Describe(ReaderStatus status) {
    return palvix_reader_describe(static_cast<PalvixReaderStatus>(status));
}

class Reader {
public:
    using Handler = std::function<void(const PalvixReaderEvent&)>;

    Reader(const std::string& port, const PalvixReaderOptions& options, Handler handler) {
        auto* kept = new Handler(std::move(handler));
        PalvixReader* opened = nullptr;
        status_ = static_cast<ReaderStatus>(palvix_reader_open(port.c_str(), &options, &Reader::Deliver, kept, &opened));
        if (status_ != ReaderStatus::kOk) delete kept;  // no event will come
        reader_ = opened;
    }
    Reader(const std::string& port, Handler handler) : Reader(port, DefaultOptions(), std::move(handler)) {}
    ~Reader() { Close(); }
    Reader(Reader&& other) noexcept : reader_(other.reader_.exchange(nullptr)), status_(other.status_) {}
    Reader& operator=(Reader&& other) noexcept {
        if (this != &other) {
            Close();
            reader_ = other.reader_.exchange(nullptr);
            status_ = other.status_;
        }
        return *this;
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    explicit operator bool() const { return status_ == ReaderStatus::kOk; }
    ReaderStatus status() const { return status_; }

    ReaderStatus Write(const void* bytes, std::size_t length) {
        PalvixReader* reader = reader_.load();
        if (reader == nullptr) return ReaderStatus::kNotConnected;
        return static_cast<ReaderStatus>(palvix_reader_write(reader, bytes, length));
    }
    ReaderStatus Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }

    // Stops the reader (the frame in hand is still delivered, then CLOSED);
    // once only, whoever calls it first, the handler included.
    void Close() {
        if (PalvixReader* reader = reader_.exchange(nullptr)) palvix_reader_close(reader);
    }

    static PalvixReaderOptions DefaultOptions() {
        PalvixReaderOptions options;
        palvix_reader_options_init(&options);
        return options;
    }

private:
    static void PALVIX_CALL Deliver(const PalvixReaderEvent* event, void* user) {
        auto* handler = static_cast<Handler*>(user);
        if (*handler) (*handler)(*event);
        if (event->kind == PALVIX_EVENT_CLOSED) delete handler;  // always the last
    }

    std::atomic<PalvixReader*> reader_{nullptr};
    ReaderStatus status_ = ReaderStatus::kBadArgument;
};

// One serial port of the machine, as palvix_ports_list describes it.
struct PortInfo {
    std::string name, description, manufacturer, serialNumber, byId;
    bool usb = false;
    std::uint16_t vendorId = 0, productId = 0;
};

// The serial ports of this machine; empty, with *status set, when the
// system gives no list.
inline std::vector<PortInfo> ListPorts(ReaderStatus* status = nullptr) {
    std::vector<PortInfo> ports;
    PalvixPortList* list = nullptr;
    auto listed = static_cast<ReaderStatus>(palvix_ports_list(&list));
    if (status != nullptr) *status = listed;
    if (listed != ReaderStatus::kOk) return ports;
    for (std::size_t i = 0; i < palvix_ports_count(list); ++i) {
        const PalvixPortInfo* port = palvix_ports_at(list, i);
        ports.push_back({port->name, port->description, port->manufacturer, port->serial_number,
                         port->by_id, port->usb != 0, port->vendor_id, port->product_id});
    }
    palvix_ports_free(list);
    return ports;
}

}  // namespace palvix

#endif  // PALVIX_HPP
