// An encode allocates only its module matrix and the bitmap's row buffer (the
// symbol is built in bit lines on the stack); when either cannot be had, it
// fails without touching the output file.
//
// This file replaces the program's global allocation functions so that a
// test can watch and refuse the allocations of one encode. Outside such a
// window they behave as usual.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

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

// Runs one encode (a version 8 symbol) inside the watch window.
EncodeStatus WatchedEncodeStatus(SymbolEncoder& encoder, int refuseIndex, int* allocations) {
    watch = {true, 0, refuseIndex};
    EncodeStatus status = encoder.EncodeSymbol(150);
    *allocations = watch.count;
    watch = {};
    return status;
}

bool WatchedEncode(SymbolEncoder& encoder, int refuseIndex, int* allocations) {
    return WatchedEncodeStatus(encoder, refuseIndex, allocations) == EncodeStatus::kEncoded;
}

TEST(EncoderAllocation, ExactlyTwoAllocationsPerEncode) {
    testfiles::TempDir dir;
    auto encoder = encodertest::MakeEncoder(std::string(150, 'x'), 15, 3);
    encodertest::SetOutputPath(*encoder, dir.Path("symbol.bmp"));
    int allocations = 0;
    EXPECT_TRUE(WatchedEncode(*encoder, -1, &allocations));
    EXPECT_EQ(allocations, 2);
}

TEST(EncoderAllocation, RefusedAllocationLeavesTheFileAsItWas) {
    testfiles::TempDir dir;
    std::string path = dir.Write("kept.bmp", "old bytes");
    auto encoder = encodertest::MakeEncoder(std::string(150, 'x'), 15, 3);
    encodertest::SetOutputPath(*encoder, path);
    for (int refused : {0, 1}) {  // matrix, row buffer
        int allocations = 0;
        EXPECT_EQ(WatchedEncodeStatus(*encoder, refused, &allocations), EncodeStatus::kNoMemory)
            << "refused " << refused;
        EXPECT_EQ(encoder->LastVersion(), 0);
        EXPECT_EQ(testfiles::ReadFile(path), "old bytes") << "refused " << refused;
    }
}

}  // namespace
