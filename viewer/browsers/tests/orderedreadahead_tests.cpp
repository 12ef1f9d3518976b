// Reading a list ahead on worker threads: every item read once, results taken in list order,
// a reader that throws, and an early end that leaves the rest of a long list unread.
#include "viewer/browsers/orderedreadahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tavion {
namespace {

TEST(OrderedReadAhead, EveryItemIsReadOnceAndTakenInOrder) {
    constexpr std::size_t kCount = 400;
    for (const unsigned threads : {0u, 1u, 3u}) {
        std::vector<std::atomic<int>> reads(kCount);
        OrderedReadAhead<std::optional<std::size_t>> ahead(
            kCount,
            [&](std::size_t i) {
                reads[i] += 1;
                // Items finish out of order: some take longer than the ones after them.
                if (i % 7 == 0) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
                return std::optional<std::size_t>(i * 3);
            },
            threads);
        for (std::size_t i = 0; i < kCount; ++i) {
            ASSERT_EQ(ahead.take(i), i * 3) << "threads " << threads;
        }
        for (std::size_t i = 0; i < kCount; ++i) {
            EXPECT_EQ(reads[i].load(), 1) << "item " << i << ", threads " << threads;
        }
    }
}

TEST(OrderedReadAhead, AnItemWhoseReadingThrowsGivesAnEmptyResult) {
    for (const unsigned threads : {1u, 2u}) {
        OrderedReadAhead<std::optional<int>> ahead(
            10,
            [](std::size_t i) {
                if (i == 4) {
                    throw std::runtime_error("unreadable");
                }
                return std::optional<int>(int(i));
            },
            threads);
        for (std::size_t i = 0; i < 10; ++i) {
            EXPECT_EQ(ahead.take(i), i == 4 ? std::nullopt : std::optional<int>(int(i)));
        }
    }
}

TEST(OrderedReadAhead, StoppingEarlyLeavesTheRestUnread) {
    constexpr std::size_t kCount = 5000;
    std::atomic<std::size_t> read{0};
    {
        OrderedReadAhead<std::optional<int>> ahead(
            kCount,
            [&](std::size_t) {
                read += 1;
                return std::optional<int>(1);
            },
            2);
        for (std::size_t i = 0; i < 10; ++i) {
            ahead.take(i);
        }
        // The workers have had time to run as far ahead as they may.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GE(read.load(), 10u);
    EXPECT_LT(read.load(), 200u);
}

} // namespace
} // namespace tavion
