#include "display/web/pass_scheduler.h"

#include <utility>

namespace display::web {

PassScheduler::PassScheduler(player::Player& player, PageClock clock)
    : player_(player), clock_(std::move(clock)), due_(clock_()) {}

std::optional<std::chrono::nanoseconds> PassScheduler::run_due_steps() {
    const std::chrono::nanoseconds turn_start = clock_();
    // A timer may fire before its time.
    if (turn_start < due_) {
        return due_;
    }
    for (;;) {
        const player::NextStep next = player_.step();
        if (next.ended) {
            return std::nullopt;
        }
        due_ += next.wait;
        const std::chrono::nanoseconds now = clock_();
        if (now - due_ > kCatchUpLimit) {
            due_ = now;
        }
        if (due_ > now || now - turn_start >= kTurn) {
            return due_;
        }
    }
}

}  // namespace display::web
