#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "player/player.h"

namespace display::web {

// The page's clock: time since the page began, as the browser counts it.
using PageClock = std::function<std::chrono::nanoseconds()>;

// Drives the player's steps in the browser's time: each step is due when the wait of the one
// before has passed, counted from when that one was due, so late timers do not slow the pace.
// Steps due at once run back to back for a short turn, then the browser gets its own turn
// (to paint and deliver input) before the next.
class PassScheduler {
public:
    // How long steps may run back to back before the browser gets its turn.
    static constexpr std::chrono::nanoseconds kTurn = std::chrono::milliseconds(4);
    // How far behind its pace the cycle may fall and still catch up. A page that fell further
    // (a hidden tab's slowed timers, a frozen page) goes on at its pace from the present
    // instead of showing the missed pictures in a burst.
    static constexpr std::chrono::nanoseconds kCatchUpLimit = std::chrono::milliseconds(25);

    PassScheduler(player::Player& player, PageClock clock);

    // Runs the steps that are due, and returns when the next is due on the page's clock, or
    // nothing once the program has ended.
    std::optional<std::chrono::nanoseconds> run_due_steps();

private:
    player::Player& player_;
    PageClock clock_;
    std::chrono::nanoseconds due_;
};

}  // namespace display::web
