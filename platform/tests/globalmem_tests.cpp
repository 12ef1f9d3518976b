/*
 * Tests the handle-based memory blocks. Allocation zero-fills to the exact size, and nested locks
 * return one stable pointer. Reallocation keeps the old prefix and zeroes any growth. Null,
 * foreign and freed handles are refused, as are oversized requests, without disturbing valid
 * blocks.
 */
#include "platform/globalmem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace platform {
namespace {

bool allZero(const unsigned char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

TEST(GlobalMemory, NewBlockIsZeroFilledAndSized) {
    // The sizes cover an empty block, one byte and a larger block of 263128 bytes.
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(40 + 944 + 512 * 512)}) {
        GlobalHandle block = globalAlloc(size);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(globalSize(block), size);
        auto* bytes = static_cast<unsigned char*>(globalLock(block));
        ASSERT_NE(bytes, nullptr);
        EXPECT_TRUE(allZero(bytes, size)) << size;
        globalUnlock(block);
        // globalFree answers nullptr on success.
        EXPECT_EQ(globalFree(block), nullptr);
    }
}

TEST(GlobalMemory, LocksNestAndUnlockReportsWhetherStillLocked) {
    GlobalHandle block = globalAlloc(16);
    void* first = globalLock(block);
    void* second = globalLock(block);
    EXPECT_EQ(first, second);
    // After two locks, the first unlock leaves a count of one and answers true.
    EXPECT_TRUE(globalUnlock(block));  // one lock left
    EXPECT_FALSE(globalUnlock(block)); // now unlocked
    EXPECT_FALSE(globalUnlock(block)); // unlocking an unlocked block changes nothing
    EXPECT_NE(globalLock(block), nullptr);
    globalUnlock(block);
    globalFree(block);
}

TEST(GlobalMemory, ReAllocKeepsContentAndZeroFillsGrowth) {
    GlobalHandle block = globalAlloc(8);
    std::memcpy(globalLock(block), "ABCDEFGH", 8);
    globalUnlock(block);

    GlobalHandle grown = globalReAlloc(block, 4096);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(globalSize(grown), 4096u);
    auto* bytes = static_cast<unsigned char*>(globalLock(grown));
    EXPECT_EQ(std::memcmp(bytes, "ABCDEFGH", 8), 0);
    EXPECT_TRUE(allZero(bytes + 8, 4096 - 8));
    globalUnlock(grown);

    // Shrinking and growing again must not bring old bytes back.
    ASSERT_NE(globalReAlloc(grown, 4), nullptr);
    ASSERT_NE(globalReAlloc(grown, 8), nullptr);
    bytes = static_cast<unsigned char*>(globalLock(grown));
    // The expected eight bytes are "ABCD" followed by four zeros, not the earlier "EFGH".
    EXPECT_EQ(std::memcmp(bytes, "ABCD\0\0\0\0", 8), 0);
    globalUnlock(grown);
    globalFree(grown);
}

TEST(GlobalMemory, UnknownAndStaleHandlesAnswerNullOrZero) {
    int notABlock = 0;
    GlobalHandle freed = globalAlloc(32);
    ASSERT_EQ(globalFree(freed), nullptr);
    // notABlock is an address the allocator never handed out, and freed was released just above.
    for (GlobalHandle handle : {GlobalHandle(nullptr), GlobalHandle(&notABlock), freed}) {
        EXPECT_EQ(globalLock(handle), nullptr);
        EXPECT_FALSE(globalUnlock(handle));
        EXPECT_EQ(globalSize(handle), 0u);
        EXPECT_EQ(globalReAlloc(handle, 64), nullptr);
        EXPECT_EQ(globalFree(handle), handle); // a failed free returns the handle
    }
}

TEST(GlobalMemory, HugeRequestFailsCleanly) {
    // Half the size_t range cannot be allocated, so the call must answer null rather than end the
    // run.
    EXPECT_EQ(globalAlloc(std::size_t(-1) / 2), nullptr);
    GlobalHandle block = globalAlloc(8);
    // A failed reallocation leaves the original block in place, still owned by the test, which
    // frees it below.
    EXPECT_EQ(globalReAlloc(block, std::size_t(-1) / 2), nullptr);
    EXPECT_EQ(globalSize(block), 8u); // unchanged after the failure
    globalFree(block);
}

} // namespace
} // namespace platform
