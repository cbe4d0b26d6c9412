#pragma once

#include <chrono>
#include <cstdint>

namespace player {

// Real time of one count of the wait after each frame: 1000000 counts make 0.1 s.
inline constexpr std::chrono::nanoseconds kCountDuration{100};

// Number of counts a wait of `wait_counts` makes: floor(wait_counts) + 1 when it is 0 or more,
// none when it is negative.
// Saturates at the largest count a 64-bit number holds.
std::int64_t count_for(double wait_counts);

// Real time that `counts` counts take; saturates instead of overflowing.
std::chrono::nanoseconds duration_of(std::int64_t counts);

}  // namespace player
