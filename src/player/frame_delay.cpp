/*
 * Turns the pace value into counts and counts into real time, clamping instead of overflowing.
 */
#include "player/frame_delay.h"

#include <cmath>
#include <limits>

namespace player {

std::int64_t count_for(double wait_counts) {
    // Also true for NaN, which therefore waits nothing.
    if (!(wait_counts >= 0.0)) {
        return 0;
    }
    constexpr auto kMaxCounts = std::numeric_limits<std::int64_t>::max();
    // 2^63 is the first double beyond what an int64 holds.
    const double whole = std::floor(wait_counts);
    if (whole >= 9223372036854775807.0) {
        return kMaxCounts;
    }
    // For example, 2.7 gives 3 counts and 0.0 gives 1.
    return static_cast<std::int64_t>(whole) + 1;
}

std::chrono::nanoseconds duration_of(std::int64_t counts) {
    constexpr auto kMax = std::chrono::nanoseconds::max().count();
    const auto per_count = kCountDuration.count();
    if (counts <= 0) {
        return std::chrono::nanoseconds{0};
    }
    // At 100 ns a count, anything above the maximum divided by 100 saturates.
    if (counts > kMax / per_count) {
        return std::chrono::nanoseconds::max();
    }
    return std::chrono::nanoseconds{counts * per_count};
}

}  // namespace player
