// The header-only C++ wrapper: results instead of exceptions, and memory
// that frees itself.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/api_support.h"
#include "palvix.hpp"

namespace {

TEST(CppWrapper, EncodesLikeTheCFunctions) {
    auto symbol = palvix::Symbol::Encode("HELLO WRAPPER", 'Q');
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol.status(), palvix::Status::kOk);
    auto plain = apitest::Encode("HELLO WRAPPER", 'Q');
    EXPECT_EQ(symbol->Side(), palvix_symbol_side(plain.get()));
    EXPECT_EQ(symbol->Version(), palvix_symbol_version(plain.get()));
    EXPECT_EQ(symbol->Mask(), palvix_symbol_mask(plain.get()));
    for (int y = 0; y < symbol->Side(); ++y)
        for (int x = 0; x < symbol->Side(); ++x)
            ASSERT_EQ(symbol->Dark(x, y), palvix_symbol_module(plain.get(), x, y) == 1);

    auto bmp = symbol->Bitmap(2, 4);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bmp->data()), bmp->size()),
              apitest::Bitmap(plain.get(), 2, 4));
    EXPECT_EQ(bmp->bytes().size(), bmp->size());

    std::vector<std::byte> bytes = {std::byte{'H'}, std::byte{'I'}};
    auto fromSpan = palvix::Symbol::Encode(std::span<const std::byte>(bytes), 'L');
    ASSERT_TRUE(fromSpan);
    EXPECT_EQ(fromSpan->Version(), 1);
}

TEST(CppWrapper, FailuresAreValues) {
    auto empty = palvix::Symbol::Encode(std::string_view(), 'M');
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.status(), palvix::Status::kEmpty);
    EXPECT_THROW(empty.value(), std::bad_optional_access);

    auto tooLong = palvix::Symbol::Encode(std::string(3000, 'a'), 'L');
    EXPECT_EQ(tooLong.status(), palvix::Status::kTooLong);
    EXPECT_STREQ(palvix::Describe(tooLong.status()), "too long for any symbol at this level");

    EXPECT_EQ(palvix::Symbol::Encode("x", 'q').status(), palvix::Status::kBadArgument);
    auto symbol = palvix::Symbol::Encode("x", 'M');
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->Bitmap(0).status(), palvix::Status::kBadArgument);
}

// A moved symbol keeps its modules; the one moved from owns nothing.
TEST(CppWrapper, SymbolsMove) {
    auto made = palvix::Symbol::Encode("MOVE", 'M');
    ASSERT_TRUE(made);
    palvix::Symbol symbol = std::move(made).value();
    EXPECT_EQ(symbol.Version(), 1);
    palvix::Symbol other = std::move(symbol);
    EXPECT_EQ(other.Side(), 21);
    EXPECT_EQ(symbol.Side(), 0);  // NOLINT(bugprone-use-after-move): what is left is empty
}

// DotsPerModule is palvix_dots_per_module with "none fits" as no value: a
// symbol of 21 modules and its quiet zone take 10 dots a module in one inch
// at 300 dpi and 5 in 20 mm at 203 dpi (159 dots for 29 modules),
// 2.4 mm holds no dot per module, and a side of 0 is out of range.
TEST(CppWrapper, DotsPerModuleIsNoneWhenNothingFits) {
    auto symbol = palvix::Symbol::Encode("HELLO", 'M');
    ASSERT_TRUE(symbol);
    ASSERT_EQ(symbol->Width(), 21);
    EXPECT_EQ(palvix::DotsPerModule(symbol->Width(), 4, 300, 25.4), std::optional<int>(10));
    EXPECT_EQ(palvix::DotsPerModule(21, 4, 203, 20.0), std::optional<int>(5));
    EXPECT_EQ(palvix::DotsPerModule(21, 4, 300, 2.4), std::nullopt);
    EXPECT_EQ(palvix::DotsPerModule(0, 4, 300, 25.4), std::nullopt);
}

}  // namespace
