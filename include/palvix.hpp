// Palvix for C++: the in-memory symbol functions of palvix.h with their
// memory owned by objects and their failures as values.
//
//   auto symbol = palvix::Symbol::Encode("HELLO WORLD", 'Q');
//   if (!symbol) return std::string(palvix::Describe(symbol.status()));
//   for (int y = 0; y < symbol->Side(); ++y) ... symbol->Dark(x, y) ...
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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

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
};

inline const char* Describe(Status status) {
    switch (status) {
        case Status::kOk: return "encoded";
        case Status::kEmpty: return "nothing to encode";
        case Status::kTooLong: return "too long for any symbol at this level";
        case Status::kBadArgument: return "bad argument";
        case Status::kNoMemory: return "out of memory";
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

// A finished QR symbol in memory; movable, not copyable.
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

    int Side() const { return palvix_symbol_side(symbol_.get()); }
    int Version() const { return palvix_symbol_version(symbol_.get()); }
    int Mask() const { return palvix_symbol_mask(symbol_.get()); }
    // Column x, row y from the top left; outside the symbol is light.
    bool Dark(int x, int y) const { return palvix_symbol_module(symbol_.get(), x, y) != 0; }

    // The BMP file: scale x scale pixels a module, margin light modules
    // around; Bitmap(1, 0) is the file the encoding functions write.
    Result<BitmapBytes> Bitmap(int scale = 1, int margin = 0) const {
        void* bytes = nullptr;
        std::size_t size = 0;
        auto status = static_cast<Status>(palvix_symbol_bmp(symbol_.get(), scale, margin, &bytes, &size));
        if (status != Status::kOk) return status;
        return BitmapBytes(bytes, size);
    }

private:
    explicit Symbol(PalvixSymbol* symbol) : symbol_(symbol) {}

    struct Free {
        void operator()(PalvixSymbol* symbol) const { palvix_symbol_free(symbol); }
    };
    std::unique_ptr<PalvixSymbol, Free> symbol_;
};

}  // namespace palvix

#endif  // PALVIX_HPP
