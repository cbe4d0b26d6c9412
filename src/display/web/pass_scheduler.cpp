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
    std::chrono::nanoseconds now = turn_start;
    for (;;) {
        // A step that runs far behind its time counts from now, so the ones after it do not
        // come in a burst.
        if (now - due_ > kCatchUpLimit) {
            due_ = now;
        }
        const player::NextStep next = player_.step();
        if (next.ended) {
            return std::nullopt;
        }
        due_ += next.wait;
        now = clock_();
        if (due_ > now || now - turn_start >= kTurn) {
            return due_;
        }
    }
}

}  // namespace display::web
