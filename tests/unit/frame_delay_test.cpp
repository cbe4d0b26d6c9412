/*
 * Pins count_for, which turns a wait into floor(wait) + 1 counts (2.5 gives 3), gives 0 for a
 * negative or NaN wait and saturates at the int64 maximum. Also pins duration_of, which makes each
 * count 100 ns and saturates at nanoseconds::max.
 */
#include "player/frame_delay.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using std::chrono::nanoseconds;

TEST(FrameDelay, CountsFloorOfTheWaitPlusOneAndNoneForANegativeWait) {
    const struct {
        double wait_counts;
        std::int64_t counts;
    } cases[] = {
        {2.5, 3},
        {0.0, 1},
        {-0.5, 0},
        {-20000.0, 0},
        {1000000, 1000001},
        {20000, 20001},
        {0.999, 1},
        {1957091.625, 1957092},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e30, std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(player::count_for(c.wait_counts), c.counts) << c.wait_counts;
    }
}

TEST(FrameDelay, EachCountLastsAHundredNanoseconds) {
    EXPECT_EQ(player::duration_of(0), nanoseconds{0});
    EXPECT_EQ(player::duration_of(3), nanoseconds{300});
    EXPECT_EQ(player::duration_of(1000001), nanoseconds{100000100});
    EXPECT_EQ(player::duration_of(std::numeric_limits<std::int64_t>::max()), nanoseconds::max());
}

}  // namespace
