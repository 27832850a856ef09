// An encode allocates only its module matrix (the symbol is built in bit
// lines on the stack) and the bitmap's buffer; when either cannot be had, it
// fails without touching the output file.
//
// This file replaces the program's global allocation functions so that a
// test can watch and refuse the allocations of one encode. Outside such a
// window they behave as usual.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "encoder_test_support.h"
#include "test_files.h"

namespace {

struct AllocationWatch {
    bool active = false;
    int count = 0;          // allocations seen while active
    int refuseIndex = -1;   // the one to refuse, counted from 0; -1 none
};
AllocationWatch watch;

void* Allocate(std::size_t size, bool mayFail) {
    if (watch.active) {
        int index = watch.count++;
        if (mayFail && index == watch.refuseIndex) return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}

// Out of line: inlined into a caller that got the block from new, a direct
// free() looks to the compiler like a mismatched pair, which it is not.
[[gnu::noinline]] void Release(void* block) { std::free(block); }

}  // namespace

void* operator new(std::size_t size) {
    if (void* block = Allocate(size, false)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* block = Allocate(size, false)) return block;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, true); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, true);
}
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }

namespace {

// One encode as the exports make it (a version 8 symbol at scale 3, the
// encode and then the bitmap's file) inside the watch window.
EncodeStatus WatchedEncodeStatus(SymbolEncoder& encoder, const std::string& path, int refuseIndex,
                                 int* allocations, EncodedSymbol* symbol) {
    const std::vector<uint8_t> input(150, 'x');
    watch = {true, 0, refuseIndex};
    EncodeStatus status = encoder.EncodeSymbol(input.data(), 150, kLevelM, symbol);
    if (status == EncodeStatus::kEncoded) status = WriteBitmapFile(symbol->matrix, 3, path.c_str());
    *allocations = watch.count;
    watch = {};
    return status;
}

TEST(EncoderAllocation, ExactlyTwoAllocationsPerEncode) {
    testfiles::TempDir dir;
    auto encoder = encodertest::MakeEncoder();
    int allocations = 0;
    EncodedSymbol symbol;
    EXPECT_EQ(WatchedEncodeStatus(*encoder, dir.Path("symbol.bmp"), -1, &allocations, &symbol),
              EncodeStatus::kEncoded);
    EXPECT_EQ(allocations, 2);
}

TEST(EncoderAllocation, RefusedAllocationLeavesTheFileAsItWas) {
    testfiles::TempDir dir;
    std::string path = dir.Write("kept.bmp", "old bytes");
    auto encoder = encodertest::MakeEncoder();
    for (int refused : {0, 1}) {  // matrix, bitmap
        int allocations = 0;
        EncodedSymbol symbol;
        EXPECT_EQ(WatchedEncodeStatus(*encoder, path, refused, &allocations, &symbol), EncodeStatus::kNoMemory)
            << "refused " << refused;
        if (refused == 0) {
            EXPECT_EQ(symbol.version, 0) << "no symbol without its matrix";
        }
        EXPECT_EQ(testfiles::ReadFile(path), "old bytes") << "refused " << refused;
    }
}

}  // namespace
