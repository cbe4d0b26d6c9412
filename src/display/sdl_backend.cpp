#include "display/sdl_backend.h"

#include <algorithm>
#include <thread>

namespace display {

namespace {

// SDL's wait counts whole milliseconds, and a system timer may tick this coarsely: the wait
// sleeps in SDL until this long before the deadline and finishes with a fine sleep.
constexpr std::chrono::milliseconds kCoarseTimerTick{2};
constexpr std::chrono::milliseconds kLongestSdlWait{1'000'000};

}  // namespace

void SdlBackend::sleep_until_input(Clock::time_point deadline) {
    const Clock::time_point now = Clock::now();
    if (deadline <= now) {
        return;
    }
    const auto coarse = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::min<Clock::duration>(deadline - now - kCoarseTimerTick, kLongestSdlWait));
    if (coarse.count() > 0) {
        // The window lets the first event with news for it into SDL's queue, where this wait
        // takes it and wakes; the window has seen it already.
        SDL_Event woken;
        if (SDL_WaitEventTimeout(&woken, static_cast<int>(coarse.count())) == 1) {
            return;
        }
    }
    std::this_thread::sleep_until(deadline);
}

}  // namespace display
